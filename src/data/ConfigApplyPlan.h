#pragma once

#include "data/ConfigDiff.h"

#include <vector>

// One write of an apply: a unit of settings as one request (or, for a user,
// a few) carries it.
struct TConfigWrite
{
    enum class Action { Write, Create, Remove };

    Action Kind = Action::Write;
    QString Unit;
    // The server's values with the file's over them: what the server should
    // hold afterwards (for Remove, what it holds now).
    QJsonObject Values;
    // The fields the file changes.
    QStringList Fields;

    bool operator==(const TConfigWrite &) const = default;
};

// What an apply writes and in which order: only units that differ, system
// options first, then the cards' IP settings, the cards' analogue settings
// and gains, the RFPs, SIP, phone book, company and e-mail, and the users
// last, since they sit on the cards (removals before creations, so a freed
// IPEI or number can be taken again). A user the file lacks is removed; any
// other unit the file lacks is left as the server has it.
class TConfigApplyPlan
{
public:
    static std::vector<TConfigWrite> Plan(const TConfigDocument &file, const TConfigDocument &server,
                                          QStringList *leftAlone = nullptr);
    // The settings of a plan the server does not hold after the apply, as
    // read back: a written value it holds otherwise, a removed user still
    // there, a created one missing.
    static std::vector<TConfigDifference> NotTaken(const std::vector<TConfigWrite> &plan,
                                                   const TConfigDocument &readBack);
    // The place of a write in the order; -1 for a unit this tool never writes.
    static int Rank(const TConfigWrite &write);
};
