/*
 * A menu of recent connection names that SetNames rebuilds whole each time; each entry emits
 * connectionChosen with its own name.
 */
#include "widgets/RecentConnectionsMenu.h"

#include "foundation/Translation.h"

TRecentConnectionsMenu::TRecentConnectionsMenu(QWidget *parent) : QMenu(Tr("Recent connections"), parent)
{
    setObjectName("mnuRecentConnections");
    // Starts with no entries, which also leaves the menu disabled.
    SetNames({});
}

void TRecentConnectionsMenu::SetNames(const QStringList &names)
{
    m_names = names;
    clear();
    for (int position = 0; position < names.size(); ++position) {
        // Captured by value, so the emitted name does not depend on the list the menu was built
        // from.
        const QString name = names[position];
        // The number is the keyboard accelerator; an ampersand in a name is
        // shown as it is.
        QAction *action = addAction(QStringLiteral("&%1 %2")
                                        .arg(position + 1)
                                        .arg(QString(name).replace(QLatin1Char('&'), QLatin1String("&&"))));
        action->setObjectName(QStringLiteral("actRecent%1").arg(position + 1));
        connect(action, &QAction::triggered, this, [this, name] { emit connectionChosen(name); });
    }
    setEnabled(!names.isEmpty());
}
