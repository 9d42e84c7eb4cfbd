/*
 * An IPv4 address line edit: a regular-expression validator limits typing to dotted decimal parts
 * of 0 to 255, and IpAddressConversion turns the text into a 32-bit value and back. A text that
 * conversion rejects, including a partly typed one, reads as address 0.
 */
#include "widgets/IpAddressEdit.h"

#include "events/IpAddressConversion.h"

#include <QRegularExpressionValidator>

TIpAddressEdit::TIpAddressEdit(const char *objectName, QWidget *parent) : QLineEdit(parent)
{
    setObjectName(objectName);
    const QString part = QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])");
    // Up to three "part." groups and an optional last part, so partial texts such as "192.168."
    // still match while typing; only the conversion decides whether the address is whole.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(%1\\.){0,3}%1?$").arg(part)), this));
    setPlaceholderText(QStringLiteral("0.0.0.0"));
}

std::uint32_t TIpAddressEdit::Address() const
{
    try {
        return IpAddressConversion::StrToIpAddress(text().toStdString());
    } catch (...) {
        // Any text the conversion throws on, partial or not, gives 0, the same value as 0.0.0.0.
        return 0;
    }
}

void TIpAddressEdit::SetAddress(std::uint32_t address)
{
    setText(QString::fromStdString(IpAddressConversion::IpAddressToStr(address)));
}

bool TIpAddressEdit::IsValid() const
{
    // Checked first because an empty field counts as valid though it is not a whole address.
    if (text().isEmpty())
        return true;
    try {
        IpAddressConversion::StrToIpAddress(text().toStdString());
        return true;
    } catch (...) {
        return false;
    }
}

QString TIpAddressEdit::DottedText() const
{
    return QString::fromStdString(IpAddressConversion::IpAddressToStr(Address()));
}

QString TIpAddressEdit::TextOrEmpty() const
{
    return Address() == 0 ? QString() : DottedText();
}
