#pragma once

#include "foundation/BuildInfo.h"

#include <QDialog>

#include <vector>

class QLabel;

// Help / About: the logo above rows of label and value from the build's
// stamps. The box is as wide as its widest row.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char *LogoResource = ":/halvo/logo.png";

    explicit TAboutBox(const TBuildInfo &info, QWidget *parent = nullptr);

    // Shows the box for this build modally over parent and destroys it.
    static void Execute(QWidget *parent);

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    const QLabel *RowLabel(int row) const { return m_rows.at(static_cast<std::size_t>(row)).label; }
    const QLabel *RowValue(int row) const { return m_rows.at(static_cast<std::size_t>(row)).value; }
    const QLabel *Logo() const { return m_logo; }

private:
    struct Row
    {
        QLabel *label;
        QLabel *value;
    };
    QLabel *AddRow(const QString &label, const QString &value);

    QLabel *m_logo = nullptr;
    std::vector<Row> m_rows;
};
