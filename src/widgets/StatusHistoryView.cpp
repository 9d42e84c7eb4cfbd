/*
 * Mirrors a TStatusHistory in a read-only text box. The constructor fills it through rebuild, each
 * added entry appends one line, and the history's cleared signal triggers a rebuild from its
 * entries. The history is held by reference and must outlive the view. Copy takes its text from
 * the history, not from the box.
 */
#include "widgets/StatusHistoryView.h"

#include "foundation/StatusHistory.h"
#include "foundation/Translation.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TStatusHistoryView::TStatusHistoryView(TStatusHistory &history, QWidget *parent)
    : QWidget(parent), m_history(history)
{
    setObjectName("StatusHistoryView");
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName("memStatusHistory");
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view keeps no more lines than the history.
    m_text->setMaximumBlockCount(history.Capacity());
    auto *copy = new QPushButton(Tr("Copy"), this);
    copy->setObjectName("bbtnCopyHistory");
    connect(copy, &QPushButton::clicked, this, &TStatusHistoryView::CopyAll);
    auto *clear = new QPushButton(Tr("Clear"), this);
    clear->setObjectName("bbtnClearHistory");
    // Clear acts on the history only; the view empties when the history signals cleared.
    connect(clear, &QPushButton::clicked, &history, &TStatusHistory::Clear);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(clear);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_text);
    layout->addLayout(buttons);

    // The int argument of added is not used; each entry is appended as TStatusHistory::Line
    // formats it.
    connect(&history, &TStatusHistory::added, this, [this](const TStatusHistory::Entry &entry, int) {
        m_text->appendPlainText(TStatusHistory::Line(entry));
    });
    connect(&history, &TStatusHistory::cleared, this, &TStatusHistoryView::rebuild);
    // Shows the entries already in the history when the view is created.
    rebuild();
}

void TStatusHistoryView::rebuild()
{
    m_text->clear();
    for (const TStatusHistory::Entry &entry : m_history.Entries())
        m_text->appendPlainText(TStatusHistory::Line(entry));
}

QString TStatusHistoryView::Text() const
{
    return m_text->toPlainText();
}

void TStatusHistoryView::CopyAll() const
{
    QApplication::clipboard()->setText(m_history.Text());
}
