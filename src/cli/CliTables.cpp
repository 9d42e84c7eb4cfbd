/*
 * Reads and writes the rfps, analogue and stats tables and prints the system statistic once the
 * communication test passed. Each start function sets the stage to Command, registers progress and
 * finish receivers on the session for its job type, and hands the job to the session's job host.
 * Finish receivers turn the outcome into a model and pass it to printTable or printResult, which
 * write standard output and end the run. For --write, prepareTableWrite checks the whole file
 * before connecting, and the start functions later write what it kept. Every receiver does nothing
 * once the stage has left Command.
 */
#include "CliRunner.h"
#include "TableFile.h"
#include "UserListing.h"
#include "data/AnalogueSettingsModel.h"
#include "data/GridCsv.h"
#include "data/PpStatisticModel.h"
#include "data/RfpInfoModel.h"
#include "data/RfpStatisticModel.h"
#include "data/SystemStatisticModel.h"
#include "events/RequestError.h"
#include "events/RfpNumbering.h"
#include "foundation/Translation.h"
#include "jobs/AnalogueConfig.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "jobs/PpStatistic.h"
#include "jobs/RfpConfig.h"
#include "jobs/RfpStatisticReader.h"
#include "jobs/RfpWriteConfig.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSortFilterProxyModel>
#include <array>
#include <cstdio>
#include <optional>

// The tables of rfps and stats: each job bounds its waits itself, so the
// run's own timer stays off; the grid's model gives the columns and texts.

namespace {

// The keys of a JSON table: the column headers untranslated, so they stay
// the same in every language. A header under a group header ("Completed"
// under "Handover (from)") is keyed "Group: Header", so no two columns share
// a key.
QStringList JsonKeys(const QAbstractItemModel &model, const char *(*groupOf)(int))
{
    // Example: RFP statistics column "Completed" with group "Handover (from)" gives the key
    // "Handover (from): Completed"; a column whose group name is empty keeps its bare header.
    QStringList keys;
    for (int column = 0; column < model.columnCount(); ++column) {
        const QString group = groupOf ? QString::fromLatin1(groupOf(column)) : QString();
        const QString header = model.headerData(column, Qt::Horizontal, Qt::UserRole).toString();
        keys << (group.isEmpty() ? header : group + QStringLiteral(": ") + header);
    }
    return keys;
}

// One object per row, keyed by JsonKeys, with the raw values.
QJsonArray JsonRows(const QAbstractItemModel &model, const char *(*groupOf)(int))
{
    // The keys are built once for the whole table. They line up with the columns by index, so
    // keys[column] is always in range.
    const QStringList keys = JsonKeys(model, groupOf);
    QJsonArray rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QJsonObject object;
        for (int column = 0; column < model.columnCount(); ++column)
            object.insert(keys[column], QJsonValue::fromVariant(model.index(row, column).data(Qt::UserRole)));
        rows.append(object);
    }
    return rows;
}

// A job that ended without a confirm timed out; one that ended on an answer
// it could not use (an RFP not in the list) was refused.
ExitCode FailureCode(const TJobResult &result)
{
    // Only this exact reason text counts as a timeout. Any other reason, including an empty one,
    // is reported as a refusal.
    return result.Reason == QLatin1String("no confirm in time") ? ExitCode::Timeout
                                                                : ExitCode::RequestRefused;
}

