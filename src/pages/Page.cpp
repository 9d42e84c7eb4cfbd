/*
 * Keeps the host that the page reaches through Host(), and sets the widget's object name.
 */
#include "pages/Page.h"

TPage::TPage(TPageHost &host, const QString &objectName, QWidget *parent) : QWidget(parent), m_host(host)
{
    setObjectName(objectName);
}
