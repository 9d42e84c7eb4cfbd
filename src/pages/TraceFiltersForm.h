#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TPageHost;

// "Trace Filters": narrows the server's trace to one handset, local number
// or base station. The answers are shown by the Trace page.
class TTraceFiltersForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MaxPpid = 4098;
    static constexpr int MaxRfpNo = 511;

    explicit TTraceFiltersForm(TPageHost &host, QWidget *parent = nullptr);

    // Sends the filter of the fields; an excluded field is not sent.
    void SetTraceFilter();
    void ClearAllFilters();

private:
    void UpdateExcludeLabels();

    TPageHost &m_host;
    QComboBox *cbTraceFilterMessageLevel = nullptr;
    QSpinBox *seTraceFilterPpid = nullptr;
    QLabel *lblPpidExcluded = nullptr;
    QLineEdit *edtTraceFilterLocalNumber = nullptr;
    QSpinBox *seTraceFilterRfpNo = nullptr;
    QLabel *lblRfpNoExcluded = nullptr;
};
