#pragma once

#include "EventLoopTest.h"
#include "events/EventMessagesGateway.h"
#include "jobs/GatewayCommunication.h"
#include "jobs/JobHost.h"

#include <QCoreApplication>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <vector>

// An event NDU written by hand: event, sub-event, data.
inline TEventNdu MakeNdu(std::uint8_t event, std::uint8_t subEvent,
                         std::initializer_list<std::uint8_t> data = {})
{
    TEventNdu ndu;
    ndu.Bytes[0] = event;
    ndu.Bytes[1] = subEvent;
    ndu.SetDataLength(std::uint16_t(data.size()));
    std::copy(data.begin(), data.end(), ndu.Data());
    return ndu;
}

// Stands in for the link: records what jobs send and lets a test react on
// the sending thread.
class FakeLink
{
public:
    // Runs on the job thread inside SendNdu, with the index of the send.
    std::function<void(const TEventNdu &request, int index)> onSend;

    void SendNdu(TEventNduPtr record)
    {
        int index;
        {
            std::lock_guard lock(m_lock);
            index = int(m_sent.size());
            m_sent.push_back(*record);
        }
        if (onSend)
            onSend(*record, index);
    }

    int sentCount() const
    {
        std::lock_guard lock(m_lock);
        return int(m_sent.size());
    }

    std::vector<TEventNdu> sent() const
    {
        std::lock_guard lock(m_lock);
        return m_sent;
    }

private:
    mutable std::mutex m_lock;
    std::vector<TEventNdu> m_sent;
};

struct Notification
{
    int number = 0;
    int code = 0;
    int value = 0;
    bool operator==(const Notification &) const = default;
};

// A host on a fake link with the real dispatcher, recording notifications.
class JobHostTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        host = std::make_unique<TJobHost>(
            TJobConnection {[this](TEventNduPtr record) { link.SendNdu(std::move(record)); }, &gateway});
        QObject::connect(host.get(), &TJobHost::notification, host.get(),
                         [this](int number, int code, int value) {
                             notifications.push_back({number, code, value});
                         });
    }

    void TearDown() override
    {
        host.reset();
        EventLoopTest::TearDown();
    }

    // Offers a record on the user-interface thread, from any thread.
    void offerLater(const TEventNdu &ndu)
    {
        QMetaObject::invokeMethod(
            host.get(), [this, ndu] { host->OfferNdu(ndu); }, Qt::QueuedConnection);
    }

    bool waitForNotifications(std::size_t count, int timeoutMs = 5000)
    {
        return waitFor([&] { return notifications.size() >= count; }, timeoutMs);
    }

    TEventMessagesGateway gateway;
    FakeLink link;
    std::unique_ptr<TJobHost> host;
    std::vector<Notification> notifications;
};
