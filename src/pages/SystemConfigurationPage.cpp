#include "pages/SystemConfigurationPage.h"

#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

TSystemConfigurationPage::TSystemConfigurationPage(TPageHost &host, QWidget *parent)
    : TPage(host, QStringLiteral("tsSystemConfiguration"), parent)
{
    lblSystemConfiguration_CurrentTime = new QLabel(this);
    lblSystemConfiguration_CurrentTime->setObjectName("lblSystemConfiguration_CurrentTime");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblSystemConfiguration_CurrentTime);
    layout->addStretch();

    host.EventHandlers().On<TDateAndTimeReadCfm>(this, [this](const TDateAndTimeReadCfm &time) {
        lblSystemConfiguration_CurrentTime->setText(
            Tr("Current Time: %s").replace("%s", QLocale().toString(time.DateTime, QLocale::ShortFormat)));
    });
}

QString TSystemConfigurationPage::Caption() const
{
    return Tr("System Configuration");
}

void TSystemConfigurationPage::Reset()
{
    lblSystemConfiguration_CurrentTime->clear();
}