// The system counters by name; the "now", "max" and "total" of each kind of
// call or request, and the abnormal releases of the voice calls.
QJsonObject SystemJson(const TSystemStatisticCfm &statistic)
{
    using Cfm = TSystemStatisticCfm;
    // The counters of one kind sit next to each other in the counter enumeration: first is "now",
    // then first + 1 "max", first + 2 "total" and, for voice calls only, first + 3 "abnormal
    // released". Example: counts(VoiceIncomingNow, true) reads four counters in a row.
    const auto counts = [&statistic](Cfm::Counter first, bool abnormal) {
        QJsonObject object {{"now", qint64(statistic.counter(first))},
                            {"maxSimultaneous", qint64(statistic.counter(Cfm::Counter(first + 1)))},
                            {"total", qint64(statistic.counter(Cfm::Counter(first + 2)))}};
        if (abnormal)
            object.insert("abnormalReleased", qint64(statistic.counter(Cfm::Counter(first + 3))));
        return object;
    };
    return {
        {"resetTime", statistic.ResetTime.toQString()},
        {"currentTime", statistic.CurrentTime.toQString()},
        {"voiceCallsIncoming", counts(Cfm::VoiceIncomingNow, true)},
        {"voiceCallsOutgoing", counts(Cfm::VoiceOutgoingNow, true)},
        {"supplementaryServiceCallsIncoming", counts(Cfm::ServiceIncomingNow, false)},
        {"supplementaryServiceCallsOutgoing", counts(Cfm::ServiceOutgoingNow, false)},
        {"longBroadcast", counts(Cfm::LongBroadcastNow, false)},
        {"subscriptionRequests", counts(Cfm::SubscriptionNow, false)},
        {"subscriptionTerminateRequests", counts(Cfm::SubscriptionTerminateNow, false)},
        {"locationRegistrations", counts(Cfm::LocationRegistrationNow, false)},
        {"droppedCallRate", statistic.DroppedCallRate()},
        {"handovers",
         QJsonObject {{"completed", qint64(statistic.counter(Cfm::HandoversCompleted))},
                      {"cancelled", qint64(statistic.counter(Cfm::HandoversCancelled))},
                      {"cancelledRate", statistic.CancelledHandoverRate()}}},
    };
}

// The grid's rows that hold anything, the columns aligned.
QString SystemText(const TSystemStatisticModel &model)
{
    // First pass: the widest cell of each column over every row, so the columns line up across the
    // whole grid.
    std::array<qsizetype, TSystemStatisticModel::ColumnCount> widths {};
    for (int row = 0; row < TSystemStatisticModel::RowCount; ++row)
        for (int column = 0; column < TSystemStatisticModel::ColumnCount; ++column)
            widths[std::size_t(column)]
                = std::max(widths[std::size_t(column)], model.Cell(column, row).size());
    QString text;
    for (int row = 0; row < TSystemStatisticModel::RowCount; ++row) {
        QString line;
        for (int column = 0; column < TSystemStatisticModel::ColumnCount; ++column)
            line += model.Cell(column, row).leftJustified(widths[std::size_t(column)] + 2);
        // A line made only of padding is an empty grid row. It is dropped instead of being printed
        // as a blank line.
        line = line.trimmed().isEmpty() ? QString() : line;
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        if (!line.isEmpty())
            text += line + QLatin1Char('\n');
    }
    return text;
}

} // namespace

void TCliRunner::printSystemStatistic(const TSystemStatisticCfm &statistic)
{
    TSystemStatisticModel model;
    model.SetStatistic(statistic);
    // The progress line on standard error ends before anything reaches standard output, so the two
    // do not interleave on one terminal.
    m_progress.Finish();
    QByteArray output;
    if (m_options.Json)
        output = QJsonDocument(SystemJson(statistic)).toJson(QJsonDocument::Compact) + '\n';
    else if (m_options.Csv)
        output = GridCsv::FromModel(model, false).toUtf8();
    else
        output = SystemText(model).toLocal8Bit();
    // Written as raw bytes with a flush before finish, so the whole output is out before the run
    // ends.
    std::fwrite(output.constData(), 1, std::size_t(output.size()), stdout);
    std::fflush(stdout);
    finish(ExitCode::Success);
}

