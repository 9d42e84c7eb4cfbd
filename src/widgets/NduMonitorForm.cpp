/*
 * A self-deleting window listing NDUs from the link in a monitor table with Follow and Clear
 * controls. LogNdu may be called from any thread. It copies the bytes and takes the time stamp
 * there, then moves to the window's thread. There the secret bytes are masked before the model
 * stores the row. The model flushes in batches, and each flush scrolls to the end while Follow is
 * checked. Column widths are fitted on show and the last two columns are re-shared on every
 * resize.
 */
#include "NduMonitorForm.h"

#include "events/EventMessagesGateway.h"
#include "foundation/Timing.h"
#include "foundation/Translation.h"
#include "widgets/MonitorView.h"
#include "widgets/NduMonitorModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

namespace {
constexpr int InitialWidth = 700;
constexpr int InitialHeight = 400;
} // namespace

TNduMonitorForm::TNduMonitorForm(QWidget *parent)
    : QWidget(parent, Qt::Window),
      FModel(new TNduMonitorModel(this)),
      FSecretRanges(&TEventMessagesGateway::SecretRanges)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Tr("NDU Monitor"));
    resize(InitialWidth, InitialHeight);

    chkFollow = new QCheckBox(Tr("Follow"), this);
    chkFollow->setObjectName("chkFollow");
    chkFollow->setChecked(true);
    bbtnClear = new QPushButton(Tr("Clear"), this);
    bbtnClear->setObjectName("bbtnClear");
    auto *controls = new QHBoxLayout;
    controls->addWidget(chkFollow);
    controls->addStretch();
    controls->addWidget(bbtnClear);

    FList = MonitorView::Create(FModel, this);
    FList->setObjectName("lvNduMonitor");

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(FList, 1);

    connect(bbtnClear, &QPushButton::clicked, FModel, &TNduMonitorModel::Clear);
    connect(FModel, &TNduMonitorModel::Flushed, this, [this] {
        if (chkFollow->isChecked())
            FList->scrollToBottom();
    });
}

void TNduMonitorForm::LogNdu(const QString &label, std::span<const std::uint8_t> ndu)
{
    // Copied at once because the caller's span need not outlive a queued call.
    QByteArray copy(reinterpret_cast<const char *>(ndu.data()), qsizetype(ndu.size()));
    // Taken on the caller's thread, so a queued NDU keeps the time it was logged, not when it is
    // shown.
    const QString time = QString::fromStdString(Timing::TimeStampText(true));
    if (QThread::currentThread() == thread())
        LogNduHere(label, std::move(copy), time);
    else
        QMetaObject::invokeMethod(
            this, [this, label, copy, time] { LogNduHere(label, copy, time); }, Qt::QueuedConnection);
}

void TNduMonitorForm::LogNduHere(const QString &label, QByteArray ndu, const QString &time)
{
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t *>(ndu.constData()),
                                              std::size_t(ndu.size()));
    // Only the masked bytes reach the model, so secrets are never stored in a row.
    FModel->AddNdu(label, TLineSecretMasker::MaskNdu(bytes, FSecretRanges), time);
}

void TNduMonitorForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first two columns are fitted before sharing, as ShareLastTwoColumns subtracts their
    // widths from the viewport.
    MonitorView::FitColumn(FList, TNduMonitorModel::DevColumn, {QStringLiteral("TX"), QStringLiteral("RX")});
    MonitorView::FitColumn(FList, TNduMonitorModel::TimeColumn,
                           {MonitorView::WidestTimeStamp(FList->fontMetrics())});
    MonitorView::ShareLastTwoColumns(FList);
}

void TNduMonitorForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the last two columns follow the new width; the fitted ones keep theirs.
    MonitorView::ShareLastTwoColumns(FList);
}
