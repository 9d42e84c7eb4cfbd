#pragma once

#include "session/ConnectionController.h"

#include <QLabel>

// The status bar's sign of the line: a coloured dot and a word for
// disconnected (grey), connecting (amber: opening, dialing, testing,
// logging in, reconnecting, closing) and logged in (green).
class TConnectionIndicator : public QLabel
{
    Q_OBJECT

public:
    enum class Level { Disconnected, Connecting, LoggedIn };

    explicit TConnectionIndicator(QWidget *parent = nullptr);

    static Level LevelOf(TConnectionController::State state);
    static QString Text(Level level);
    static QColor Colour(Level level);

    void SetState(TConnectionController::State state);
    Level CurrentLevel() const { return m_level; }

private:
    void showLevel(Level level);

    Level m_level = Level::Disconnected;
};