void TCliRunner::printTable(const QAbstractItemModel &model, const char *(*groupOf)(int))
{
    // Statistic models need group names for unique JSON keys. Callers may leave groupOf out for
    // them, because it is filled in here by the model's type. A proxy model does not match these
    // casts, so startAnalogueRead passes its group function explicitly.
    if (!groupOf && qobject_cast<const TRfpStatisticModel *>(&model))
        groupOf = &TRfpStatisticModel::GroupName;
    else if (!groupOf && qobject_cast<const TPpStatisticModel *>(&model))
        groupOf = &TPpStatisticModel::GroupName;
    m_progress.Finish();
    QByteArray output;
    if (m_options.Json)
        output = QJsonDocument(JsonRows(model, groupOf)).toJson(QJsonDocument::Compact) + '\n';
    else if (m_options.Csv)
        output = TUserListing::Csv(model).toUtf8();
    else
        output = TUserListing::Text(model).toLocal8Bit();
    std::fwrite(output.constData(), 1, std::size_t(output.size()), stdout);
    std::fflush(stdout);
    finish(ExitCode::Success);
}

void TCliRunner::startRfpRead()
{
    m_stage = Stage::Command;
    auto job = std::make_unique<TRfpConfig>();
    // The job bounds its own waits with the timeout from the options, so the run's timer is not
    // armed for this command.
    job->setConfirmTimeout(m_options.TimeoutMs);
    OnJobProgress<TRfpConfig>(&m_session, this, [this](const TRfpConfigProgress &progress) {
        // Progress from a job still running after the stage changed is ignored, so it cannot
        // redraw a progress line after the run has ended.
        if (m_stage == Stage::Command)
            m_progress.Progress(Tr("RFPs"), progress.Done, progress.Count);
    });
    OnJobFinished<TRfpConfig>(
        &m_session, this, [this](const TJobResult &result, const TRfpConfigOutcome &outcome) {
            if (m_stage != Stage::Command)
                return;
            if (!result.Succeeded) {
                // The prefix names the table. FailureCode decides between Timeout and
                // RequestRefused from the job's reason.
                finish(FailureCode(result), Tr("RFP Config Error: %1").arg(result.Reason));
                return;
            }
            TRfpInfoModel model;
            model.SetInfo(outcome.List);
            printTable(model);
        });
    m_progress.Phase(Tr("Reading the RFP configuration..."));
    m_session.Jobs()->Start(std::move(job));
}

void TCliRunner::startStatisticRead()
{
    m_stage = Stage::Command;
    // The range is narrowed to 16 bits for the jobs. total counts both ends: 10..19 gives 10.
    const auto first = std::uint16_t(m_options.RangeFirst);
    const auto last = std::uint16_t(m_options.RangeLast);
    const int total = m_options.RangeLast - m_options.RangeFirst + 1;
    const auto failed = [this](const TJobResult &result, const QString &what) {
        finish(FailureCode(result), Tr("%1: %2").arg(what, result.Reason));
    };
    if (m_options.StatisticKind == TCliOptions::Statistic::Rfp) {
        m_rfpStatistics = std::make_unique<TRfpStatisticData>();
        // The job fills *m_rfpStatistics by reference, so the table is a member and not a local.
        // The header keeps it alive longer than the job.
        auto job = std::make_unique<TRfpStatisticReader>(m_options.OnlyConnected, *m_rfpStatistics);
        job->SetFirst(first);
        job->SetLast(last);
        job->setConfirmTimeout(m_options.TimeoutMs);
        // The model is shared by the progress and finish receivers. Each entry is appended as it
        // arrives, so the finish receiver only prints.
        auto model = std::make_shared<TRfpStatisticModel>();
        OnJobProgress<TRfpStatisticReader>(
            &m_session, this, [=, this](const TRfpStatisticProgress &progress) {
                if (m_stage != Stage::Command)
                    return;
                model->AppendEntry(progress.Rfp, progress.Entry);
                // Progress is measured by RFP number within the range. Example: range 10..19, RFP
                // 12 reports 3 of 10. An RFP that sends no entry (with OnlyConnected) leaves a gap
                // rather than a step.
                m_progress.Progress(Tr("RFP statistics"), progress.Rfp - first + 1, total);
            });
        OnJobFinished<TRfpStatisticReader>(&m_session, this,
                                           [=, this](const TJobResult &result, const TRfpStatisticOutcome &) {
                                               if (m_stage != Stage::Command)
                                                   return;
                                               if (!result.Succeeded)
                                                   failed(result, Tr("RFP statistic read error!"));
                                               else
                                                   printTable(*model);
                                           });
        m_progress.Phase(Tr("Reading the RFP statistics..."));
        m_session.Jobs()->Start(std::move(job));
        return;
    }
    m_ppStatistics = std::make_unique<TPpStatisticData>();
    // The constructor takes the last PPID before the first, the reverse of the RFP reader's
    // setters.
    auto job = std::make_unique<TPpStatistic>(*m_ppStatistics, last, first);
    job->setConfirmTimeout(m_options.TimeoutMs);
    auto model = std::make_shared<TPpStatisticModel>();
    OnJobProgress<TPpStatistic>(&m_session, this, [=, this](const TPpStatisticProgress &progress) {
        if (m_stage != Stage::Command)
            return;
        model->AppendEntry(progress.Ppid, progress.Entry);
        // The same position-in-range count as for RFPs, here by PPID.
        m_progress.Progress(Tr("PP statistics"), progress.Ppid - first + 1, total);
    });
    OnJobFinished<TPpStatistic>(&m_session, this,
                                [=, this](const TJobResult &result, const TPpStatisticOutcome &) {
                                    if (m_stage != Stage::Command)
                                        return;
                                    if (!result.Succeeded)
                                        failed(result, Tr("PP statistic read error"));
                                    else
                                        printTable(*model);
                                });
    m_progress.Phase(Tr("Reading the PP statistics..."));
    m_session.Jobs()->Start(std::move(job));
}

