/*
 * Keeps a name and an unhandled-sub-event rule per family, and a list of handlers for each event
 * and sub-event pair packed into one 16-bit key. Dispatch first looks up the family, so events of
 * a family never set are dropped even if handlers were added for it. It then runs each handler
 * whose context still exists through guarded, which turns any exception into one report line.
 */
#include "session/EventHandlers.h"

#include "foundation/Translation.h"

#include <exception>

void TEventHandlers::SetFamily(std::uint8_t event, const QString &handlerName, Unlisted unlisted)
{
    // Setting a family again replaces its name and rule.
    m_families[event] = Family {handlerName, unlisted};
}

void TEventHandlers::Add(std::uint8_t event, std::uint8_t subEvent, const QObject *context, Handler handler)
{
    m_handlers[key(event, subEvent)].push_back(Entry {context, std::move(handler)});
}

void TEventHandlers::Dispatch(const TDecodedEvent &event) const
{
    const auto family = m_families.find(event.Event);
    if (family == m_families.end())
        return;
    const auto entries = m_handlers.find(key(event.Event, event.SubEvent));
    bool handled = false;
    if (entries != m_handlers.end()) {
        // A handler may register more; the ones present now run.
        const std::vector<Entry> current = entries->second;
        for (const Entry &entry : current) {
            if (entry.Context.isNull())
                continue;
            // Only handlers with a live context count. If every context is gone, the NotSupported
            // rule applies as if none had been added.
            handled = true;
            guarded(family->second, event, entry.Run);
        }
    }
    if (!handled && family->second.Rule == Unlisted::NotSupported) {
        // Runs a throwing handler through the same guard so the not-supported case is reported in
        // the same format as a failing handler.
        guarded(family->second, event, [](const TDecodedEvent &) {
            throw std::runtime_error(Tr("SubEvent not supported!").toStdString());
        });
    }
}

void TEventHandlers::guarded(const Family &family, const TDecodedEvent &event, const Handler &handler) const
{
    QString reason;
    try {
        handler(event);
        return;
    } catch (const std::exception &error) {
        reason = QString::fromStdString(error.what());
    } catch (...) {
        reason = QStringLiteral("unknown exception");
    }
    // Without a report callback the failure is dropped silently. The sub-event is padded to two
    // upper-case hex digits, so 10 gives "0A".
    if (m_report)
        m_report(QStringLiteral("%1 Exception (SubEvent 0x%2): %3")
                     .arg(family.HandlerName,
                          QStringLiteral("%1").arg(event.SubEvent, 2, 16, QChar('0')).toUpper(), reason));
}
