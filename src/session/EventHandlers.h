#pragma once

#include "events/DecodedEvent.h"
#include "events/MessageFamily.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// The receivers of decoded events, registered by family and sub-event rather
// than written into a central switch: a page or the main window registers
// what it handles where it is built. Each handler runs inside an error guard
// named after its family's handler, so a failing one reports and the next
// one still runs. Families without handlers reach only the jobs and the
// monitors.
class TEventHandlers
{
public:
    // What a registered family does with a sub-event nobody handles: drop it
    // (it belongs to the jobs) or report it as not supported.
    enum class Unlisted { Ignored, NotSupported };
    using Handler = std::function<void(const TDecodedEvent &)>;
    // Receives the guard's text, "<handler name> Exception (SubEvent 0xNN): <reason>".
    using Report = std::function<void(const QString &)>;

    explicit TEventHandlers(Report report) : m_report(std::move(report)) { }

    // The family's handler name in guard texts and its rule for unhandled
    // sub-events.
    void SetFamily(std::uint8_t event, const QString &handlerName, Unlisted unlisted);
    template<class Family> void SetFamily(const QString &handlerName, Unlisted unlisted)
    {
        SetFamily(Family::EventCode, handlerName, unlisted);
    }

    // Handlers of one sub-event run in the order they were added; one whose
    // context object is gone is skipped.
    void Add(std::uint8_t event, std::uint8_t subEvent, const QObject *context, Handler handler);
    template<class Message, class Fn> void On(const QObject *context, Fn handler)
    {
        Add(EventCodeOf<Message>, Message::SubEventCode, context,
            [handler = std::move(handler)](const TDecodedEvent &event) {
                if (const Message *message = event.As<Message>())
                    handler(*message);
            });
    }

    // A decoded event without error, to every handler of its sub-event.
    void Dispatch(const TDecodedEvent &event) const;
    bool HasFamily(std::uint8_t event) const { return m_families.contains(event); }

private:
    struct Family
    {
        QString HandlerName;
        Unlisted Rule = Unlisted::Ignored;
    };
    struct Entry
    {
        QPointer<const QObject> Context;
        Handler Run;
    };
    static std::uint16_t key(std::uint8_t event, std::uint8_t subEvent)
    {
        return std::uint16_t(event << 8 | subEvent);
    }
    void guarded(const Family &family, const TDecodedEvent &event, const Handler &handler) const;

    Report m_report;
    std::map<std::uint8_t, Family> m_families;
    std::map<std::uint16_t, std::vector<Entry>> m_handlers;
};
