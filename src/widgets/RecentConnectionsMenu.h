#pragma once

#include <QMenu>
#include <QStringList>

// "Recent connections": one entry per connection used last, most recent
// first; choosing one asks for it to be connected.
class TRecentConnectionsMenu : public QMenu
{
    Q_OBJECT

public:
    explicit TRecentConnectionsMenu(QWidget *parent = nullptr);

    // Names the store no longer holds are the caller's to leave out.
    void SetNames(const QStringList &names);
    QStringList Names() const { return m_names; }

signals:
    void connectionChosen(const QString &name);

private:
    QStringList m_names;
};
