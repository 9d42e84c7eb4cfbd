#pragma once

#include "data/ConfigApplyPlan.h"
#include "jobs/GatewayCommunication.h"

#include <QMetaType>

#include <vector>

struct TConfigApplyProgress
{
    int Done = 0;
    int Total = 0;
    QString Unit;
    bool operator==(const TConfigApplyProgress &) const = default;
};

// A write the server refused, or one that could not be built.
struct TConfigRefusal
{
    QString Unit;
    QString Reason;
    bool operator==(const TConfigRefusal &) const = default;
};

struct TConfigApplyOutcome
{
    int Written = 0;
    std::vector<TConfigRefusal> Refusals;
    // Created users the server placed at another PPID than the file's.
    QStringList Notes;
};

// Writes a plan of configuration units in its order. A refused write is
// listed with its reason and the next one follows; a write the server
// does not answer in time ends the apply (a silent server takes nothing
// more). Posts WM_CONFIG_APPLY 0 when every write went out, 1 otherwise.
class TConfigApply : public TGatewayCommunication
{
    Q_OBJECT

public:
    static constexpr TJobKind Kind = TJobKind::ConfigApply;
    using Progress = TConfigApplyProgress;
    using Outcome = TConfigApplyOutcome;

    explicit TConfigApply(std::vector<TConfigWrite> plan);

    std::vector<TConfirmPair> AwaitedPairs() const override;

protected:
    int Execute() override;

private:
    // Throws ERefused for a refusal, EJobStepFailed for a silent server.
    void write(const TConfigWrite &write);
    void writeSystem(const TConfigWrite &write);
    void writeIp(const TConfigWrite &write);
    void writeCard(const TConfigWrite &write);
    void writeCardGain(const TConfigWrite &write);
    void writeRfp(const TConfigWrite &write);
    void writeSip(const TConfigWrite &write);
    void writeTexts(const TConfigWrite &write);
    void writeUser(const TConfigWrite &write);

    const std::vector<TConfigWrite> m_plan;
    TConfigApplyOutcome m_outcome;
};

Q_DECLARE_METATYPE(TConfigApplyProgress)
Q_DECLARE_METATYPE(TConfigApplyOutcome)
