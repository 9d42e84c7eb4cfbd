#pragma once

#include "GainSettingHandlers.h"
#include "InstallationInfoHandlers.h"
#include "InstallationModel.h"
#include "IwuCardHandlers.h"
#include "MsfHandlers.h"
#include "RfpManagementHandlers.h"
#include "SimServer.h"
#include "SipSettingsHandlers.h"
#include "StatisticHandlers.h"
#include "SystemOptionsHandlers.h"
#include "TraceHandlers.h"
#include "UserDataHandlers.h"
#include "events/EventMessagesGateway.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"

#include <QByteArrayList>
#include <QObject>
#include <QStringList>

#include <algorithm>

// A page's host wired to the simulator's handlers in-process: what a page
// sends reaches the simulator at once, and the simulator's answers come
// back through the event loop, decoded and dispatched as the main window
// does. Tests see every request sent and every error and status shown.
class PageSimHost : public TPageHost
{
public:
    PageSimHost() : m_handlers([this](const QString &text) { guardReports << text; })
    {
        // As the main window does.
        m_handlers.SetFamily<TSystemOptionsEventGateway>(QStringLiteral("ProcessSystemOptionsNdu"),
                                                         TEventHandlers::Unlisted::Ignored);
        m_systemOptions.registerOn(server);
        m_installationInfo.registerOn(server);
        m_sipSettings.registerOn(server);
        m_userData.registerOn(server);
        m_gainSettings.registerOn(server);
        m_rfpManagement.registerOn(server);
        iwuCards.registerOn(server);
        statistics.registerOn(server);
        trace.registerOn(server);
        msf.registerOn(server);
        QObject::connect(
            &server, &SimServer::nduOut, &m_context, [this](const QByteArray &ndu) { Deliver(ndu); },
            Qt::QueuedConnection);
    }

    TServerSession &Session() override { return m_session; }
    TEventHandlers &EventHandlers() override { return m_handlers; }
    void SendNdu(TEventNduPtr request) override
    {
        const QByteArray bytes(reinterpret_cast<const char *>(request->Bytes.data()),
                               qsizetype(TEventNdu::HeaderSize + request->DataLength()));
        sent << bytes;
        if (!muted)
            server.receiveNdu(bytes);
    }
    void ShowStatusMessage(const QString &text, int flags) override
    {
        statusMessages << text;
        statusFlags << flags;
    }
    void AddTraceLine(const QString &text) override { traceLines << text; }
    void ShowError(const QString &text) override { errors << text; }

    // An NDU as the server sends it (event code onward), decoded and handed
    // to the handlers.
    void Deliver(const QByteArray &ndu)
    {
        TEventNdu record;
        std::copy(ndu.begin(), ndu.end(), record.Bytes.begin());
        const auto event = m_session.Gateway().DecodeNdu(record);
        if (event->Error)
            guardReports << event->ErrorText + " " + QString::fromLatin1(ndu.toHex());
        else
            m_handlers.Dispatch(*event);
    }

    // The requests sent with this event and sub-event code.
    QByteArrayList SentOf(std::uint8_t event, std::uint8_t subEvent) const
    {
        QByteArrayList found;
        for (const QByteArray &ndu : sent)
            if (std::uint8_t(ndu[0]) == event && std::uint8_t(ndu[1]) == subEvent)
                found << ndu;
        return found;
    }

    InstallationModel model;
    SimServer server;
    // The handsets; command() makes one speak first ("pp DN ...").
    MsfHandlers msf {server, model};
    // The trace level, filters and texts.
    TraceHandlers trace {server, model};
    // The analogue settings of the IWU cards (abRecord: what a read answers).
    IwuCardHandlers iwuCards {server, model};
    // System, RFP and PP counters, call lists, media resources, reset.
    StatisticHandlers statistics {server, model};
    // While set, requests are recorded but the simulator hears nothing.
    bool muted = false;
    QByteArrayList sent;
    QStringList errors;
    QStringList statusMessages;
    QList<int> statusFlags;
    QStringList traceLines;
    QStringList guardReports;

private:
    QObject m_context;
    TServerSession m_session;
    TEventHandlers m_handlers;
    SystemOptionsHandlers m_systemOptions {server, model};
    InstallationInfoHandlers m_installationInfo {server, model};
    SipSettingsHandlers m_sipSettings {server, model};
    UserDataHandlers m_userData {server, model};
    GainSettingHandlers m_gainSettings {server, model};
    RfpManagementHandlers m_rfpManagement {server, model};
};
