#pragma once

#include "link/EventNdu.h"

#include <QDialog>

class QHBoxLayout;
class QPushButton;
class TPageHost;
class TSystemOptionsEventGateway;

// A dialog of the Settings menu: non-modal, reading one group of the
// server's settings and writing it back. Its answers reach it through the
// host's event handlers, also while it is hidden unless it says otherwise.
class TSettingsForm : public QDialog
{
    Q_OBJECT

public:
    // Colour states of a field: a request outstanding, normal, refused.
    enum class FieldState { Waiting, Normal, Error };

    TSettingsForm(TPageHost &host, const char *objectName, const QString &caption, QWidget *parent,
                  bool stayOnTop = true);

    virtual void Read() = 0;
    virtual void Write() = 0;

    static void SetFieldState(QWidget *field, FieldState state);
    static FieldState FieldStateOf(const QWidget *field);

protected:
    TPageHost &Host() const { return m_host; }
    const TSystemOptionsEventGateway &SystemOptions() const;
    // Builds and sends; a request that cannot be built is shown as an error
    // and false returned.
    template<class Build> bool Send(Build build)
    {
        try {
            sendNdu(build());
            return true;
        } catch (const std::exception &error) {
            showBuildError(error);
            return false;
        }
    }
    // "Read" and "Write" (bbtnRead, bbtnWrite), and "Close" when asked.
    QHBoxLayout *NewButtonRow(bool withClose);
    QPushButton *ReadButton() const { return m_read; }

private:
    void sendNdu(TEventNduPtr request);
    void showBuildError(const std::exception &error);

    TPageHost &m_host;
    QPushButton *m_read = nullptr;
};
