/*
 * Turns a snapshot of the system's configuration into a fixed-layout English text report. Lines
 * calls the section writers in a set order. Each writer appends a dashed title and then either its
 * data or a note, depending on which reads the snapshot's Has flags mark as done. The helpers in
 * the anonymous namespace do the layout: Format pads each argument printf-style, Columns repeats
 * one template per shelf or entry, and the small Text functions map codes to words. Content joins
 * the lines as Latin-1 with CRLF endings, and Save writes them atomically.
 */
#include "data/SystemConfigReport.h"

#include "data/RfpInfoDetails.h"
#include "data/SystemConfigSnapshot.h"
#include "foundation/FileSaving.h"

#include <QChar>

#include <array>
#include <exception>
#include <initializer_list>
#include <span>

namespace {

using Snapshot = TSystemConfigSnapshot;

// printf-style layout of the report's templates: "%d" and "%s" take the
// next argument (numbers already as text), "%-N" left-justifies to at
// least N characters and never cuts.
QString Format(const char *pattern, std::initializer_list<QString> arguments)
{
    // Walks the pattern once, copying plain characters and replacing each %-sequence with the next
    // argument. Example: Format("%-5d|", {"42"}) gives "42   |", while "%5d" without the minus
    // gives "   42".
    QString line;
    auto argument = arguments.begin();
    for (const char *p = pattern; *p; ++p) {
        if (*p != '%') {
            line += QLatin1Char(*p);
            continue;
        }
        ++p;
        const bool left = *p == '-';
        if (left)
            ++p;
        // The width is the decimal digits after the optional minus. With no digits it is 0, so the
        // value goes in unpadded.
        int width = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            width = width * 10 + (*p - '0');
        // Only d and s follow in the templates.
        const QString value = argument != arguments.end() ? *argument++ : QString();
        // A missing argument becomes an empty string, padded to the width. The conversion letter
        // is never copied: the loop's ++p steps over it. leftJustified and rightJustified pad but
        // do not truncate, so a value longer than the width widens its column.
        line += left ? value.leftJustified(width) : value.rightJustified(width);
    }
    return line;
}

// Plain decimal without group separators, so numbers take exactly the width the templates expect.
QString N(qint64 value)
{
    return QString::number(value);
}

template<std::size_t Capacity> QString T(const TBoundedString<Capacity> &text)
{
    return text.toQString();
}

// A template with one placeholder repeated for every value.
template<class Values, class Text>
QString Columns(const QString &label, const char *column, const Values &values, Text text)
{
    // Example: label "Shelf ", column "%-3s " and values giving "A" and "BC" produce "Shelf A   BC
    // ".
    QString line = label;
    for (const auto &value : values)
        line += Format(column, {text(value)});
    return line;
}

QString OnOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

QString SubscriptionText(const Snapshot &s)
{
    // Without the subscription read, the state byte is not looked at.
    if (!s.Has(Snapshot::SubscriptionRead))
        return QStringLiteral("Read error");
    switch (s.SubscriptionState) {
    case 'A':
        return QStringLiteral("Allowed");
    case 'D':
        return QStringLiteral("Disallowed");
    case 'W':
        return QStringLiteral("Allowed - wildcard");
    default:
        return QStringLiteral("Unknown state");
    }
}

// A band or slot as the RFP list shows it: the value, or why it could not
// be read; in English whatever the language, as the rest of the report.
QString SettingText(const Snapshot::TRfpSetting &setting, const char *(*valueName)(std::uint8_t))
{
    // A setting read with a valid status shows its value name. Any other status shows why it could
    // not be read. Both names are taken as Latin-1.
    return QString::fromLatin1(setting.Status == TRfpInfoDetails::StatusValid
                                   ? valueName(setting.Value)
                                   : TRfpInfoDetails::StatusName(setting.Status));
}

QString ReleaseReasonText(std::uint8_t reason)
{
    // Every reason code not listed here shows as Error.
    switch (reason) {
    case 0:
        return QStringLiteral("Normal release");
    case 14:
        return QStringLiteral("Partial release");
    case 15:
        return QStringLiteral("Unknown release");
    case 85:
        return QStringLiteral("No release");
    default:
        return QStringLiteral("Error");
    }
}

QString CharText(char value, std::initializer_list<std::pair<char, const char *>> texts)
{
    // The first matching key wins; a value not in the list gives Error.
    for (const auto &[key, text] : texts) {
        if (value == key)
            return QString::fromLatin1(text);
    }
    return QStringLiteral("Error");
}

QString LineTypeText(char lineType)
{
    return CharText(lineType, {{'A', "Analog"}, {'D', "DECT to DECT"}, {'S', "SIP"}});
}

// Ports 0-3 sit on connector A, 4-7 on B, 8-11 on C, 12-15 on D.
QString ConnectorText(std::uint8_t port)
{
    static constexpr std::array<const char *, 4> Connectors {"A (top)", "B", "C", "D (bottom)"};
    // Integer division picks the connector: port 6 gives index 1, "B". A port above MaxPort gives
    // an empty text instead of an array index.
    return port <= TLinePosition::MaxPort ? QString::fromLatin1(Connectors[port / 4]) : QString();
}

QString ClipTypeText(int clipType)
{
    switch (clipType) {
    case 1:
        return QStringLiteral("Bell core");
    case 2:
        return QStringLiteral("DTMF");
    default:
        return QStringLiteral("Error");
    }
}

QString NlpModeText(int mode)
{
    static constexpr std::array<const char *, 4> Modes {
        "NLP limits the signal, when it is active",
        "Reserved by chip manufacture",
        "NLP sends sign noise when it is active",
        "NLP sends white noise when it is active",
    };
    // Modes outside 0-3 show as Error instead of indexing the array.
    return mode >= 0 && mode < int(Modes.size()) ? QString::fromLatin1(Modes[std::size_t(mode)])
                                                 : QStringLiteral("Error");
}

} // namespace

