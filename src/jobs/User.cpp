/*
 * Fills the registration table one PPID at a time: the system size first, then for each PPID the
 * user record and, for a registered user, its gains. Every request goes through Exchange with the
 * sub-event code it waits for. ForPpid keeps a confirm that names another PPID from being taken
 * for the current one. Each entry is stored and the outcome updated before progress and the
 * EntryStored notification report it.
 */
#include "jobs/User.h"

#include "data/RegistrationData.h"
#include "events/EventMessagesGateway.h"
#include "events/MessageFamily.h"
#include "jobs/JobNotification.h"

#include <algorithm>

namespace {

// A confirm for this PPID, or one that names none: a duplicate or late
// answer for another user is never stored under this one.
template<class Confirm> TGatewayCommunication::TConfirmFilter ForPpid(int ppid)
{
    // An event that is not of this confirm type passes the filter. A PPID of 0 is accepted as
    // naming no user.
    return [ppid](const TDecodedEvent &event) {
        const Confirm *confirm = event.As<Confirm>();
        return !confirm || confirm->Ppid == 0 || confirm->Ppid == ppid;
    };
}

} // namespace

bool TUserReadOutcome::Truncated() const
{
    // With MaxPpid at 4095 and a server count of 5000, this is true and Execute reads only PPIDs 1
    // to 4095.
    return ServerUsers > TRegistrationData::MaxPpid;
}

TUser::TUser(TRegistrationData &table)
    : TGatewayCommunication(Kind, JobNotification::WM_USER_READ, QStringLiteral("Users")), m_table(table)
{
}

std::vector<TConfirmPair> TUser::AwaitedPairs() const
{
    return {{EventCodeOf<TGetSystemSizeCfm>, TGetSystemSizeCfm::SubEventCode},
            {EventCodeOf<TReadUserDataCfm>, TReadUserDataCfm::SubEventCode},
            {EventCodeOf<TUserGainCfm>, TUserGainCfm::SubEventCode}};
}

int TUser::Execute()
{
    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    const auto &users = Gateway().family<TUserDataEventGateway>();
    const auto &gains = Gateway().family<TGainSettingEventGateway>();

    TUserReadOutcome outcome;
    outcome.ServerUsers = Exchange(options.GetSystemSizeReq(), TGetSystemSizeCfm::SubEventCode)
                              ->As<TGetSystemSizeCfm>()
                              ->Users;
    // Set at once, so the server's count is in the outcome even when the first user read does not
    // complete.
    SetOutcome(outcome);
    // The table ends at PPID 4095; the outcome tells of a larger count.
    const int last = std::min(outcome.ServerUsers, TRegistrationData::MaxPpid);
    if (outcome.Truncated())
        qCWarning(lcJobs) << "The server reports" << outcome.ServerUsers << "users; the table holds"
                          << TRegistrationData::MaxPpid;

    // A server count of 0 skips the loop, and the job posts Success with no entries stored.
    for (int ppid = 1; ppid <= last; ++ppid) {
        using Key = TUserDataEventGateway::TUserKey;
        const TSharedEvent read
            = Exchange(users.ReadUserDataReq(Key::ByPpid(std::uint16_t(ppid)), UserField::UserReadFields),
                       TReadUserDataCfm::SubEventCode, ForPpid<TReadUserDataCfm>(ppid));
        TRegistrationEntry entry;
        entry.User = *read->As<TReadUserDataCfm>();
        // The PPID is set so that an unregistered entry still names its user; for a registered
        // user the gain confirm replaces the whole record.
        entry.Gain.Ppid = std::uint16_t(ppid);
        if (entry.IsRegistered())
            entry.Gain = *Exchange(gains.UserGainReadReq(std::uint16_t(ppid)), TUserGainCfm::SubEventCode,
                                   ForPpid<TUserGainCfm>(ppid))
                              ->As<TUserGainCfm>();
        // Complete before the notification that names it.
        m_table.SetEntry(ppid, entry);
        ++outcome.PpidsRead;
        outcome.Registered += entry.IsRegistered() ? 1 : 0;
        SetOutcome(outcome);
        ReportProgress(TUserReadProgress {ppid, last, entry.IsRegistered()});
        Post(JobNotification::EntryStored, ppid);
    }
    Post(JobNotification::Success);
    return 0;
}
