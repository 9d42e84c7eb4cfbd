/*
 * Answers the RFP management requests from the installation model and runs a paced software
 * update. Each request code is routed to `handle`, which dispatches on the sub-event. Software
 * description and update requests have their own layouts; every other request starts with an RFP
 * number that `statusOf` checks. `update` builds the full list of progress reports in `m_steps` up
 * front, and `sendNextStep` sends them one per timer tick. While `m_steps` is non-empty, an update
 * counts as running.
 */
#include "RfpManagementHandlers.h"

#include "SimServer.h"
#include "WireBytes.h"

namespace {

enum Request : std::uint8_t {
    FreqBandWrite = 0x30,
    FreqBandRead = 0x32,
    Reset = 0x34,
    TimeslotWrite = 0x36,
    TimeslotRead = 0x38,
    UpdateSoftware = 0x44,
    SoftwareDescription = 0x46,
};
enum Answer : std::uint8_t {
    FreqBandWriteCfm = 0x31,
    FreqBandReadCfm = 0x33,
    ResetCfm = 0x35,
    TimeslotWriteCfm = 0x37,
    TimeslotReadCfm = 0x39,
    UpdateProgressInd = 0x45,
    SoftwareDescriptionCfm = 0x47,
};

enum Status : std::uint8_t { Ok = 0, NotPresent = 1, NotAllowed = 2, OutOfRange = 3 };

// Update statuses.
enum UpdateStatus : std::uint8_t {
    UpdateProgress = 0,
    UpdateRunning = 1,
    WrongGeneration = 2,
    EmptyList = 3,
    NotPossible = 4,
    StxMissing = 5,
    NoDriverResponse = 8,
    Upgraded = 11,
};

constexpr std::uint8_t MaxBand = 4;
constexpr std::uint8_t MaxTimeslot = 2;

} // namespace

RfpManagementHandlers::RfpManagementHandlers(SimServer &server, InstallationModel &model)
    : m_server(server), m_model(model)
{
    // The timer is also the connection's context, so the connection ends with this member. Each
    // timeout sends exactly one report.
    QObject::connect(&m_stepTimer, &QTimer::timeout, &m_stepTimer, [this] { sendNextStep(); });
}

void RfpManagementHandlers::registerOn(SimServer &server)
{
    for (const std::uint8_t code : {FreqBandWrite, FreqBandRead, Reset, TimeslotWrite, TimeslotRead,
                                    UpdateSoftware, SoftwareDescription}) {
        // The lambda captures `code` so that `handle` learns which request arrived.
        server.addHandler(Event, code, [this, code](SimServer &, const QByteArray &ndu) {
            handle(code, SimServer::dataOf(ndu));
        });
    }
}

std::uint8_t RfpManagementHandlers::statusOf(std::uint16_t number, InstallationModel::Rfp **rfp)
{
    *rfp = nullptr;
    // The range test comes before the lookup. For example, 600 is answered with status 3 even if
    // the model holds an RFP of that number.
    if (number > MaxRfp)
        return OutOfRange;
    InstallationModel::Rfp *found = m_model.findRfp(number);
    if (!found)
        return NotPresent;
    // The pointer is set only for an RFP whose own status is 0. Any other configured status
    // becomes the answer as it stands, and the callers then store nothing.
    if (found->status == Ok)
        *rfp = found;
    return found->status;
}

void RfpManagementHandlers::answerFixed(std::uint8_t subEvent, WireWriter out)
{
    // The fault appends one extra byte after the fixed fields, so the confirm is one byte longer
    // than its layout.
    if (m_model.faults.wrongLengths)
        out.byte(0xEE);
    m_server.send(SimServer::makeNdu(Event, subEvent, out.data()));
}

void RfpManagementHandlers::answerRfpStatus(std::uint8_t subEvent, std::uint16_t number, std::uint8_t status)
{
    WireWriter out;
    out.word(number).byte(status);
    answerFixed(subEvent, out);
}

void RfpManagementHandlers::handle(std::uint8_t subEvent, const QByteArray &data)
{
    WireReader reader(data);
    // `update` parses `data` with its own reader; the reader here is not used on that path.
    if (subEvent == UpdateSoftware)
        return update(data);
    if (subEvent == SoftwareDescription) {
        const auto generation = reader.byte();
        if (!generation)
            return; // Malformed: ignored.
        WireWriter out;
        out.byte(*generation);
        // Generations 4 and 5 get their configured software text; any other generation is echoed
        // with empty text.
        out.text(*generation == 4       ? m_model.rfpSoftware4
                     : *generation == 5 ? m_model.rfpSoftware5
                                        : QByteArray());
        m_server.send(SimServer::makeNdu(Event, SoftwareDescriptionCfm, out.data()));
        return;
    }

    const auto number = reader.word();
    // A request too short to hold the RFP number gets no answer.
    if (!number)
        return;
    InstallationModel::Rfp *rfp = nullptr;
    std::uint8_t status = statusOf(*number, &rfp);
    switch (subEvent) {
    case FreqBandWrite:
    case TimeslotWrite: {
        const bool band = subEvent == FreqBandWrite;
        const auto value = reader.byte();
        if (!value)
            return;
        // For example, writing band 5 to a present RFP answers status 2 and keeps the old band,
        // while band 4 is stored with status 0. For an absent or faulted RFP `rfp` is null, so
        // nothing is stored and `statusOf`'s status goes out.
        if (rfp && *value > (band ? MaxBand : MaxTimeslot))
            status = NotAllowed;
        else if (rfp)
            (band ? rfp->band : rfp->timeslot) = *value;
        return answerRfpStatus(band ? FreqBandWriteCfm : TimeslotWriteCfm, *number, status);
    }
    case FreqBandRead:
    case TimeslotRead: {
        const bool band = subEvent == FreqBandRead;
        WireWriter out;
        // A read for an RFP without a usable record reports value 0 after its status.
        out.word(*number).byte(status).byte(rfp ? (band ? rfp->band : rfp->timeslot) : 0);
        answerFixed(band ? FreqBandReadCfm : TimeslotReadCfm, out);
        return;
    }
    case Reset: {
        // Only resets of RFPs with status 0 are counted; nothing else about the RFP changes.
        if (rfp)
            ++rfp->resetsAsked;
        // The status comes first in this confirm.
        WireWriter out;
        out.byte(status).word(*number);
        answerFixed(ResetCfm, out);
        return;
    }
    default:
        return;
    }
}