namespace {

// A region or slot the file does not know: never written.
constexpr std::uint8_t UnknownStatus = 0xFF;

// The cell of a file row as a whole number: a JSON number or a text of
// digits; nullopt for anything else.
std::optional<int> WholeNumber(const QVariant &cell)
{
    bool ok = false;
    if (cell.typeId() == QMetaType::QString) {
        // Text is trimmed and must be a whole decimal number: " 12 " gives 12, "1.5" or "abc"
        // gives nullopt.
        const int value = cell.toString().trimmed().toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    }
    // A non-text cell must be a number with no fraction part: 3.0 gives 3, 3.5 or an invalid
    // variant gives nullopt.
    const double number = cell.toDouble(&ok);
    if (!ok || !cell.isValid() || number != double(int(number)))
        return std::nullopt;
    return int(number);
}

bool IsEmptyCell(const QVariant &cell)
{
    // Only an invalid, null or zero-length cell counts as empty. A cell holding spaces is not
    // empty and goes through the value checks.
    return !cell.isValid() || cell.isNull()
        || (cell.typeId() == QMetaType::QString && cell.toString().isEmpty());
}

// A region or time slot cell: a code (JSON), or the name the table shows,
// translated or not; a read error ("Error: ...") or nothing is unknown. False
// for anything else.
bool RfpChoice(const QVariant &cell, int count, const char *(*name)(std::uint8_t),
               std::optional<std::uint8_t> *choice)
{
    *choice = std::nullopt;
    // An empty cell is accepted with no choice, so that field is left unknown.
    if (IsEmptyCell(cell))
        return true;
    if (cell.typeId() == QMetaType::QString) {
        const QString text = cell.toString();
        // Each code from 0 to count - 1 is tried against its name in both the current language and
        // English. A table saved under another language therefore still reads back.
        for (int code = 0; code < count; ++code) {
            const char *english = name(std::uint8_t(code));
            if (text == Tr(english) || text == QLatin1String(english)) {
                *choice = std::uint8_t(code);
                return true;
            }
        }
        // A text starting with "Error" is accepted as unknown. Any other unmatched text rejects
        // the row.
        return text.startsWith(QLatin1String("Error")) || text.startsWith(Tr("Error"));
    }
    const std::optional<int> code = WholeNumber(cell);
    // A numeric cell must be a code from 0 to count - 1. With count 5, the number 5 or -1 is
    // refused.
    if (!code || *code < 0 || *code >= count)
        return false;
    *choice = std::uint8_t(*code);
    return true;
}

QStringList Headers(const QAbstractItemModel &model)
{
    // The shown, translated headers, as the text and CSV listings print them. JsonKeys gives the
    // untranslated keys for the same columns.
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers << model.headerData(column, Qt::Horizontal).toString();
    return headers;
}

// The cards the listing prints: positions without a card have nothing to
// show or write.
class TPresentCards : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // A row is kept only when its first setting column carries a raw value. Positions without
        // a card have none there, so they drop out of the listing.
        return sourceModel()
            ->index(row, TAnalogueSettingsModel::FirstSettingColumn, parent)
            .data(Qt::UserRole)
            .isValid();
    }
};

} // namespace

