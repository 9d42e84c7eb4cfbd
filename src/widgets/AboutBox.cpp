/*
 * Builds the About dialog: the logo, a two-column grid of caption and value labels filled from a
 * TBuildInfo, and an OK button that accepts. AddRow only creates and records each pair; the
 * constructor places them afterwards, so grid row i holds m_rows[i].
 */
#include "AboutBox.h"

#include "foundation/Translation.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr auto HomePageColor = "blue";

} // namespace

TAboutBox::TAboutBox(const TBuildInfo &info, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(Tr("About"));

    auto *layout = new QVBoxLayout(this);
    // The box takes the size its contents ask for, so it grows with the
    // widest row.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_logo = new QLabel(this);
    m_logo->setPixmap(QPixmap(LogoResource));
    m_logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_logo);

    auto *rows = new QGridLayout;
    rows->setHorizontalSpacing(12);
    layout->addLayout(rows);

    QFont bold = font();
    bold.setBold(true);
    // AddRow returns the value label so one row can be styled on its own.
    AddRow(Tr("Product Name"), info.ProductName)->setFont(bold);
    AddRow(Tr("Product Version"), info.ProductVersion);
    AddRow(Tr("File Version"), info.FileVersion);
    AddRow(Tr("Part Number"), info.PartNumber);
    AddRow(Tr("Build Time"), info.BuildTime);
    QLabel *homePage = AddRow(Tr("Home Page"), QString());
    const QString url = info.HomePage.toHtmlEscaped();
    // AddRow made the label plain text; switching to rich text here, afterwards, lets the escaped
    // address render as a link.
    homePage->setTextFormat(Qt::RichText);
    homePage->setText(QStringLiteral("<a href=\"%1\" style=\"color:%2\">%1</a>").arg(url, HomePageColor));
    homePage->setOpenExternalLinks(true);
    homePage->setTextInteractionFlags(Qt::TextBrowserInteraction);

    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        rows->addWidget(m_rows[i].label, static_cast<int>(i), 0);
        rows->addWidget(m_rows[i].value, static_cast<int>(i), 1);
    }

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(Tr("OK"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QLabel *TAboutBox::AddRow(const QString &label, const QString &value)
{
    auto *valueLabel = new QLabel(value, this);
    // Plain text keeps any markup in a stamp from being interpreted.
    valueLabel->setTextFormat(Qt::PlainText);
    auto *labelLabel = new QLabel(label, this);
    labelLabel->setTextFormat(Qt::PlainText);
    m_rows.push_back({labelLabel, valueLabel});
    return valueLabel;
}

void TAboutBox::Execute(QWidget *parent)
{
    // QDialog centres itself on its parent when shown.
    TAboutBox box(TBuildInfo::Current(), parent);
    // exec blocks until the box closes; the box lives on the stack and is destroyed when Execute
    // returns.
    box.exec();
}
