/*
 * The base of the settings dialogs, each non-modal and optionally kept on top. It builds a
 * Read/Write button row wired to the virtual Read and Write, colours fields by a state kept as a
 * dynamic property, and passes requests and errors to the host. Subclasses call NewButtonRow while
 * building their layout.
 */
#include "pages/SettingsForm.h"

#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/ServerSession.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

// Name of the dynamic property that holds a field's FieldState as an int; for a field never set,
// FieldStateOf converts the missing value to 0.
const char *const StateProperty = "halvoFieldState";

} // namespace

TSettingsForm::TSettingsForm(TPageHost &host, const char *objectName, const QString &caption, QWidget *parent,
                             bool stayOnTop)
    : QDialog(parent), m_host(host)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(false);
    if (stayOnTop)
        setWindowFlag(Qt::WindowStaysOnTopHint);
}

void TSettingsForm::SetFieldState(QWidget *field, FieldState state)
{
    field->setProperty(StateProperty, int(state));
    // The palette starts from the parent's, so Normal reverts the field to its parent's colours.
    // Waiting gives a grey base and Error a red one; a field without a parent starts from a
    // default palette.
    QPalette palette = field->parentWidget() ? field->parentWidget()->palette() : QPalette();
    switch (state) {
    case FieldState::Waiting:
        palette.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
        break;
    case FieldState::Error:
        palette.setColor(QPalette::Base, QColor(0xFF, 0, 0));
        break;
    case FieldState::Normal:
        break;
    }
    field->setPalette(palette);
}

TSettingsForm::FieldState TSettingsForm::FieldStateOf(const QWidget *field)
{
    return FieldState(field->property(StateProperty).toInt());
}

const TSystemOptionsEventGateway &TSettingsForm::SystemOptions() const
{
    return m_host.Session().Gateway().family<TSystemOptionsEventGateway>();
}

QHBoxLayout *TSettingsForm::NewButtonRow(bool withClose)
{
    auto *row = new QHBoxLayout;
    // The read button is kept in m_read; the write and close buttons are not kept.
    m_read = new QPushButton(Tr("Read"), this);
    m_read->setObjectName("bbtnRead");
    auto *write = new QPushButton(Tr("Write"), this);
    write->setObjectName("bbtnWrite");
    // The lambdas call the virtual Read and Write, so each subclass's overrides run.
    connect(m_read, &QPushButton::clicked, this, [this] { Read(); });
    connect(write, &QPushButton::clicked, this, [this] { Write(); });
    row->addWidget(m_read);
    row->addWidget(write);
    row->addStretch();
    if (withClose) {
        auto *close = new QPushButton(Tr("Close"), this);
        close->setObjectName("bbtnClose");
        connect(close, &QPushButton::clicked, this, &QDialog::close);
        row->addWidget(close);
    }
    return row;
}

void TSettingsForm::sendNdu(TEventNduPtr request)
{
    m_host.SendNdu(std::move(request));
}

void TSettingsForm::showBuildError(const std::exception &error)
{
    // The exception text is decoded with the local 8-bit encoding.
    m_host.ShowError(QString::fromLocal8Bit(error.what()));
}
