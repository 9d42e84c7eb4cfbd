/*
 * A dialog with two spin boxes for a PPID range, both limited to MinPpid..MaxPpid. Each box's
 * valueChanged handler pushes the other along so that first never exceeds last. The box that was
 * nudged then finds the pair in order and changes nothing, so the two handlers do not loop.
 */
#include "widgets/SelectPpRangeForm.h"

#include "foundation/Translation.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

TSelectPpRangeForm::TSelectPpRangeForm(QWidget *parent) : QDialog(parent)
{
    setObjectName("SelectPpRangeForm");
    setWindowTitle(Tr("Select PP Range"));
    seFirstPpid = new QSpinBox(this);
    seFirstPpid->setObjectName("seFirstPpid");
    seLastPpid = new QSpinBox(this);
    seLastPpid->setObjectName("seLastPpid");
    for (QSpinBox *edit : {seFirstPpid, seLastPpid})
        edit->setRange(MinPpid, MaxPpid);
    connect(seFirstPpid, &QSpinBox::valueChanged, this, [this](int first) {
        if (first > seLastPpid->value())
            seLastPpid->setValue(first);
    });
    connect(seLastPpid, &QSpinBox::valueChanged, this, [this](int last) {
        if (last < seFirstPpid->value())
            seFirstPpid->setValue(last);
    });
    auto *fields = new QFormLayout;
    fields->addRow(Tr("First PPID"), seFirstPpid);
    fields->addRow(Tr("Last PPID"), seLastPpid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    // Both boxes start at MinPpid.
    Preset(MinPpid);
}

void TSelectPpRangeForm::Preset(int ppCount)
{
    // First is set before last, so last, which is at least MinPpid, never drags first along. For
    // example, a ppCount of 0 gives 1..1 and a ppCount of 5000 gives 1..4095.
    seFirstPpid->setValue(MinPpid);
    seLastPpid->setValue(std::clamp(ppCount, MinPpid, MaxPpid));
}

int TSelectPpRangeForm::FirstPpid() const
{
    return seFirstPpid->value();
}

int TSelectPpRangeForm::LastPpid() const
{
    return seLastPpid->value();
}
