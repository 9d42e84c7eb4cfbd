#pragma once

#include <QDialog>

class QSpinBox;

// "Select PP Range": the first and last PPID of the users a report
// includes. The two stay in order: raising the first above the last raises
// the last, lowering the last below the first lowers the first.
class TSelectPpRangeForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MinPpid = 1;
    static constexpr int MaxPpid = 4095;

    explicit TSelectPpRangeForm(QWidget *parent = nullptr);

    // First 1, last the system's PP count (within the range).
    void Preset(int ppCount);
    int FirstPpid() const;
    int LastPpid() const;
    QSpinBox *FirstEdit() const { return seFirstPpid; }
    QSpinBox *LastEdit() const { return seLastPpid; }

private:
    QSpinBox *seFirstPpid = nullptr;
    QSpinBox *seLastPpid = nullptr;
};
