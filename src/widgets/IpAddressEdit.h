#pragma once

#include <QLineEdit>

#include <cstdint>

// An IPv4 address field: four decimal parts of 0 to 255. An empty field is
// the address 0.0.0.0.
class TIpAddressEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TIpAddressEdit(const char *objectName, QWidget *parent = nullptr);

    // The first part in the top byte; 0 unless the text is a whole address.
    std::uint32_t Address() const;
    void SetAddress(std::uint32_t address);
    // A whole address, or an empty field.
    bool IsValid() const;
    // Always four parts: "0.0.0.0" for an empty field.
    QString DottedText() const;
    // The dotted text, or empty for 0.0.0.0.
    QString TextOrEmpty() const;
};
