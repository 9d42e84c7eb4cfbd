#pragma once

#include "pages/Page.h"

class QLabel;

// The System Configuration page: what the server reports about itself,
// starting with its current time.
class TSystemConfigurationPage : public TPage
{
    Q_OBJECT

public:
    explicit TSystemConfigurationPage(TPageHost &host, QWidget *parent = nullptr);

    QString Caption() const override;
    void Reset() override;

private:
    QLabel *lblSystemConfiguration_CurrentTime = nullptr;
};
