/*
 * Checks TEventHandlers, which calls typed handlers for a decoded event chosen by its event and
 * sub-event codes. Handlers for one message run in the order they were added, each tied to an
 * owner object and dropped once that owner is destroyed. A handler's exception, or an unhandled
 * sub-event in a family marked NotSupported, reaches the report callback as text naming the family
 * and the sub-event in hex. Families marked Ignored, and codes with no family registered, report
 * nothing.
 */
#include "session/EventHandlers.h"
#include "events/MessageFamily.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <memory>
#include <stdexcept>

// The family codes come from the decoder tables, not from a second list.
static_assert(EventCodeOf<TEnterPassWordCfm> == 0x20);
static_assert(EventCodeOf<TDateAndTimeReadCfm> == 0x24);
static_assert(EventCodeOf<TTxtString> == 0x31);

namespace {

// Marks the record as a successful decode with the given codes; no payload is set, so no typed
// handler matches it.
TDecodedEvent Decoded(std::uint8_t event, std::uint8_t subEvent)
{
    TDecodedEvent record;
    record.Event = event;
    record.SubEvent = subEvent;
    record.Error = false;
    return record;
}

// Both codes come from the message type, so the record matches whatever handlers were registered
// for that type.
template<class Message> TDecodedEvent DecodedMessage(const Message &message = {})
{
    TDecodedEvent record = Decoded(EventCodeOf<Message>, Message::SubEventCode);
    record.Payload = message;
    return record;
}

// 0x20 and 0x23 must match the enter-password confirm's codes; the static_assert above fixes the
// first.
TDecodedEvent PasswordConfirm(std::uint8_t status)
{
    TDecodedEvent record = Decoded(0x20, 0x23);
    record.Payload.emplace<TEnterPassWordCfm>().Status = status;
    return record;
}

class EventHandlersTest : public ::testing::Test
{
protected:
    QStringList reports;
    QStringList calls;
    QObject owner;
    // Declared last, so it is built after the lists its callback fills and destroyed before owner.
    TEventHandlers handlers {[this](const QString &text) { reports << text; }};
};

TEST_F(EventHandlersTest, TypedHandlersReceiveTheirMessageInOrderOfRegistration)
{
    handlers.SetFamily<TControlEventGateway>("ProcessControlNdu", TEventHandlers::Unlisted::NotSupported);
    handlers.On<TEnterPassWordCfm>(
        &owner, [this](const TEnterPassWordCfm &m) { calls << QString("a%1").arg(m.Status); });
    handlers.On<TEnterPassWordCfm>(
        &owner, [this](const TEnterPassWordCfm &m) { calls << QString("b%1").arg(m.Status); });
    handlers.On<TEnterPassWordInd>(&owner, [this](const TEnterPassWordInd &) { calls << "ind"; });

    handlers.Dispatch(PasswordConfirm(1));

    // Only the two confirm handlers run, in the order they were registered; the indication handler
    // is skipped.
    EXPECT_EQ(calls, QStringList({"a1", "b1"}));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(EventHandlersTest, AFailingHandlerIsReportedInItsGuardAndTheNextStillRuns)
{
    handlers.SetFamily<TControlEventGateway>("ProcessControlNdu", TEventHandlers::Unlisted::NotSupported);
    handlers.On<TEnterPassWordCfm>(&owner,
                                   [](const TEnterPassWordCfm &) { throw std::runtime_error("broken"); });
    handlers.On<TEnterPassWordCfm>(&owner, [this](const TEnterPassWordCfm &) { calls << "second"; });

    handlers.Dispatch(PasswordConfirm(0));

    // The report gives the sub-event as 0x23 with the exception's message, and the second handler
    // still runs after the first threw.
    EXPECT_EQ(reports, QStringList({"ProcessControlNdu Exception (SubEvent 0x23): broken"}));
    EXPECT_EQ(calls, QStringList({"second"}));
}

TEST_F(EventHandlersTest, UnhandledSubEventsFollowTheirFamilysRule)
{
    struct Case
    {
        std::uint8_t event;
        std::uint8_t subEvent;
        QStringList expected;
    };
    handlers.SetFamily(0x20, "ProcessControlNdu", TEventHandlers::Unlisted::NotSupported);
    handlers.SetFamily(0x24, "ProcessSystemOptionsNdu", TEventHandlers::Unlisted::Ignored);
    // Sub-events print as two upper-case hex digits, so 0x0c is reported as 0x0C.
    const Case cases[] = {
        {0x20, 0xAB, {"ProcessControlNdu Exception (SubEvent 0xAB): SubEvent not supported!"}},
        {0x20, 0x0c, {"ProcessControlNdu Exception (SubEvent 0x0C): SubEvent not supported!"}},
        {0x24, 0x91, {}},
        // No family registered: it belongs to the jobs only.
        {0x30, 0x01, {}},
    };
    for (const Case &c : cases) {
        reports.clear();
        handlers.Dispatch(Decoded(c.event, c.subEvent));
        EXPECT_EQ(reports, c.expected) << int(c.event) << " " << int(c.subEvent);
    }
}

TEST_F(EventHandlersTest, AHandlerWhoseOwnerIsGoneNoLongerRunsOrCounts)
{
    handlers.SetFamily<TControlEventGateway>("ProcessControlNdu", TEventHandlers::Unlisted::NotSupported);
    auto page = std::make_unique<QObject>();
    handlers.On<TEnterPassWordInd>(page.get(), [this](const TEnterPassWordInd &) { calls << "page"; });
    handlers.Dispatch(DecodedMessage<TEnterPassWordInd>());
    page.reset();
    handlers.Dispatch(DecodedMessage<TEnterPassWordInd>());

    EXPECT_EQ(calls, QStringList({"page"}));
    // Once the owner is gone, the second dispatch finds no handler, so the family reports the
    // indication's sub-event as not supported.
    EXPECT_EQ(reports, QStringList({"ProcessControlNdu Exception (SubEvent 0x24): SubEvent not supported!"}));
}

} // namespace
