#pragma once

#include "jobs/GatewayCommunication.h"

#include <QMetaType>

class TRegistrationData;

// One PPID read and stored.
struct TUserReadProgress
{
    int Ppid = 0;
    // The last PPID the job reads.
    int LastPpid = 0;
    bool Registered = false;
};

// What a user read found. A partial read keeps what it stored.
struct TUserReadOutcome
{
    // The user count the server reported.
    int ServerUsers = 0;
    // PPIDs read and stored, from 1 on.
    int PpidsRead = 0;
    int Registered = 0;
    // The server reported more users than the table holds: only 1 to 4095
    // were read.
    bool Truncated() const;
};

// Reads every user of the server into the registration table: the system
// size, then for each PPID from 1 to the user count the user record and, for
// a registered user, its gains. Posts WM_USER_READ code 2 with the PPID
// after storing each entry, then 0 when all were read or 1 at the first
// missing confirm, after which nothing more is sent.
class TUser : public TGatewayCommunication
{
    Q_OBJECT

public:
    static constexpr TJobKind Kind = TJobKind::User;
    using Progress = TUserReadProgress;
    using Outcome = TUserReadOutcome;

    // The table must outlive the job; the caller clears it first.
    explicit TUser(TRegistrationData &table);

    std::vector<TConfirmPair> AwaitedPairs() const override;

protected:
    int Execute() override;

private:
    TRegistrationData &m_table;
};

Q_DECLARE_METATYPE(TUserReadProgress)
Q_DECLARE_METATYPE(TUserReadOutcome)
