#include "CliRunner.h"
#include "UserListing.h"
#include "data/GridCsv.h"
#include "data/PpStatisticModel.h"
#include "data/RfpInfoModel.h"
#include "data/RfpStatisticModel.h"
#include "data/SystemStatisticModel.h"
#include "foundation/Translation.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "jobs/PpStatistic.h"
#include "jobs/RfpConfig.h"
#include "jobs/RfpStatisticReader.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cstdio>

// The tables of rfps and stats: each job bounds its waits itself, so the
// run's own timer stays off; the grid's model gives the columns and texts.

namespace {

// One object per row: the column headers as keys, the raw values. A header
// under a group header ("Completed" under "Handover (from)") is keyed
// "Group: Header", so no two columns share a key.
QJsonArray JsonRows(const QAbstractItemModel &model, QString (*groupOf)(int))
{
    QJsonArray rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QJsonObject object;
        for (int column = 0; column < model.columnCount(); ++column) {
            const QString group = groupOf ? groupOf(column) : QString();
            const QString header = model.headerData(column, Qt::Horizontal).toString();
            object.insert(group.isEmpty() ? header : group + QStringLiteral(": ") + header,
                          QJsonValue::fromVariant(model.index(row, column).data(Qt::UserRole)));
        }
        rows.append(object);
    }
    return rows;
}

// A job that ended without a confirm timed out; one that ended on an answer
// it could not use (an RFP not in the list) was refused.
ExitCode FailureCode(const TJobResult &result)
{
    return result.Reason == QLatin1String("no confirm in time") ? ExitCode::Timeout
                                                                : ExitCode::RequestRefused;
}

// The system counters by name; the "now", "max" and "total" of each kind of
// call or request, and the abnormal releases of the voice calls.
QJsonObject SystemJson(const TSystemStatisticCfm &statistic)
{
    using Cfm = TSystemStatisticCfm;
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
    m_progress.Finish();
    QByteArray output;
    if (m_options.Json)
        output = QJsonDocument(SystemJson(statistic)).toJson(QJsonDocument::Compact) + '\n';
    else if (m_options.Csv)
        output = GridCsv::FromModel(model, false).toUtf8();
    else
        output = SystemText(model).toLocal8Bit();
    std::fwrite(output.constData(), 1, std::size_t(output.size()), stdout);
    std::fflush(stdout);
    finish(ExitCode::Success);
}

void TCliRunner::printTable(const QAbstractItemModel &model)
{
    QString (*groupOf)(int) = nullptr;
    if (qobject_cast<const TRfpStatisticModel *>(&model))
        groupOf = &TRfpStatisticModel::GroupHeader;
    else if (qobject_cast<const TPpStatisticModel *>(&model))
        groupOf = &TPpStatisticModel::GroupHeader;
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
    job->setConfirmTimeout(m_options.TimeoutMs);
    OnJobProgress<TRfpConfig>(&m_session, this, [this](const TRfpConfigProgress &progress) {
        if (m_stage == Stage::Command)
            m_progress.Progress(Tr("RFPs"), progress.Done, progress.Count);
    });
    OnJobFinished<TRfpConfig>(
        &m_session, this, [this](const TJobResult &result, const TRfpConfigOutcome &outcome) {
            if (m_stage != Stage::Command)
                return;
            if (!result.Succeeded) {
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
    const auto first = std::uint16_t(m_options.RangeFirst);
    const auto last = std::uint16_t(m_options.RangeLast);
    const int total = m_options.RangeLast - m_options.RangeFirst + 1;
    const auto failed = [this](const TJobResult &result, const QString &what) {
        finish(FailureCode(result), Tr("%1: %2").arg(what, result.Reason));
    };
    if (m_options.StatisticKind == TCliOptions::Statistic::Rfp) {
        m_rfpStatistics = std::make_unique<TRfpStatisticData>();
        auto job = std::make_unique<TRfpStatisticReader>(m_options.OnlyConnected, *m_rfpStatistics);
        job->SetFirst(first);
        job->SetLast(last);
        job->setConfirmTimeout(m_options.TimeoutMs);
        auto model = std::make_shared<TRfpStatisticModel>();
        OnJobProgress<TRfpStatisticReader>(
            &m_session, this, [=, this](const TRfpStatisticProgress &progress) {
                if (m_stage != Stage::Command)
                    return;
                model->AppendEntry(progress.Rfp, progress.Entry);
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
    auto job = std::make_unique<TPpStatistic>(*m_ppStatistics, last, first);
    job->setConfirmTimeout(m_options.TimeoutMs);
    auto model = std::make_shared<TPpStatisticModel>();
    OnJobProgress<TPpStatistic>(&m_session, this, [=, this](const TPpStatisticProgress &progress) {
        if (m_stage != Stage::Command)
            return;
        model->AppendEntry(progress.Ppid, progress.Entry);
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
