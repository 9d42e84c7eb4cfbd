/*
 * Keeps each dialog's size and place and each file dialog's starting folder in the settings file,
 * by watching Show and Hide events for the whole application. eventFilter sends file dialogs to
 * openFolder when shown and notes their folder in m_lastLeft when hidden. Other top-level dialogs
 * that pass IsRemembered go to restoreGeometry when shown and saveGeometry when hidden. Each read
 * or write opens the settings file by name at that moment, and writes are saved at once. A dynamic
 * property on the dialog marks the first showing, so later showings skip work already done.
 */
#include "widgets/DialogMemory.h"

#include "settings/RememberedFolders.h"
#include "settings/SettingsFile.h"
#include "widgets/WindowGeometry.h"

#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScreen>

#include <utility>

namespace {

// Keys inside a dialog's section: saveGeometry writes all four and restoreGeometry reads them
// back.
constexpr const char *WidthKey = "Width";
constexpr const char *HeightKey = "Height";
constexpr const char *LeftKey = "Left";
constexpr const char *TopKey = "Top";
// Set once a dialog's saved geometry was applied, so showing it again keeps
// where the user has put it since.
constexpr const char *RestoredProperty = "halvoGeometryRestored";

// For example, a dialog named "EditConnectionForm" gets the section "Dialog EditConnectionForm",
// so dialogs with the same object name share one entry.
QString SectionOf(const QDialog &dialog)
{
    return QString::fromLatin1(TDialogMemory::SectionPrefix) + dialog.objectName();
}

} // namespace

TDialogMemory::TDialogMemory(QString settingsFileName, QObject *parent)
    : QObject(parent), m_settingsFileName(std::move(settingsFileName))
{
}

// Collects every "*.ext" pattern from all name filters, lowercased and without repeats, in the
// order first seen. For example, "Data (*.CSV *.txt)" then "Text (*.txt)" gives "csv,txt". The
// order of the filters changes the key, so "txt,csv" is a different kind.
QString TDialogMemory::KindOf(const QFileDialog &dialog)
{
    if (dialog.fileMode() == QFileDialog::Directory)
        return QStringLiteral("folders");
    QStringList extensions;
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    for (const QString &filter : dialog.nameFilters()) {
        for (auto match = pattern.globalMatch(filter); match.hasNext();) {
            const QString extension = match.next().captured(1).toLower();
            if (!extensions.contains(extension))
                extensions << extension;
        }
    }
    return extensions.isEmpty() ? QStringLiteral("files") : extensions.join(QLatin1Char(','));
}

bool TDialogMemory::IsRemembered(const QDialog &dialog)
{
    // The standard Qt dialogs are left alone. File dialogs get their folder handled in openFolder
    // instead.
    if (dialog.objectName().isEmpty() || qobject_cast<const QMessageBox *>(&dialog)
        || qobject_cast<const QFileDialog *>(&dialog) || qobject_cast<const QProgressDialog *>(&dialog)
        || qobject_cast<const QInputDialog *>(&dialog))
        return false;
    if (dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return false;
    // Equal minimum and maximum means a fixed size, as setFixedSize gives (the password form uses
    // it), so the size is never remembered.
    return dialog.minimumSize() != dialog.maximumSize();
}

bool TDialogMemory::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The filter never consumes an event: every path ends in the base eventFilter, so the watched
    // object still receives it.
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    // Checked before the QDialog branch because a QFileDialog is also a QDialog.
    if (auto *files = qobject_cast<QFileDialog *>(watched)) {
        if (type == QEvent::Show)
            openFolder(*files);
        else
            m_lastLeft = files->directory().absolutePath();
    } else if (auto *dialog = qobject_cast<QDialog *>(watched);
               dialog && dialog->isWindow() && IsRemembered(*dialog)) {
        if (type == QEvent::Show)
            restoreGeometry(*dialog);
        else
            saveGeometry(*dialog);
    }
    return QObject::eventFilter(watched, event);
}

void TDialogMemory::restoreGeometry(QDialog &dialog)
{
    // The saved place is applied only at the first showing. After that, hiding and showing again
    // keeps where the user has put it since.
    if (dialog.property(RestoredProperty).toBool())
        return;
    // The mark is set before the section lookup, so a dialog with no saved section is not looked
    // up again at each showing.
    dialog.setProperty(RestoredProperty, true);
    const TSettingsFile settings(m_settingsFileName);
    const QString section = SectionOf(dialog);
    if (!settings.SectionExists(section))
        return;
    // Kept so the whole restore, size included, can be undone if the result is off the desktop.
    const QRect before = dialog.geometry();
    // A missing key falls back to the dialog's current value, so a partial section changes only
    // what it holds.
    dialog.resize(settings.ReadInteger(section, WidthKey, dialog.width()),
                  settings.ReadInteger(section, HeightKey, dialog.height()));
    dialog.move(settings.ReadInteger(section, LeftKey, dialog.x()),
                settings.ReadInteger(section, TopKey, dialog.y()));
    // A place on a screen that is gone (or smaller now) is not restored.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // WindowGeometry::IsOffDesktop compares the frame against the virtual geometry of the primary
    // screen, which spans all screens.
    if (screen && WindowGeometry::IsOffDesktop(dialog.frameGeometry(), screen->virtualGeometry()))
        dialog.setGeometry(before);
}

void TDialogMemory::saveGeometry(const QDialog &dialog) const
{
    TSettingsFile settings(m_settingsFileName);
    const QString section = SectionOf(dialog);
    settings.WriteInteger(section, WidthKey, dialog.width());
    settings.WriteInteger(section, HeightKey, dialog.height());
    settings.WriteInteger(section, LeftKey, dialog.x());
    settings.WriteInteger(section, TopKey, dialog.y());
    settings.Save();
}

void TDialogMemory::openFolder(QFileDialog &dialog)
{
    // The connection is made once per dialog object. A reused dialog shown again would otherwise
    // remember its folder once for every showing.
    if (!dialog.property(RestoredProperty).toBool()) {
        dialog.setProperty(RestoredProperty, true);
        connect(&dialog, &QFileDialog::filesSelected, this, [this, &dialog] { rememberFolder(dialog); });
    }
    // A caller that named a folder (or a file in one) keeps it. One that
    // did not gets the working folder or, later on, the one the previous
    // file dialog was left in, whatever its kind.
    const QString offered = dialog.directory().absolutePath();
    // The caller chose nothing if the offered folder is the working folder or the folder the
    // previous file dialog was left in. Any other folder is kept. For example, if the previous
    // dialog was left in /data and this one offers /data, the remembered folder for this kind
    // replaces it.
    if (offered != QDir::current().absolutePath() && offered != m_lastLeft)
        return;
    const QString folder = RememberedFolders::Folder(TSettingsFile(m_settingsFileName), KindOf(dialog));
    // With nothing remembered for this kind, the dialog keeps what it offered.
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
}

void TDialogMemory::rememberFolder(const QFileDialog &dialog) const
{
    // Only the first chosen path is passed on, as the folder for this dialog's kind, so several
    // files picked at once count as one.
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return;
    TSettingsFile settings(m_settingsFileName);
    RememberedFolders::Remember(settings, KindOf(dialog), chosen.first());
    settings.Save();
}
