/*
 * Copies the fields of the three statistics confirms into the records the tables store, one
 * ToRecord overload per confirm. The two RFP records take the same head fields; the plain
 * confirm's handover counts become the From counts and the extended confirm's the To counts. Both
 * copy their handover entries through one helper, which keeps only what the list holds. The PP
 * record is a field-for-field copy with no head.
 */
#include "jobs/StatisticConversion.h"

namespace StatisticConversion {

namespace {

THandoverList Handovers(const std::vector<TRfpHandoverEntry> &entries)
{
    THandoverList list;
    // Stops at the first entry append refuses, so once the list is full no later entry is tried.
    for (const TRfpHandoverEntry &entry : entries)
        if (!list.append(THandoverEntry {entry.Rfp, entry.Completed, entry.Cancelled}))
            break;
    return list;
}

} // namespace

TRfpStatisticRecord ToRecord(const TRFPStatisticCfm &confirm)
{
    TRfpStatisticRecord record;
    record.ResetTime = confirm.Head.ResetTime;
    record.CurrentTime = confirm.Head.CurrentTime;
    record.RfpNumber = confirm.Head.Rfp;
    record.LinkUp = confirm.Head.Link;
    record.ActiveCalls = confirm.Head.ActiveCalls;
    record.TotalCalls = confirm.TotalCalls;
    record.TimesBusy = confirm.TimesBusy;
    record.SyncErrors = confirm.SyncErrors;
    record.TimesReset = confirm.TimesReset;
    record.HandoversCompletedFrom = confirm.HandoversCompleted;
    record.HandoversCancelledFrom = confirm.HandoversCancelled;
    // The handover list is rebuilt from the confirm's entries.
    record.Handovers = Handovers(confirm.Handovers);
    return record;
}

TExtendRfpStatisticRecord ToRecord(const TExtendRFPStatisticCfm &confirm)
{
    TExtendRfpStatisticRecord record;
    record.ResetTime = confirm.Head.ResetTime;
    record.CurrentTime = confirm.Head.CurrentTime;
    record.RfpNumber = confirm.Head.Rfp;
    record.LinkUp = confirm.Head.Link;
    record.ActiveCalls = confirm.Head.ActiveCalls;
    record.DroppedCalls = confirm.DroppedCalls;
    record.BusyPeriods = confirm.BusyPeriods;
    record.HandoversCompletedTo = confirm.HandoversCompleted;
    record.HandoversCancelledTo = confirm.HandoversCancelled;
    record.Handovers = Handovers(confirm.Handovers);
    return record;
}

TPpStatisticRecord ToRecord(const TPPStatisticCfm &confirm)
{
    TPpStatisticRecord record;
    record.ResetTime = confirm.ResetTime;
    record.CurrentTime = confirm.CurrentTime;
    record.Ppid = confirm.Ppid;
    record.LocalNumber = confirm.LocalNumber;
    record.Name = confirm.Name;
    record.IncomingCalls = confirm.IncomingCalls;
    record.OutgoingCalls = confirm.OutgoingCalls;
    record.HandoversCompleted = confirm.HandoversCompleted;
    record.HandoversCancelled = confirm.HandoversCancelled;
    record.DroppedIncoming = confirm.DroppedIncoming;
    record.DroppedOutgoing = confirm.DroppedOutgoing;
    return record;
}

} // namespace StatisticConversion
