#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// A borderless note shown while the user-interface thread is busy with a
// lengthy step.
class TWaitForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ExtraWidth = 30;
    static constexpr int PlainHeight = 60;
    // Room for the Cancel button below the text.
    static constexpr int CancelHeight = 40;
    static inline const QColor BackColor {0, 128, 192};

    explicit TWaitForm(QWidget *owner = nullptr);

    // Shows the text and paints it at once.
    void SetMessage(const QString &text);
    QString Message() const;
    // A Cancel button for a step that can be stopped (a connect in
    // progress); it reports cancelled.
    void SetCancellable(bool cancellable);
    bool IsCancellable() const;

signals:
    void cancelled();

private:
    void Arrange();

    QLabel *lblMsg;
    QPushButton *btnCancel;
};
