/*
 * Builds the trace filter dialog and turns its fields into requests sent through the host's
 * session. The constructor creates the level choice and the PPID, local number and RFP number
 * fields. Each spin box has an "Exclude" label that UpdateExcludeLabels shows while the box holds
 * its excluded value: 0 for the PPID, -1 for the RFP number. SetTraceFilter sets one mask bit per
 * field that is not excluded and sends one filter request, while ClearAllFilters sends the clear
 * request. The confirmations are handled by the Trace page.
 */
#include "pages/TraceFiltersForm.h"

#include "events/TraceEventGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/ServerSession.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TTraceFiltersForm::TTraceFiltersForm(TPageHost &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName("TraceFiltersForm");
    setWindowTitle(Tr("Trace Filters"));

    cbTraceFilterMessageLevel = new QComboBox(this);
    cbTraceFilterMessageLevel->setObjectName("cbTraceFilterMessageLevel");
    // The item index is the level that is sent. SetTraceFilter casts currentIndex to the level
    // byte, so "Disabled" is 0 and "Level 4" is 4.
    cbTraceFilterMessageLevel->addItems(
        {Tr("Disabled"), Tr("Level 1"), Tr("Level 2"), Tr("Level 3"), Tr("Level 4")});

    seTraceFilterPpid = new QSpinBox(this);
    seTraceFilterPpid->setObjectName("seTraceFilterPpid");
    // 0 is the excluded value: SetTraceFilter sets the PPID bit only for values above 0.
    seTraceFilterPpid->setRange(0, MaxPpid);
    lblPpidExcluded = new QLabel(Tr("Exclude"), this);
    lblPpidExcluded->setObjectName("lblPpidExcluded");

    edtTraceFilterLocalNumber = new QLineEdit(this);
    edtTraceFilterLocalNumber->setObjectName("edtTraceFilterLocalNumber");
    // The limit comes from the gateway's field length, so typed text cannot exceed what the
    // request carries.
    edtTraceFilterLocalNumber->setMaxLength(int(TTraceEventGateway::LocalNumberLength));
    edtTraceFilterLocalNumber->setPlaceholderText(Tr("Excluded if empty"));

    seTraceFilterRfpNo = new QSpinBox(this);
    seTraceFilterRfpNo->setObjectName("seTraceFilterRfpNo");
    // The range starts at -1 so that -1 can mean excluded while 0 stays a real RFP number. The
    // next line makes the box start excluded.
    seTraceFilterRfpNo->setRange(-1, MaxRfpNo);
    seTraceFilterRfpNo->setValue(-1);
    lblRfpNoExcluded = new QLabel(Tr("Exclude"), this);
    lblRfpNoExcluded->setObjectName("lblRfpNoExcluded");

    // Both spin boxes refresh the labels on every change, so a label is visible exactly when its
    // field will be left out.
    connect(seTraceFilterPpid, &QSpinBox::valueChanged, this, &TTraceFiltersForm::UpdateExcludeLabels);
    connect(seTraceFilterRfpNo, &QSpinBox::valueChanged, this, &TTraceFiltersForm::UpdateExcludeLabels);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(Tr("Message level"), this), 0, 0);
    grid->addWidget(cbTraceFilterMessageLevel, 0, 1);
    grid->addWidget(new QLabel(Tr("PPID"), this), 1, 0);
    grid->addWidget(seTraceFilterPpid, 1, 1);
    grid->addWidget(lblPpidExcluded, 1, 2);
    grid->addWidget(new QLabel(Tr("Local number (DN)"), this), 2, 0);
    grid->addWidget(edtTraceFilterLocalNumber, 2, 1, 1, 2);
    grid->addWidget(new QLabel(Tr("RFP number"), this), 3, 0);
    grid->addWidget(seTraceFilterRfpNo, 3, 1);
    grid->addWidget(lblRfpNoExcluded, 3, 2);

    auto *setFilter = new QPushButton(Tr("Set Trace Filter"), this);
    setFilter->setObjectName("btnSetTraceFilter");
    connect(setFilter, &QPushButton::clicked, this, &TTraceFiltersForm::SetTraceFilter);
    auto *clearAll = new QPushButton(Tr("Clear All Filters"), this);
    clearAll->setObjectName("btnClearAllFilters");
    connect(clearAll, &QPushButton::clicked, this, &TTraceFiltersForm::ClearAllFilters);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(setFilter);
    buttons->addWidget(clearAll);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(Tr("Note: All values are decimal."), this));
    layout->addLayout(buttons);
    // Run once so the labels match the starting values. PPID 0 and RFP -1 both start with
    // "Exclude" shown.
    UpdateExcludeLabels();
}

void TTraceFiltersForm::UpdateExcludeLabels()
{
    lblPpidExcluded->setVisible(seTraceFilterPpid->value() == 0);
    lblRfpNoExcluded->setVisible(seTraceFilterRfpNo->value() < 0);
}

void TTraceFiltersForm::SetTraceFilter()
{
    // Writing the trimmed text back shows the user what is sent. A field holding only spaces
    // becomes empty and is therefore excluded.
    edtTraceFilterLocalNumber->setText(edtTraceFilterLocalNumber->text().trimmed());
    TTraceEventGateway::TTraceFilter filter;
    // The level is always sent and has no mask bit.
    filter.Level = std::uint8_t(cbTraceFilterMessageLevel->currentIndex());
    if (seTraceFilterPpid->value() > 0) {
        filter.Mask |= TTraceEventGateway::Bit(TTraceEventGateway::PpidBit);
        filter.Ppid = std::uint16_t(seTraceFilterPpid->value());
    }
    const QString localNumber = edtTraceFilterLocalNumber->text();
    if (!localNumber.isEmpty()) {
        filter.Mask |= TTraceEventGateway::Bit(TTraceEventGateway::LocalNumberBit);
        // One byte a character keeps the field within its 24.
        filter.LocalNumber = localNumber.toLatin1().toStdString();
    }
    // Example: PPID 12, an empty number and RFP 3 give a mask with the PPID and RFP number bits,
    // and Ppid 12 and RfpNumber 3.
    if (seTraceFilterRfpNo->value() >= 0) {
        filter.Mask |= TTraceEventGateway::Bit(TTraceEventGateway::RfpNumberBit);
        filter.RfpNumber = std::uint16_t(seTraceFilterRfpNo->value());
    }
    m_host.SendNdu(m_host.Session().Gateway().family<TTraceEventGateway>().TraceFilterReq(filter));
}

void TTraceFiltersForm::ClearAllFilters()
{
    m_host.SendNdu(m_host.Session().Gateway().family<TTraceEventGateway>().ClearAllFiltersReq());
}
