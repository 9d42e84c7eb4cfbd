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

// Offers NDUs to the host on its thread, handed over from any thread under
// a std::mutex (visible to the thread sanitizer, unlike Qt's event queue).
class OfferRelay : public QObject
{
    Q_OBJECT

public:
    explicit OfferRelay(TJobHost &host) : m_host(host) { }

    void offerLater(const TEventNdu &ndu)
    {
        {
            std::lock_guard lock(m_lock);
            m_pending.push_back(ndu);
        }
        QMetaObject::invokeMethod(this, "flush", Qt::QueuedConnection);
    }

    // Runs the call on the host's thread, after the NDUs offered before it.
    void later(std::function<void()> call)
    {
        {
            std::lock_guard lock(m_lock);
            m_calls.push_back(std::move(call));
        }
        QMetaObject::invokeMethod(this, "flush", Qt::QueuedConnection);
    }

    Q_INVOKABLE void flush()
    {
        std::vector<TEventNdu> pending;
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(m_lock);
            pending.swap(m_pending);
            calls.swap(m_calls);
        }
        for (const TEventNdu &ndu : pending)
            m_host.Receive(ndu);
        for (const auto &call : calls)
            call();
    }

private:
    TJobHost &m_host;
    std::mutex m_lock;
    std::vector<TEventNdu> m_pending;
    std::vector<std::function<void()>> m_calls;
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
        relay = std::make_unique<OfferRelay>(*host);
    }

    void TearDown() override
    {
        relay.reset();
        host.reset();
        EventLoopTest::TearDown();
    }

    // Offers a record on the user-interface thread, from any thread.
    void offerLater(const TEventNdu &ndu) { relay->offerLater(ndu); }

    bool waitForNotifications(std::size_t count, int timeoutMs = 5000)
    {
        return waitFor([&] { return notifications.size() >= count; }, timeoutMs);
    }

    // A test whose jobs use its locals lets them end before it returns: a
    // job's last notification arrives just before its thread ends, and only
    // the host's join (which the thread sanitizer sees) orders the thread's
    // accesses before the locals go.
    bool waitForJobsToEnd(int timeoutMs = 5000)
    {
        return waitFor([&] { return !host->HasJobs(); }, timeoutMs);
    }

    TEventMessagesGateway gateway;
    FakeLink link;
    std::unique_ptr<TJobHost> host;
    std::unique_ptr<OfferRelay> relay;
    std::vector<Notification> notifications;
};
