/*
 * Shows the handovers from or to one RFP in a separate top-level window with a read-only table.
 * ShowHandovers retitles the window, loads the list into its model and brings the window forward.
 * Escape closes the window.
 */
#include "pages/RfpHandoverForm.h"

#include "foundation/Translation.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

TRfpHandoverForm::TRfpHandoverForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("RfpHandoverForm"));
    setWindowTitle(Tr("RFP Handover"));
    esgHandover = new QTableView(this);
    esgHandover->setObjectName(QStringLiteral("esgHandover"));
    esgHandover->setModel(&m_model);
    esgHandover->setEditTriggers(QAbstractItemView::NoEditTriggers);
    esgHandover->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(esgHandover);
    resize(480, 140);
}

void TRfpHandoverForm::ShowHandovers(std::uint16_t rfp, Direction direction, const THandoverList &handovers)
{
    const QString caption = direction == Direction::From ? Tr("Handover from RFP %d to ...")
                                                         : Tr("Handover to RFP %d from ...");
    // The "%d" in the translated caption is replaced literally, so RFP 7 gives "Handover from RFP
    // 7 to ...".
    setWindowTitle(QString(caption).replace(QLatin1String("%d"), QString::number(rfp)));
    m_model.SetHandovers(handovers);
    show();
    raise();
}

void TRfpHandoverForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Keys other than Escape keep the default handling.
    QWidget::keyPressEvent(event);
}