TSystemConfigReport::TSystemConfigReport(const TSystemConfigSnapshot &snapshot, const TBuildInfo &build,
                                         const QLocale &locale)
    : m_snapshot(snapshot), m_build(build), m_locale(locale)
{
}

QString TSystemConfigReport::TemperatureText(std::int32_t thousandths, const QLocale &locale)
{
    QLocale format = locale;
    format.setNumberOptions(QLocale::OmitGroupSeparator);
    // The value is in thousandths of a degree. Example: 42500 becomes 42.5 and prints "42.5 °C"
    // with the locale's decimal separator. Group separators are off, so 1234567 gives "1234.567".
    // The shortest form drops trailing zeros, so 40000 gives "40".
    return format.toString(double(thousandths) / 1000.0, 'g', QLocale::FloatingPointShortest)
        + QStringLiteral(" ") + QChar(0xB0) + QStringLiteral("C");
}

QString TSystemConfigReport::CentredShelf(int shelf)
{
    // Centres the number in 36 characters of underscores. Example: shelf 3 gets 17 underscores,
    // "3" and then 18. Shelf 12 gets 17 on each side. An odd fill goes to the right.
    constexpr int Width = 36;
    const QString number = N(shelf);
    const int leftFill = (Width - int(number.size())) / 2;
    return QString(leftFill, QLatin1Char('_')) + number
        + QString(std::max(0, Width - leftFill - int(number.size())), QLatin1Char('_'));
}

QStringList TSystemConfigReport::Lines() const
{
    // The sections appear in the file in this order; each writer appends to the same list.
    QStringList lines;
    header(lines);
    company(lines);
    email(lines);
    systemInformation(lines);
    hardware(lines);
    prefix(lines);
    rfpInfo(lines);
    rfpStatistics(lines);
    systemStatistics(lines);
    abnormalReleases(lines);
    activeCalls(lines);
    abSettings(lines);
    systemGain(lines);
    cardGains(lines);
    users(lines);
    return lines;
}

QByteArray TSystemConfigReport::Content() const
{
    QByteArray content;
    // toLatin1 keeps the degree sign as one byte; characters outside Latin-1 become '?'. Every
    // line ends in CR LF, the last one included.
    for (const QString &line : Lines())
        content += line.toLatin1() + "\r\n";
    return content;
}

bool TSystemConfigReport::Save(const QString &fileName, QString *errorText) const
{
    return FileSaving::SaveAtomically(fileName, Content(), errorText);
}

