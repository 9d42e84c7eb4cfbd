#pragma once

// moc cannot parse the concepts the message headers use.
#ifndef Q_MOC_RUN
#include "data/AnalogueSettings.h"
#endif
#include "jobs/GatewayCommunication.h"

#include <QMetaType>

// One card position done.
struct TAnalogueProgress
{
    int Shelf = 0;
    int Card = 0;
    // Written (write mode) or holding a card (read mode).
    bool Present = false;
    bool operator==(const TAnalogueProgress &) const = default;
};

struct TAnalogueOutcome
{
    // As far as read or written back by the server.
    TAnalogueSettings Settings;
    // Positions holding a card (read) or written (write).
    int Cards = 0;
};

// Reads the AB line settings and card gain of every IWU card position
// (shelves 1 to 8, cards 1 to 8), or writes them back. A write sends only
// the positions read as holding a card, addressed by the position itself
// (a record never read names shelf and card 0, which would address every
// card), with the frequency band field set to 0. Posts WM_ANALOGUE_CONFIG 0,
// or 1 at the first missing confirm, after which nothing more is sent.
class TAnalogueConfig : public TGatewayCommunication
{
    Q_OBJECT

public:
    enum class Mode { Read, Write };

    static constexpr TJobKind Kind = TJobKind::AnalogueConfig;
    using Progress = TAnalogueProgress;
    using Outcome = TAnalogueOutcome;

    // Reads unless SetSettings is called before the job starts.
    TAnalogueConfig();

    std::vector<TConfirmPair> AwaitedPairs() const override;

    Mode mode() const { return m_mode; }
    // Before the job starts: the settings to write; switches to write mode.
    void SetSettings(const TAnalogueSettings &settings);
    // After the job has ended.
    void GetSettings(TAnalogueSettings &settings) const { settings = m_settings; }

protected:
    int Execute() override;

private:
    void read(int shelf, int card);
    bool write(int shelf, int card);

    Mode m_mode = Mode::Read;
    // Job thread once started.
    TAnalogueSettings m_settings;
};

Q_DECLARE_METATYPE(TAnalogueProgress)
Q_DECLARE_METATYPE(TAnalogueOutcome)
