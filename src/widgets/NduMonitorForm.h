#pragma once

#include "link/LineSecretMasker.h"

#include <QWidget>

#include <cstdint>
#include <span>

class QCheckBox;
class QPushButton;
class QTableView;
class TNduMonitorModel;

// Diagnostic window showing every NDU the link sent or received, decoded
// into header, data and length. Secret bytes (passwords) are masked before
// the NDU is stored. Destroys itself when closed.
class TNduMonitorForm : public QWidget
{
    Q_OBJECT

public:
    explicit TNduMonitorForm(QWidget *parent = nullptr);

    // label is "TX" for sent and "RX" for received NDUs. Any thread.
    void LogNdu(const QString &label, std::span<const std::uint8_t> ndu);

    TNduMonitorModel *model() const { return FModel; }
    QTableView *list() const { return FList; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void LogNduHere(const QString &label, QByteArray ndu, const QString &time);

    TNduMonitorModel *FModel = nullptr;
    QTableView *FList = nullptr;
    QCheckBox *chkFollow = nullptr;
    QPushButton *bbtnClear = nullptr;
    TNduSecretRanges FSecretRanges;
};
