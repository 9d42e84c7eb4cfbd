#pragma once

#include "data/HandoverModel.h"

#include <QWidget>

#include <cstdint>

class QTableView;

// "RFP Handover": one RFP's handovers to or from each other RFP, a column per
// RFP with the completed and cancelled counts. Not modal; ESC closes it.
class TRfpHandoverForm : public QWidget
{
    Q_OBJECT

public:
    enum class Direction { From, To };

    explicit TRfpHandoverForm(QWidget *parent = nullptr);

    // Shows the list and names the RFP and direction in the caption.
    void ShowHandovers(std::uint16_t rfp, Direction direction, const THandoverList &handovers);

    THandoverModel &Model() { return m_model; }
    QTableView *Grid() const { return esgHandover; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    THandoverModel m_model;
    QTableView *esgHandover = nullptr;
};
