#pragma once

#include "data/ConfigDocument.h"
#include "jobs/GatewayCommunication.h"

#include <QMetaType>

#include <functional>
#include <memory>

// One part of the read begun: Done of Total steps (the users count one step
// each once the system size is known).
struct TConfigExportProgress
{
    int Done = 0;
    int Total = 0;
    QString Part;
    bool operator==(const TConfigExportProgress &) const = default;
};

struct TConfigExportOutcome
{
    // Complete once the job has ended, secrets included: the front end
    // leaves them out of a file unless asked.
    std::shared_ptr<const TConfigDocument> Document;
};

// Reads every setting the tool can write, and the read-only values beside
// them, into one configuration document. Each part follows the stop
// convention: a part the server does not answer is named in ReadErrors and
// the read goes on. Posts WM_CONFIG_EXPORT 0 when done, 1 when cancelled.
class TConfigExport : public TGatewayCommunication
{
    Q_OBJECT

public:
    static constexpr TJobKind Kind = TJobKind::ConfigExport;
    using Progress = TConfigExportProgress;
    using Outcome = TConfigExportOutcome;

    // Parts read on every server; the users add one step each.
    static constexpr int FixedParts = 20;
    static constexpr int MaxUsers = 4095;

    TConfigExport();

    std::vector<TConfirmPair> AwaitedPairs() const override;

protected:
    int Execute() override;

private:
    // Runs one part; a failed step ends only that part and is listed.
    void part(const QString &name, const std::function<void()> &body);
    void readSystem();
    void readShelves();
    void readIp();
    void readRfps();
    void readCards();
    void readSip();
    void readTexts();
    void readUsers();

    TConfigDocument m_document;
    int m_done = 0;
    int m_total = FixedParts;
    int m_shelfCount = 0;
    std::uint16_t m_users = 0;
    // Cards by shelf with a type, as the hardware read named them.
    std::array<std::array<bool, 8>, 8> m_cardsFitted {};
};

Q_DECLARE_METATYPE(TConfigExportProgress)
Q_DECLARE_METATYPE(TConfigExportOutcome)