bool TCliRunner::prepareTableWrite()
{
    const bool rfps = m_options.Cmd == TCliOptions::Command::Rfps;
    TRfpInfoModel rfpModel;
    TAnalogueSettingsModel analogueModel;
    // Both models are built, but only the one for this command gives the headers and keys. The
    // analogue table uses group names for its keys, matching what printTable writes for it.
    const QAbstractItemModel &model = rfps ? static_cast<QAbstractItemModel &>(rfpModel) : analogueModel;
    TTableFile file(Headers(model), JsonKeys(model, rfps ? nullptr : &TAnalogueSettingsModel::GroupName));
    // Every refusal finishes the run with BadInput, naming the file, and returns false. The caller
    // then does not connect.
    const auto refuse = [&](const QString &error) {
        finish(ExitCode::BadInput, Tr("%1: %2").arg(m_options.WriteFile, error));
        return false;
    };
    if (!file.Read(m_options.WriteFile))
        return refuse(file.Error());
    // A file that reads but holds no rows is refused rather than written as an empty change.
    if (file.Rows().empty())
        return refuse(Tr("The table has no rows."));
    const auto where
        = [](std::size_t row, const QString &header) { return Tr("row %1, %2").arg(row + 1).arg(header); };
    if (rfps) {
        m_rfpsToWrite = std::make_unique<TRfpInfo>();
        for (std::size_t index = 0; index < file.Rows().size(); ++index) {
            const TTableFile::Row &row = file.Rows()[index];
            const std::optional<int> rfp = WholeNumber(row[TRfpInfoModel::RfpColumn]);
            // The RFP number must lie from 0 to RfpNumbering::MaxRfp. Region and time slot are
            // checked against 5 and 3 codes.
            if (!rfp || *rfp < 0 || *rfp > RfpNumbering::MaxRfp)
                return refuse(Tr("%1: not an RFP number.").arg(where(index, Tr("RFP"))));
            std::optional<std::uint8_t> band;
            std::optional<std::uint8_t> slot;
            if (!RfpChoice(row[TRfpInfoModel::RegionColumn], 5, &TRfpInfoDetails::FreqBandName, &band))
                return refuse(Tr("%1: not a region.").arg(where(index, Tr("Region"))));
            if (!RfpChoice(row[TRfpInfoModel::TimeSlotColumn], 3, &TRfpInfoDetails::TimeSlotName, &slot))
                return refuse(Tr("%1: not a time slot.").arg(where(index, Tr("Time slot in air"))));
            // What the file does not know is never written.
            TRfpInfoDetails details;
            details.RfpNumber = std::uint16_t(*rfp);
            details.FreqBand = band.value_or(0);
            // A known value goes out marked valid. An unknown one keeps the value 0 with
            // UnknownStatus, so Written and Skipped in the outcome can tell them apart.
            details.FreqBandStatus = band ? TRfpInfoDetails::StatusValid : UnknownStatus;
            details.TimeSlot = slot.value_or(0);
            details.TimeSlotStatus = slot ? TRfpInfoDetails::StatusValid : UnknownStatus;
            m_rfpsToWrite->Add(details);
        }
        return true;
    }
    for (std::size_t index = 0; index < file.Rows().size(); ++index) {
        const TTableFile::Row &row = file.Rows()[index];
        TAnalogueRow values;
        const std::optional<int> shelf = WholeNumber(row[TAnalogueSettingsModel::ShelfColumn]);
        const std::optional<int> card = WholeNumber(row[TAnalogueSettingsModel::CardColumn]);
        // Shelf and card must each lie from 1 to the TAnalogueSettings limits. The row is refused
        // whole otherwise, before any of its values are looked at.
        if (!shelf || !card || *shelf < 1 || *shelf > TAnalogueSettings::Shelves || *card < 1
            || *card > TAnalogueSettings::Cards)
            return refuse(Tr("row %1: not a shelf and card from 1 to 8.").arg(index + 1));
        values.Shelf = *shelf;
        values.Card = *card;
        // A throwaway card used only to test each value. SetValue throws ERequestError for a value
        // the column cannot hold, so a bad file fails here, before connecting.
        TAnalogueSettings::Card probe;
        for (int column = TAnalogueSettingsModel::FirstSettingColumn;
             column < TAnalogueSettingsModel::ColumnCount; ++column) {
            const QVariant &cell = row[std::size_t(column)];
            if (IsEmptyCell(cell))
                continue;
            std::optional<int> value;
            if (cell.typeId() == QMetaType::QString) {
                // A code the grid shows as "Error" keeps what the server holds.
                if (cell.toString() == Tr("Error") || cell.toString() == QLatin1String("Error"))
                    continue;
                // Text goes through the model's own parser for that column. Numbers must be whole.
                value = TAnalogueSettingsModel::ParseValueText(column, cell.toString());
            } else {
                value = WholeNumber(cell);
            }
            const QString header = model.headerData(column, Qt::Horizontal).toString();
            if (!value)
                return refuse(Tr("%1: not a value: %2").arg(where(index, header), cell.toString()));
            try {
                TAnalogueSettingsModel::SetValue(probe, column, *value);
            } catch (const ERequestError &) {
                return refuse(Tr("%1: %2 does not fit.").arg(where(index, header)).arg(*value));
            }
            // Only the columns the file fills are kept, as column and value pairs. Rows are not
            // merged, so a later row for the same shelf and card overrides earlier values when
            // applied.
            values.Values.emplace_back(column, *value);
        }
        m_analogueRows.push_back(std::move(values));
    }
    return true;
}

