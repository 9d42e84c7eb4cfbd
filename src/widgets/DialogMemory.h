#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QDialog;
class QFileDialog;

// Remembers, in the settings file, where the user left things: each
// resizable dialog's size and position (restored when it opens, saved when it
// closes; section "Dialog <object name>") and, per kind of file, the folder
// the last file dialog was accepted in (the next one for that kind opens
// there unless its caller chose a folder). Watches the whole application, so
// no dialog needs code of its own.
class TDialogMemory : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *SectionPrefix = "Dialog ";

    explicit TDialogMemory(QString settingsFileName, QObject *parent = nullptr);

    // The kind of file a dialog is for: its filters' patterns ("csv",
    // "udb,txt"), "folders" for a folder choice, "files" without a filter.
    static QString KindOf(const QFileDialog &dialog);
    // Dialogs whose place is their own business: message boxes, the wait
    // box, fixed-size ones, and those without an object name.
    static bool IsRemembered(const QDialog &dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restoreGeometry(QDialog &dialog);
    void saveGeometry(const QDialog &dialog) const;
    void openFolder(QFileDialog &dialog);
    void rememberFolder(const QFileDialog &dialog) const;

    const QString m_settingsFileName;
    // Where the last file dialog was left: Qt opens the next one there.
    QString m_lastLeft;
};
