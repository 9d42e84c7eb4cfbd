/*
 * Edits the outgoing line prefix in a dialog. Read clears the field, marks it waiting and sends a
 * read request; Write marks it waiting and sends the field's text. The answers come back through
 * the handlers registered here on the host's event handlers: a read confirmation fills the field,
 * and a write confirmation marks the field as error or normal. Both handlers do nothing while the
 * dialog is hidden.
 */
#include "pages/OutgoingLinePrefixForm.h"

#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

TOutgoingLinePrefixForm::TOutgoingLinePrefixForm(TPageHost &host, QWidget *parent)
    : TSettingsForm(host, "OutgoingLinePrefixForm", Tr("Outgoing Line Prefix"), parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *group = new QGroupBox(Tr(" Prefix "), this);
    auto *groupColumn = new QVBoxLayout(group);
    edtPrefix = new QLineEdit(group);
    edtPrefix->setObjectName("edtPrefix");
    edtPrefix->setMaxLength(4);
    groupColumn->addWidget(edtPrefix);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(NewButtonRow(false));

    host.EventHandlers().On<TOutgoingLinePrefixReadCfm>(this, [this](const TOutgoingLinePrefixReadCfm &read) {
        // A confirmation that arrives while the dialog is hidden leaves the field as it is.
        if (!isVisible())
            return;
        SetFieldState(edtPrefix, FieldState::Normal);
        edtPrefix->setText(read.Prefix.toQString());
    });
    host.EventHandlers().On<TOutgoingLinePrefixWriteCfm>(
        this, [this](const TOutgoingLinePrefixWriteCfm &write) {
            if (isVisible())
                SetFieldState(edtPrefix, write.Failed ? FieldState::Error : FieldState::Normal);
        });
}

void TOutgoingLinePrefixForm::Read()
{
    edtPrefix->clear();
    SetFieldState(edtPrefix, FieldState::Waiting);
    Send([this] { return SystemOptions().OutgoingLinePrefixReadReq(); });
}

void TOutgoingLinePrefixForm::Write()
{
    SetFieldState(edtPrefix, FieldState::Waiting);
    Send([this] {
        // The text goes out as Latin-1 bytes, and Qt's conversion turns any character outside
        // Latin-1 into '?'.
        return SystemOptions().OutgoingLinePrefixWriteReq(edtPrefix->text().toLatin1().toStdString());
    });
}