void TCliRunner::startRfpWrite()
{
    m_stage = Stage::Command;
    auto job = std::make_unique<TRfpWriteConfig>();
    job->setConfirmTimeout(m_options.TimeoutMs);
    job->CopyListFrom(*m_rfpsToWrite);
    OnJobProgress<TRfpWriteConfig>(&m_session, this, [this](const TRfpWriteProgress &progress) {
        if (m_stage == Stage::Command)
            m_progress.Progress(Tr("RFPs"), progress.Done, progress.Count);
    });
    OnJobFinished<TRfpWriteConfig>(
        &m_session, this, [this](const TJobResult &result, const TRfpWriteOutcome &outcome) {
            if (m_stage != Stage::Command)
                return;
            // A failed job that still refused some RFPs gets its counts printed below. Only a
            // failure with no refusals ends at once, as a timeout or refusal.
            if (!result.Succeeded && outcome.Refused.empty()) {
                finish(FailureCode(result), Tr("RFP Write Config Error: %1").arg(result.Reason));
                return;
            }
            QJsonArray refused;
            for (const std::uint16_t rfp : outcome.Refused)
                refused.append(int(rfp));
            // The counts are printed even when some RFPs were refused, so the caller sees what was
            // written before the failure.
            printResult(QJsonObject {{"written", outcome.Written},
                                     {"skipped", outcome.Skipped},
                                     {"refused", refused}},
                        Tr("%1 RFPs written, %2 left out (region and time slot unknown), %3 refused.")
                            .arg(outcome.Written)
                            .arg(outcome.Skipped)
                            .arg(outcome.Refused.size()));
            if (outcome.Refused.empty()) {
                finish(ExitCode::Success);
                return;
            }
            // Each refusal message goes to standard error before the one-line failure that ends
            // the run with RequestRefused.
            for (const QString &refusal : outcome.Refusals)
                failLine(refusal);
            finish(ExitCode::RequestRefused,
                   Tr("RFP Write Config Error: the server refused %1 RFPs.").arg(outcome.Refused.size()));
        });
    m_progress.Phase(Tr("Writing the RFP configuration..."));
    m_session.Jobs()->Start(std::move(job));
}

