/*
 * Maps the connection controller's states onto three levels and shows the level as a coloured dot
 * followed by a word in rich text, with the same word as the tool tip.
 */
#include "widgets/ConnectionIndicator.h"

#include "foundation/Translation.h"

TConnectionIndicator::TConnectionIndicator(QWidget *parent) : QLabel(parent)
{
    setObjectName("ConnectionIndicator");
    setTextFormat(Qt::RichText);
    // The indicator starts as Disconnected until the first SetState.
    showLevel(Level::Disconnected);
}

// Only Ready counts as logged in, and Disconnected and Offline count as disconnected. Every other
// listed state, and any value outside the enum, falls through to Connecting.
TConnectionIndicator::Level TConnectionIndicator::LevelOf(TConnectionController::State state)
{
    using State = TConnectionController::State;
    switch (state) {
    case State::Ready:
        return Level::LoggedIn;
    case State::Disconnected:
    case State::Offline:
        return Level::Disconnected;
    case State::Connecting:
    case State::Dialing:
    case State::Testing:
    case State::LoggingIn:
    // The link is up but not logged in: still on the way.
    case State::TestFailed:
    case State::Reconnecting:
    case State::Closing:
        break;
    }
    return Level::Connecting;
}

QString TConnectionIndicator::Text(Level level)
{
    switch (level) {
    case Level::Disconnected:
        return Tr("Disconnected");
    case Level::Connecting:
        return Tr("Connecting");
    case Level::LoggedIn:
        return Tr("Logged in");
    }
    return {};
}

QColor TConnectionIndicator::Colour(Level level)
{
    switch (level) {
    case Level::Disconnected:
        return QColor(0x80, 0x80, 0x80);
    case Level::Connecting:
        return QColor(0xE0, 0x90, 0x00);
    case Level::LoggedIn:
        return QColor(0x20, 0xA0, 0x20);
    }
    return {};
}

void TConnectionIndicator::SetState(TConnectionController::State state)
{
    showLevel(LevelOf(state));
}

void TConnectionIndicator::showLevel(Level level)
{
    m_level = level;
    // The word is HTML-escaped because the label shows rich text, and the colour goes in as its
    // #rrggbb name.
    setText(QStringLiteral("<span style=\"color:%1\">&#9679;</span> %2")
                .arg(Colour(level).name(), Text(level).toHtmlEscaped()));
    setToolTip(Text(level));
}
