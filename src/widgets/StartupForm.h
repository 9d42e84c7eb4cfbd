#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// Shown at start: names the connection about to be used and, for a few
// seconds, offers to change the communications configuration first.
class TStartupForm : public QDialog
{
    Q_OBJECT

public:
    enum Result : std::uint8_t { ClosedByUser = 0, ChangeConfiguration = 1, Continue = 2 };

    static constexpr int TickMs = 25;
    static constexpr int ProgressSteps = 150;
    // Esc is ignored this long after creation, so a key still held from
    // starting the program does not skip the window.
    static constexpr int EscGuardMs = 300;
    static constexpr int InfoGap = 10;
    static constexpr int LineGap = 6;

    explicit TStartupForm(QWidget *parent = nullptr);

    void SetInfo(const QString &device, const QString &name);
    Result StartupResult() const { return m_result; }
    // Tests shorten the wait.
    void SetTickInterval(int ms);
    void SetEscGuard(int ms) { m_escGuardMs = ms; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int code) override;

private:
    void Tick();
    void Finish(Result result);

    Result m_result = ClosedByUser;
    int m_escGuardMs = EscGuardMs;
    QElapsedTimer m_created;
    QTimer *m_timer;
    QLabel *imgLogo;
    QPushButton *btnChangeCommunicationsConfiguration;
    QProgressBar *ProgressBar;
    QLabel *lblName;
    QLabel *lblDevice;
};