void RfpManagementHandlers::progress(std::uint8_t status, std::uint16_t rfp, std::uint8_t percent)
{
    WireWriter out;
    out.byte(status).word(rfp).byte(percent);
    m_server.send(SimServer::makeNdu(Event, UpdateProgressInd, out.data()));
}

// Each RFP reports 0, 50 and 100 % and then its outcome; an RFP the
// installation lacks cannot be updated, one of the other generation is
// refused, one whose link is down never answers the update (STX missing),
// one given a status in the installation file has no driver answering, one
// given an update error ends with that status after 50 %. A request the
// update cannot start with gets its error and the end at once.
void RfpManagementHandlers::update(const QByteArray &data)
{
    WireReader reader(data);
    const auto generation = reader.byte();
    const auto all = reader.byte();
    if (!generation || !all)
        return;
    // A pending report list means an update is running, so the new request gets only status 1 and
    // the end marker.
    if (!m_steps.isEmpty())
        return progress(UpdateRunning, EndOfUpdate, 0);
    QList<std::uint16_t> numbers;
    // A value of 1 selects every RFP of the requested generation. Otherwise the remaining bytes
    // are read as RFP numbers until the reader yields none.
    if (*all == 1) {
        for (const auto &rfp : std::as_const(m_model.rfps))
            if (rfp.generation == *generation)
                numbers.append(rfp.number);
    } else {
        while (const auto number = reader.word())
            numbers.append(*number);
    }
    // The generation is checked after parsing. For example, generation 6 gets `WrongGeneration`
    // plus the end at once, and nothing is queued.
    if (*generation != 4 && *generation != 5)
        return progress(WrongGeneration, EndOfUpdate, 0);
    // An explicit empty list is an error. By contrast, "all" with no matching RFP goes ahead and
    // sends only the end report.
    if (*all != 1 && numbers.isEmpty())
        return progress(EmptyList, EndOfUpdate, 0);

    // Each RFP is tested for absence, generation, link, configured status and then update error.
    // The first test that matches decides its reports.
    for (const std::uint16_t number : std::as_const(numbers)) {
        const InstallationModel::Rfp *rfp = m_model.findRfp(number);
        if (!rfp) {
            m_steps.append({NotPossible, number, 0});
            continue;
        }
        if (rfp->generation != *generation) {
            m_steps.append({WrongGeneration, number, 0});
            continue;
        }
        if (!rfp->linkUp) {
            m_steps.append({StxMissing, number, 0});
            continue;
        }
        if (rfp->status != Ok) {
            m_steps.append({NoDriverResponse, number, 0});
            continue;
        }
        if (rfp->updateError) {
            m_steps.append({UpdateProgress, number, 0});
            m_steps.append({UpdateProgress, number, 50});
            // The configured update error is sent as the status byte of the RFP's last report, at
            // 50 %.
            m_steps.append({rfp->updateError, number, 50});
            continue;
        }
        // For example, a healthy RFP 7 yields (0, 7, 0), (0, 7, 50), (0, 7, 100) and then (11, 7,
        // 100).
        for (const std::uint8_t percent : {0, 50, 100})
            m_steps.append({UpdateProgress, number, percent});
        m_steps.append({Upgraded, number, 100});
    }
    // The end report for RFP 0xFFFF is always queued last.
    m_steps.append({UpdateProgress, EndOfUpdate, 0});
    // With a positive interval, the first report goes out only after one interval. With 0, all
    // reports are sent before `update` returns.
    if (m_model.updateStepMs > 0) {
        m_stepTimer.start(m_model.updateStepMs);
        return;
    }
    while (!m_steps.isEmpty())
        sendNextStep();
}

void RfpManagementHandlers::sendNextStep()
{
    // Guards against a tick that arrives after the list has already been emptied.
    if (m_steps.isEmpty()) {
        m_stepTimer.stop();
        return;
    }
    const Step step = m_steps.takeFirst();
    progress(step.status, step.rfp, step.percent);
    // Stopping after the last report leaves `m_steps` empty, which lets the next update start.
    if (m_steps.isEmpty())
        m_stepTimer.stop();
}
