#pragma once

// moc cannot parse the concepts the message headers use.
#ifndef Q_MOC_RUN
#include "data/SystemConfigSnapshot.h"
#else
struct TSystemConfigSnapshot;
#endif
#include "foundation/BuildInfo.h"
#include "jobs/GatewayCommunication.h"

#include <QLocale>
#include <QMetaType>

#include <cstdint>
#include <memory>

// One read of the sequence begun (Read from 1 to Reads).
struct TSystemConfigProgress
{
    int Read = 0;
    int Reads = 0;
    bool operator==(const TSystemConfigProgress &) const = default;
};

struct TSystemConfigOutcome
{
    std::uint32_t ReadFlags = 0;
    qint64 ElapsedSeconds = 0;
    // The report file was written; otherwise Error tells why not.
    bool Written = false;
    QString Error;
    // What was read, complete once the job has ended.
    std::shared_ptr<const TSystemConfigSnapshot> Snapshot;
};

// Reads everything the configuration report shows, in a fixed order, then
// writes the report. Each read follows the stop convention: a missing
// confirm ends that read, leaves its flag clear and the job goes on with the
// next one. The users, PP statistics and user gains of a PPID range (1 to
// 4,095) are read only when the first PPID is not 0. Posts
// WM_SYSTEM_CONFIG_DONE 0 when the report was written, 1 when it could not
// be (or the job was cancelled, which writes nothing).
class TSystemConfig : public TGatewayCommunication
{
    Q_OBJECT

public:
    static constexpr TJobKind Kind = TJobKind::SystemConfig;
    using Progress = TSystemConfigProgress;
    using Outcome = TSystemConfigOutcome;

    // The reads of every run; the PPID range adds PpidReads.
    static constexpr int FixedReads = 19;
    static constexpr int PpidReads = 3;
    // The user fields the report shows: 0 to 6, 8 to 10, 21 and 22.
    static constexpr std::uint32_t UserFields = 0x0060077F;

    TSystemConfig(std::uint16_t lastPpid, std::uint16_t firstPpid, const QString &reportFileName);

    std::vector<TConfirmPair> AwaitedPairs() const override;

    // Before the job starts: what the report header and the date show
    // (this build and the user's locale unless set).
    void SetReportFormat(const TBuildInfo &build, const QLocale &locale);

    // After the job has ended.
    const TSystemConfigSnapshot &Snapshot() const { return m_snapshot; }
    qint64 ElapsedSeconds() const { return m_snapshot.ElapsedSeconds(); }

protected:
    int Execute() override;

private:
    // Runs one read under the stop convention; sets its flags when it
    // completed.
    void read(std::uint32_t flags, const std::function<void()> &body);
    void readShelves();
    template<class Confirm>
    void readShelfSeries(TEventNduPtr request, bool (TSystemConfigSnapshot::*store)(const Confirm &));
    template<class Confirm, class Entry>
    void readSegments(TEventNduPtr request, std::vector<Entry> &list, std::size_t capacity);
    void readRfps();
    void readPositions(bool gains);
    void readPpids();

    TSystemConfigSnapshot m_snapshot;
    TBuildInfo m_build;
    QLocale m_locale;
    int m_read = 0;
    int m_reads = FixedReads;
};

Q_DECLARE_METATYPE(TSystemConfigProgress)
Q_DECLARE_METATYPE(TSystemConfigOutcome)