void TCliRunner::startAnalogueRead()
{
    m_stage = Stage::Command;
    auto job = std::make_unique<TAnalogueConfig>();
    job->setConfirmTimeout(m_options.TimeoutMs);
    OnJobProgress<TAnalogueConfig>(&m_session, this, [this](const TAnalogueProgress &progress) {
        if (m_stage == Stage::Command)
            m_progress.Progress(m_analogueWriting ? Tr("Analogue (write)") : Tr("Analogue"),
                                TAnalogueSettingsModel::RowOf(progress.Shelf, progress.Card) + 1,
                                TAnalogueSettingsModel::RowCount);
    });
    // One receiver for the read and, with --write, the write after it.
    OnJobFinished<TAnalogueConfig>(
        &m_session, this, [this](const TJobResult &result, const TAnalogueOutcome &outcome) {
            if (m_stage != Stage::Command)
                return;
            if (!result.Succeeded) {
                finish(FailureCode(result), Tr("Analogue Config Error: %1").arg(result.Reason));
                return;
            }
            // Set by startAnalogueWrite before its job starts, so this finish belongs to the
            // write. Rows at positions without a card turn a successful write into RequestRefused.
            if (m_analogueWriting) {
                printResult(QJsonObject {{"cards", outcome.Cards}, {"written", true}},
                            Tr("Analogue settings written to %1 cards.").arg(outcome.Cards));
                if (m_analogueWithoutCard.isEmpty())
                    finish(ExitCode::Success);
                else
                    finish(ExitCode::RequestRefused,
                           Tr("No IWU card at %1; those rows were not written.")
                               .arg(m_analogueWithoutCard.join(QStringLiteral(", "))));
                return;
            }
            // With --write, the read only supplies the server's current settings. Its finish
            // starts the write instead of printing.
            if (!m_options.WriteFile.isEmpty()) {
                startAnalogueWrite(outcome.Settings);
                return;
            }
            TAnalogueSettingsModel model;
            model.SetSettings(outcome.Settings);
            TPresentCards cards;
            cards.setSourceModel(&model);
            // Only present cards are printed. The proxy hides printTable's model type, so the
            // group function is passed explicitly.
            printTable(cards, &TAnalogueSettingsModel::GroupName);
        });
    m_progress.Phase(Tr("Reading the analogue settings..."));
    m_session.Jobs()->Start(std::move(job));
}

// The file's values over what was read, so the fields the file does not
// show (the carried byte, the frequency band) go back as the server holds
// them.
void TCliRunner::startAnalogueWrite(const TAnalogueSettings &read)
{
    // Starts from a copy of everything read, so cards and fields the file leaves out go back
    // unchanged.
    TAnalogueSettings settings = read;
    for (const TAnalogueRow &row : m_analogueRows) {
        TAnalogueSettings::Card &card = settings.at(row.Shelf, row.Card);
        if (!card.IsPresent()) {
            // Nothing to write there: the job writes present cards only.
            if (!row.Values.empty())
                m_analogueWithoutCard << Tr("shelf %1 card %2").arg(row.Shelf).arg(row.Card);
            continue;
        }
        // Values were checked against a probe card when the file was read, so they are set here
        // without the try and catch.
        for (const auto &[column, value] : row.Values)
            TAnalogueSettingsModel::SetValue(card, column, value);
    }
    auto job = std::make_unique<TAnalogueConfig>();
    job->setConfirmTimeout(m_options.TimeoutMs);
    job->SetSettings(settings);
    // Set before the job starts so the finish receiver from startAnalogueRead reports this job as
    // the write. No second receiver is registered.
    m_analogueWriting = true;
    m_progress.Phase(Tr("Writing the analogue settings..."));
    m_session.Jobs()->Start(std::move(job));
}
