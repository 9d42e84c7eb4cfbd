#pragma once

#include <QWidget>

class QLabel;

// A borderless note shown while the user-interface thread is busy with a
// lengthy step.
class TWaitForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ExtraWidth = 30;
    static inline const QColor BackColor {0, 128, 192};

    explicit TWaitForm(QWidget *owner = nullptr);

    // Shows the text and paints it at once.
    void SetMessage(const QString &text);
    QString Message() const;

private:
    QLabel *lblMsg;
};
