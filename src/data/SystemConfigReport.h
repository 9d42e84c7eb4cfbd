#pragma once

#include "foundation/BuildInfo.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>

struct TSystemConfigSnapshot;

// The configuration report: the snapshot of a system configuration read as
// fixed-layout text lines, saved in Latin-1 with CR LF line ends. Support
// staff read it by eye, so headings, labels, widths and failure texts never
// change; a section whose read failed shows its failure text.
class TSystemConfigReport
{
public:
    // The snapshot must outlive the report. The locale formats the server's
    // date and time and the decimal separator of temperatures.
    TSystemConfigReport(const TSystemConfigSnapshot &snapshot, const TBuildInfo &build,
                        const QLocale &locale = QLocale());
    TSystemConfigReport(TSystemConfigSnapshot &&, const TBuildInfo &, const QLocale & = QLocale()) = delete;

    QStringList Lines() const;
    // Every line ended by CR LF, characters outside Latin-1 as '?'.
    QByteArray Content() const;
    // Writes through a temporary file renamed into place; false with the
    // reason when the file could not be written.
    bool Save(const QString &fileName, QString *errorText = nullptr) const;

    // "23.5 °C" for 23500 thousandths (the degree sign is Latin-1 0xB0).
    static QString TemperatureText(std::int32_t thousandths, const QLocale &locale);
    // The shelf number centred in a field of underscores.
    static QString CentredShelf(int shelf);

private:
    void header(QStringList &lines) const;
    void company(QStringList &lines) const;
    void email(QStringList &lines) const;
    void systemInformation(QStringList &lines) const;
    void hardware(QStringList &lines) const;
    void prefix(QStringList &lines) const;
    void rfpInfo(QStringList &lines) const;
    void rfpStatistics(QStringList &lines) const;
    void systemStatistics(QStringList &lines) const;
    void abnormalReleases(QStringList &lines) const;
    void activeCalls(QStringList &lines) const;
    void abSettings(QStringList &lines) const;
    void systemGain(QStringList &lines) const;
    void cardGains(QStringList &lines) const;
    void users(QStringList &lines) const;

    const TSystemConfigSnapshot &m_snapshot;
    const TBuildInfo m_build;
    const QLocale m_locale;
};