void TSystemConfigReport::header(QStringList &lines) const
{
    const Snapshot &s = m_snapshot;
    // The build details come from the TBuildInfo given at construction, not from the snapshot.
    lines << Format("Product Name:    %s", {m_build.ProductName})
          << Format("Product Version: %s", {m_build.ProductVersion})
          << Format("File Version:    %s", {m_build.FileVersion})
          << Format("Part Number:     %s", {m_build.PartNumber})
          << Format("Build Time:      %s", {m_build.BuildTime}) << QString();
    // The reading time uses a fixed day-month-year layout, while the system time uses the report's
    // locale, as the labels state.
    lines << QStringLiteral("----------------------- System Configuration Data ------------------------")
          << Format("Time of reading: %s (day-month-year hour:minutes:seconds)",
                    {s.StartTime.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"))})
          << Format("System date and time: %s (local date time formatting)",
                    {s.Has(Snapshot::DateTimeRead) ? m_locale.toString(s.SystemDateTime, QLocale::ShortFormat)
                                                   : QStringLiteral("Could not read date and time")})
          << QStringLiteral("--------------------------------------------------------------------------")
          << QString();
}

void TSystemConfigReport::company(QStringList &lines) const
{
    lines << QStringLiteral("------------------------ Company Information -----------------------------");
    // Without the company read, the section is only its title and one error line.
    if (!m_snapshot.Has(Snapshot::CompanyRead)) {
        lines << QStringLiteral("Read error!");
        return;
    }
    // The labels follow the order of Company.Texts. i indexes both, so this array's size must stay
    // CompanyTextCount.
    static constexpr std::array<const char *, CompanyTextCount> Labels {
        "Company Name             : %s", "Address                  : %s", "ZIP                      : %s",
        "City                     : %s", "State                    : %s", "Country                  : %s",
        "Contact person           : %s", "Direct phone number      : %s", "Direct email address     : %s",
        "Company phone number     : %s", "Company fax number       : %s",
    };
    for (std::size_t i = 0; i < Labels.size(); ++i)
        lines << Format(Labels[i], {T(m_snapshot.Company.Texts[i])});
}

void TSystemConfigReport::email(QStringList &lines) const
{
    lines << QStringLiteral("------------------------ Email Configuration -----------------------------");
    if (!m_snapshot.Has(Snapshot::EmailRead)) {
        lines << QStringLiteral("Read error!");
        return;
    }
    const TEmailInfoCfm &e = m_snapshot.Email;
    const auto text = [&](EmailText which) { return T(e.text(which)); };
    // An interval of 0 means automatic sending is off; otherwise it is a number of days.
    lines << (e.Interval == 0 ? QStringLiteral("Automatic e-mail sending : Disabled")
                              : Format("Automatic e-mail sending : Every %d days", {N(e.Interval)}))
          << Format("SMTP Address             : %s", {text(EmailText::SmtpAddress)})
          << Format("SMTP port                : %d", {N(e.SmtpPort)})
          << Format("SMTP user                : %s", {text(EmailText::SmtpUser)})
          << Format("Reply address            : %s", {text(EmailText::ReplyAddress)})
          << Format("Recipient address        : %s", {text(EmailText::RecipientAddress)})
          << Format("1. CC address            : %s", {text(EmailText::Cc1Address)})
          << Format("2. CC address            : %s", {text(EmailText::Cc2Address)})
          << Format("3. CC address            : %s", {text(EmailText::Cc3Address)});
}

void TSystemConfigReport::systemInformation(QStringList &lines) const
{
    const Snapshot &s = m_snapshot;
    lines << QStringLiteral("------------------------ System Information ------------------------------")
          << Format("Subscription: %s", {SubscriptionText(s)}) << QString();
    if (!s.Has(Snapshot::ShelfSoftwareRead)) {
        lines << QStringLiteral("Could not read system information!");
        return;
    }
    // Only the first ShelfCount shelves are shown. std::span::first requires ShelfCount not to
    // exceed the array's size.
    const auto shelves = std::span(s.ShelfSoftware).first(s.ShelfCount);
    int shelf = 0;
    // The lambda ignores the record and counts, numbering the columns 1, 2 and so on by shelf
    // position.
    lines << Columns(QStringLiteral("Shelf number                "), "%-17d ", shelves,
                     [&](const auto &) { return N(++shelf); });
    using Text = TSystemInformationReadCfm::Text;
    const std::pair<const char *, Text> rows[] = {
        {"Flash software part number  ", TSystemInformationReadCfm::PartNumber},
        {"Flash software PCS          ", TSystemInformationReadCfm::Pcs},
        {"System ARI in use           ", TSystemInformationReadCfm::SystemAri},
        {"Native ARI                  ", TSystemInformationReadCfm::NativeAri},
        {"Flash program date & time   ", TSystemInformationReadCfm::ProgramDate},
    };
    // Each row prints one text from every shelf's software record, 17 characters wide plus a
    // space.
    for (const auto &[label, which] : rows)
        lines << Columns(QString::fromLatin1(label), "%-17s ", shelves,
                         [which = which](const TSystemInformationReadCfm &r) { return T(r.Texts[which]); });
}

void TSystemConfigReport::hardware(QStringList &lines) const
{
    const Snapshot &s = m_snapshot;
    lines << QStringLiteral("------------------------ Hardware Configuration --------------------------");
    if (!s.Has(Snapshot::ShelfHardwareRead | Snapshot::ShelfSupplyRead)) {
        lines << QStringLiteral("Read error!");
        return;
    }
    // Hardware and supply are cut to the same ShelfCount, so their 10-character columns line up
    // shelf by shelf.
    const auto hardware = std::span(s.ShelfHardware).first(s.ShelfCount);
    const auto supply = std::span(s.ShelfSupply).first(s.ShelfCount);
    int shelf = 0;
    lines << Columns(QStringLiteral("Shelf number                   "), "%-10d ", hardware,
                     [&](const auto &) { return N(++shelf); })
          << Columns(QStringLiteral("Backplane HW PCS               "), "%-10s ", hardware,
                     [](const TReadHwConfigCfm &r) { return T(r.BackplanePcs); })
          << Columns(QStringLiteral("CPU Card PCS                   "), "%-10s ", hardware,
                     [](const TReadHwConfigCfm &r) { return T(r.CpuPcs); })
          << Columns(QStringLiteral("Temperature                    "), "%-10s ", supply,
                     [this](const TReadInviromentInfoCfm &r) {
                         // The temperature column uses the report's locale for its decimal
                         // separator.
                         return TemperatureText(r.Temperature, m_locale);
                     });
    using Supply = TReadInviromentInfoCfm::Supply;
    const std::pair<const char *, Supply> supplies[] = {
        {"Main power supply              ", TReadInviromentInfoCfm::Main},
        {"Backup of main power supply    ", TReadInviromentInfoCfm::MainBackup},
        {"Extra power supply             ", TReadInviromentInfoCfm::Extra},
        {"Backup of extra power supply   ", TReadInviromentInfoCfm::ExtraBackup},
    };
    // One line per supply, "on" or "off" for each shelf.
    for (const auto &[label, which] : supplies)
        lines << Columns(
            QString::fromLatin1(label), "%-10s ", supply,
            [which = which](const TReadInviromentInfoCfm &r) { return OnOff(r.PowerOn[which]); });
    // Two lines per card slot, labelled from 1, each with that slot's value for every shelf.
    for (std::size_t card = 0; card < TReadHwConfigCfm::CardSlots; ++card) {
        lines << Columns(Format("Card %d - Card type             ", {N(qint64(card) + 1)}), "%-10s ",
                         hardware, [card](const TReadHwConfigCfm &r) { return T(r.Cards[card].Type); })
              << Columns(Format("Card %d - Hardware PCS          ", {N(qint64(card) + 1)}), "%-10s ",
                         hardware,
                         [card](const TReadHwConfigCfm &r) { return T(r.Cards[card].HardwarePcs); });
    }
}

void TSystemConfigReport::prefix(QStringList &lines) const
{
    const Snapshot &s = m_snapshot;
    // An empty prefix reads as not in use. A failed read replaces either text with Error.
    QString value = s.OutgoingLinePrefix.isEmpty() ? QStringLiteral("Not in use") : s.OutgoingLinePrefix;
    if (!s.Has(Snapshot::PrefixRead))
        value = QStringLiteral("Error");
    lines << QStringLiteral("----------------------- Outgoing Line Prefix -----------------------------")
          << Format("Prefix: %s", {value});
}

void TSystemConfigReport::rfpInfo(QStringList &lines) const
{
    const Snapshot &s = m_snapshot;
    lines << QStringLiteral("------------------------ RFP Info ----------------------------------------");
    // The RFP list and the cable delays must both be read and non-empty. Bands and slots are
    // checked line by line below.
    if (!s.Has(Snapshot::RfpListRead | Snapshot::CableDelaysRead) || s.RfpList.empty()
        || s.CableDelays.empty()) {
        lines << QStringLiteral("Read error!");
        return;
    }
    lines << QStringLiteral("RFP Number    Part Number   PCS   Cable Delay   Frequency Band   Time Slot   "
                            "Shelf   Slot       ");
    for (std::size_t i = 0; i < s.RfpList.size(); ++i) {
        const auto &rfp = s.RfpList[i];
        // Each list is in the server's order; a line joins the i-th entry
        // of each only when they name the same RFP (a list cut short
        // names none).
        const bool same = i < s.CableDelays.size() && i < s.FrequencyBands.size() && i < s.TimeSlots.size()
            && s.CableDelays[i].Rfp == rfp.Rfp && s.FrequencyBands[i].Rfp == rfp.Rfp
            && s.TimeSlots[i].Rfp == rfp.Rfp;
        if (!same) {
            lines << QStringLiteral("Application error - RFP numbers differs!");
            continue;
        }
        try {
            // One line per RFP: number, part number, PCS, delay in ticks, band, slot, and the
            // shelf and slot derived from the RFP number.
            lines << Format("%-13d %-13s %-5s %-13s %-16s %-11s %-7d %-7d ",
                            {N(rfp.Rfp), T(rfp.PartNumber), T(rfp.Pcs),
                             N(s.CableDelays[i].Delay) + QStringLiteral(" ticks"),
                             SettingText(s.FrequencyBands[i], &TRfpInfoDetails::FreqBandName),
                             SettingText(s.TimeSlots[i], &TRfpInfoDetails::TimeSlotName),
                             N(TRfpInfoDetails::ShelfOf(rfp.Rfp)), N(TRfpInfoDetails::SlotOf(rfp.Rfp))});
        } catch (const std::exception &) {
            // A std::exception from the name or shelf lookups costs only this RFP's line; the loop
            // goes on with the next one.
            lines << QStringLiteral("Application error - Exception!");
        }
    }
}

void TSystemConfigReport::rfpStatistics(QStringList &lines) const
{
    const Snapshot &s = m_snapshot;
    lines << QStringLiteral("------------------------ RFP Statistics ----------------------------------");
    if (!s.Has(Snapshot::RfpStatisticsRead) || s.RfpStatistics.empty()) {
        lines << QStringLiteral("Read error!");
        return;
    }
    // Eleven lines per record, and the handover table follows only when the record lists
    // handovers. Only a LinkUp of exactly 1 prints True.
    for (const TRfpStatisticRecord &r : s.RfpStatistics) {
        lines << Format("RFP: %d", {N(r.RfpNumber)})
              << Format("  Reset date and time:           %s", {T(r.ResetTime)})
              << Format("  Current date and time:         %s", {T(r.CurrentTime)})
              << Format("  Link up:                       %s",
                        {r.LinkUp == 1 ? QStringLiteral("True") : QStringLiteral("False")})
              << Format("  Number of active calls on RFP: %d", {N(r.ActiveCalls)})
              << Format("  Total number of calls on RFP:  %d", {N(r.TotalCalls)})
              << Format("  Number of times busy on RFP:   %d", {N(r.TimesBusy)})
              << Format("  Sync errors:                   %d", {N(r.SyncErrors)})
              << Format("  Resets:                        %d", {N(r.TimesReset)})
              << Format("  Number of handover completed:  %d", {N(r.HandoversCompletedFrom)})
              << Format("  Number of handover cancelled:  %d", {N(r.HandoversCancelledFrom)});
        if (r.Handovers.empty())
            continue;
        const auto handovers = r.Handovers.entries();
        // The three rows share 5-character columns, so each RFP number sits over its counts.
        // Example: handovers to RFPs 3 and 12 give "    RFP:       3    12   ".
        lines << QStringLiteral("    Handover to RFP")
              << Format("    RFP:       %s",
                        {Columns(QString(), "%-5d", handovers,
                                 [](const THandoverEntry &h) { return N(h.RfpNumber); })})
              << Format("    Completed: %s",
                        {Columns(QString(), "%-5d", handovers,
                                 [](const THandoverEntry &h) { return N(h.Completed); })})
              << Format("    Cancelled: %s",
                        {Columns(QString(), "%-5d", handovers,
                                 [](const THandoverEntry &h) { return N(h.Cancelled); })});
    }
}

void TSystemConfigReport::systemStatistics(QStringList &lines) const
{
    const Snapshot &s = m_snapshot;
    lines << QStringLiteral("------------------------ System Statistics------------------------------");
    // Without the read, this section is its title alone. From here on, the sections print no error
    // line.
    if (!s.Has(Snapshot::SystemStatisticsRead))
        return;
    const TSystemStatisticCfm &r = s.SystemStatistics;
    lines << Format("Reset date and time                    %s", {T(r.ResetTime)})
          << Format("Current date and time                  %s", {T(r.CurrentTime)});
    // Not every counter the server sends has a line.
    static constexpr std::pair<const char *, std::size_t> Counters[] = {
        {"Incoming voice calls now               %d", 0},  {"Max simultaneous incoming voice calls  %d", 1},
        {"Total incoming voice calls             %d", 2},  {"Abnormal released incoming voise calls %d", 3},
        {"Outgoing voice calls now               %d", 4},  {"Max simultaneous outgoing voice calls  %d", 5},
        {"Total outgoing voice calls             %d", 6},  {"Abnormal released outgoing voice calls %d", 7},
        {"Incoming SS calls now                  %d", 8},  {"Max simultaneous incoming SS calls     %d", 9},
        {"Total incoming SS calls                %d", 10}, {"Outgoing SS calls now                  %d", 11},
        {"Max simultaneous outgoing SS calls     %d", 12}, {"Total outgoing SS calls                %d", 13},
        {"Long broadcast calls now               %d", 14}, {"Max simultaneous long broadcast calls  %d", 15},
        {"Total long broadcast calls             %d", 16}, {"Subscription requests now              %d", 17},
        {"Max simultaneous subscription requests %d", 18}, {"Total subscriptions requests           %d", 19},
        {"Subscription terminate requests now    %d", 20}, {"Total subscription terminate requests  %d", 22},
        {"Completed connection handovers         %d", 26}, {"Cancelled connection handovers         %d", 27},
    };
    // Each entry pairs a label with the index of its counter in r.Counters. For example, the total
    // of terminate requests reads index 22.
    for (const auto &[label, counter] : Counters)
        lines << Format(label, {N(r.Counters[counter])});
}

void TSystemConfigReport::abnormalReleases(QStringList &lines) const
{
    const Snapshot &s = m_snapshot;
    lines << QStringLiteral("------------------------ Abnormal Releases ------------------------------");
    if (!s.Has(Snapshot::AbnormalReleasesRead))
        return;
    // An empty list prints one note, and the loop below then adds nothing.
    if (s.AbnormalReleases.empty())
        lines << QStringLiteral("No abnormal releases");
    // Six lines per abnormal release.
    for (const auto &r : s.AbnormalReleases)
        lines << Format(" Time stamp  %s", {T(r.Time)}) << Format(" Local number (DN) %s", {T(r.LocalNumber)})
              << Format(" Name %s", {T(r.Name)}) << Format(" PPID %d", {N(r.Ppid)})
              << Format(" RFP %d", {N(r.Rfp)}) << Format(" Release reason %s", {ReleaseReasonText(r.Reason)});
}

void TSystemConfigReport::activeCalls(QStringList &lines) const
{
    const Snapshot &s = m_snapshot;
    lines << QStringLiteral("------------------------ Active Calls ------------------------------");
    if (!s.Has(Snapshot::ActiveCallsRead))
        return;
    if (s.ActiveCalls.empty())
        lines << QStringLiteral("No active calls");
    // Direction and interface codes outside the listed letters print as Error.
    for (const auto &c : s.ActiveCalls)
        lines << Format(" Established time  %s", {T(c.Established)})
              << Format(" Duration %d", {N(c.Duration)})
              << Format(" Direction %s", {CharText(c.Direction, {{'I', "Incoming"}, {'O', "Outgoing"}})})
              << Format(" Interface %s",
                        {CharText(c.Interface, {{'A', "Analog"}, {'D', "DECT to DECT"}, {'S', "SIP"}})})
              << Format(" Local number (DN)  %s", {T(c.LocalNumber)}) << Format(" Name %s", {T(c.Name)});
}

void TSystemConfigReport::abSettings(QStringList &lines) const
{
    const Snapshot &s = m_snapshot;
    lines << QStringLiteral("------------------------ IWU AB Settings ------------------------------");
    if (!s.Has(Snapshot::AbSettingsRead))
        return;
    // The two header lines are sized to sit over the fixed column widths of the rows below. A
    // change to a row's widths needs the same change here.
    lines << QStringLiteral("              _____________________Ringer_________________________| ")
            + QStringLiteral("____________FSK Clip____________| ")
            + QStringLiteral("__________________DTMF Tx_____________________| ")
            + QStringLiteral("Recall loop | ") + QStringLiteral("Dial tone detect     | ")
            + QStringLiteral("Frequency | ") + QStringLiteral("Number of busy | ")
            + QStringLiteral("_____Gain_______| ") + QStringLiteral("ECAN  | ")
            + QStringLiteral("_____________________NLP________________________| ")
            + QString(58, QLatin1Char('_')) + QStringLiteral("CPT") + QString(108, QLatin1Char('_'));
    lines << QStringLiteral("Shelf  Slot   Max freq | Min freq | Number of periods | Clip type | ")
            + QStringLiteral("Timeout |  Seizure  |   Mark    | ")
            + QStringLiteral("Tone on time | Tone pause time | Level offset | ")
            + QStringLiteral("break time  | ") + QStringLiteral("Time      | Timeout  | ")
            + QStringLiteral("band      | ") + QStringLiteral("tone periods   | ")
            + QStringLiteral("  Tx   |   Rx   | ") + QStringLiteral("state | ")
            + QStringLiteral("State |             Mode                        | ")
            + QStringLiteral(
                 "Busy low freq | Busy high freq | Busy tone on time | Busy tone pause time | Dial low "
                 "freq | Dial high freq | Dial tone on time | Dial tone pause time | Detect tolerance |");
    // One row for every shelf and card position, both 1-based, each read from the snapshot's
    // analogue settings.
    for (int shelf = 1; shelf <= TAnalogueSettings::Shelves; ++shelf) {
        for (int card = 1; card <= TAnalogueSettings::Cards; ++card) {
            const TIwuAbSettings &r = s.Analogue.at(shelf, card).Settings;
            // Gives the plain decimal of one AB setting field.
            const auto v = [&r](TAbField field) { return N(r.Value(field)); };
            using F = TAbField;
            // A row is one Format per column group, joined in the header's order. The echo
            // canceller and the NLP state count as on only for the value 1.
            lines << Format("%-7d%-7d", {N(r.Shelf()), N(r.Card())})
                    + Format("%-5d Hz | %-5d Hz | %-17d | %-9s | ",
                             {v(F::RingerMaxFrequency), v(F::RingerMinFrequency), v(F::RingerPeriods),
                              ClipTypeText(r.Value(F::ClipType))})
                    + Format("%-4d ms | %-4d bits | %-4d bits | ",
                             {v(F::FskClipTimeout), v(F::FskClipSeizure), v(F::FskClipMark)})
                    + Format("%-9d ms | %-11d  ms | %-9d dB | ",
                             {v(F::DtmfTxToneOnTime), v(F::DtmfTxTonePauseTime), v(F::DtmfTxLevelOffset)})
                    + Format("%-8d ms | ", {v(F::RecallLoopBreakTime)})
                    + Format("%-6d ms | %-5d ms | ", {v(F::RingTimeout), v(F::DialToneDetectTimeout)})
                    + Format("%-6d ?? | ", {v(F::FrequencyBand)})
                    + Format("%-14d | ", {v(F::BusyTonePeriods)})
                    + Format("%-3d dB | %-4d dB| ", {v(F::GainTx), v(F::GainRx)})
                    + Format("%-5s | ", {OnOff(r.Value(F::LineEchoCanceller) == 1)})
                    + Format("%-5s | %-39s | ",
                             {OnOff(r.Value(F::NlpState) == 1), NlpModeText(r.Value(F::NlpMode))})
                    + Format("%-10d Hz | %-11d ms | %-14d ms | %-17d Hz | %-10d Hz | %-11d ms | %-14d ms | "
                             "%-17d ms "
                             "| %-13d ms |",
                             {v(F::CptBusyLowFrequency), v(F::CptBusyHighFrequency), v(F::CptBusyToneOnTime),
                              v(F::CptBusyTonePauseTime), v(F::CptDialLowFrequency),
                              v(F::CptDialHighFrequency), v(F::CptDialToneOnTime), v(F::CptDialTonePauseTime),
                              v(F::CptDetectTolerance)});
        }
    }
}

void TSystemConfigReport::systemGain(QStringList &lines) const
{
    const Snapshot &s = m_snapshot;
    lines << QStringLiteral("------------------------ System Gain ------------------------------");
    if (!s.Has(Snapshot::SystemGainRead))
        return;
    lines << Format("Tx %d dB", {N(s.SystemGain.TxGain)}) << Format("Rx %d dB", {N(s.SystemGain.RxGain)});
}

void TSystemConfigReport::cardGains(QStringList &lines) const
{
    const Snapshot &s = m_snapshot;
    lines << QStringLiteral("------------------------ IWU Card Gain ------------------------------");
    if (!s.Has(Snapshot::CardGainsRead))
        return;
    // Shelves are printed four to a block. Each shelf takes its 36-character centred number plus
    // four spaces, over its cards' 5-character columns.
    constexpr int ShelvesPerBlock = 4;
    for (int firstShelf = 1; firstShelf <= TAnalogueSettings::Shelves; firstShelf += ShelvesPerBlock) {
        // Blocks after the first are separated by two empty lines.
        if (firstShelf > 1)
            lines << QString() << QString();
        QString shelves = QStringLiteral("Shelf           ");
        QString cards = QStringLiteral("Card            ");
        QString tx = QStringLiteral("Tx Gain (dB)    ");
        QString rx = QStringLiteral("Rx Gain (dB)    ");
        for (int shelf = firstShelf; shelf < firstShelf + ShelvesPerBlock; ++shelf) {
            shelves += CentredShelf(shelf) + QStringLiteral("    ");
            for (int card = 1; card <= TAnalogueSettings::Cards; ++card) {
                const TIwuCardGain &gain = s.Analogue.at(shelf, card).Gain;
                cards += Format("%-5d", {N(card)});
                tx += Format("%-5d", {N(gain.TxGain)});
                rx += Format("%-5d", {N(gain.RxGain)});
            }
        }
        // Four lines per block: shelf headers, card numbers, Tx gains and Rx gains.
        lines << shelves << cards << tx << rx;
    }
}

void TSystemConfigReport::users(QStringList &lines) const
{
    const Snapshot &s = m_snapshot;
    lines << QStringLiteral("---------------------------- User Data, User Gain and PP Statistic "
                            "----------------------------------");
    // The section body needs the three reads and at least one user; otherwise only the title is
    // printed.
    if (!s.Has(Snapshot::UsersRead | Snapshot::PpStatisticsRead | Snapshot::UserGainsRead) || s.Users.empty())
        return;
    // The 218 spaces place the statistic heading over the statistic columns at the end of each
    // row.
    lines << QString(218, QLatin1Char(' '))
            + QStringLiteral("________________________Statistic - Number of...________________________");
    lines << QStringLiteral(
                 "PPID | IPEI          | Local Number (DN) | Name                   | Standby Text        | "
                 "Presentation Text         | Access Code | Line Type    | Connector | Pair | Card | Shelf "
                 "| PP Part  | PP PCS |")
            + QStringLiteral("      Gain       |")
            + QStringLiteral("        Calls        |      Handovers        | Abnormal released calls |");
    lines << QString(179, QLatin1Char(' ')) + QStringLiteral("| Number   |        |")
            + QStringLiteral("   Tx   |   Rx   |")
            + QStringLiteral(" Incoming | Outgoing | Completed | Cancelled |  Incoming  |  Outgoing  |");
    for (std::size_t i = 0; i < s.Users.size(); ++i) {
        const TUserRecord &u = s.Users[i];
        // A user with an error code is skipped, but i still advances, so gains and PP statistics
        // stay matched to users by position.
        if (u.ErrorCode != 0)
            continue;
        // The three reads complete together; a shorter list gives zeros.
        const TUserGain gain = i < s.UserGains.size() ? s.UserGains[i] : TUserGain {};
        const TPpStatisticRecord pp = i < s.PpStatistics.size() ? s.PpStatistics[i] : TPpStatisticRecord {};
        // Connector and pair mean something for analogue lines only.
        const bool analogue = u.LineType == UserLineType::Analogue;
        // The pair is the port's place on its connector. Example: Lid 6 gives connector B, pair (6
        // & 3) + 1 = 3.
        lines << Format("%-4d | %-13s | %-17s | %-22s | %-19s | %-25s | %-11s | %-12s | %-9s | %-4s | %-4d | "
                        "%-5d | "
                        "%-8s | %-6s |",
                        {N(u.Ppid), T(u.Ipei), T(u.LocalNumber), T(u.Name), T(u.StandbyText),
                         T(u.PresentationText), T(u.AccessCode), LineTypeText(u.LineType),
                         analogue ? ConnectorText(u.Lid) : QString(),
                         analogue && u.Lid <= TLinePosition::MaxPort ? N((u.Lid & 3) + 1) : QString(),
                         N(u.Card), N(u.Shelf), T(u.PpPartNumber), T(u.PpPcs)})
                + Format(" %-3d dB | %-3d dB |", {N(gain.TxGain), N(gain.RxGain)})
                + Format(" %-8d | %-8d | %-9d | %-9d | %-10d | %-10d |",
                         {N(pp.IncomingCalls), N(pp.OutgoingCalls), N(pp.HandoversCompleted),
                          N(pp.HandoversCancelled), N(pp.DroppedIncoming), N(pp.DroppedOutgoing)});
    }
}
