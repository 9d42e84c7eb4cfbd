/*
 * Shows the installation summary as a grid with three head rows (a hidden one, the ARI line and
 * the column headers), four rows per shelf, an "Interface cards" heading, and one row per card
 * type with its slot count. Each reading first rebuilds the grid's shape with build.
 * InstallationRead then fills it shelf by shelf with fillShelf, so nothing from an earlier reading
 * stays behind. Clear and Reset build the empty shape with no shelves. The current time label is
 * set separately, from each date and time confirm.
 */
#include "pages/SystemConfigurationPage.h"

#include "data/InstallationSummaryData.h"
#include "events/SharedEventDataGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "widgets/ExtStringGrid.h"
#include "widgets/TextFormat.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Column 10, where every merged row ends.
constexpr int LastColumn = TSystemConfigurationPage::ColumnCount - 1;
// Columns of the shelf rows.
constexpr int BackplaneColumn = 1;
constexpr int CpuColumn = 2;
// Card columns start here. The header numbers them from 1, so column 3 is Card No. 1 and column 10
// is Card No. 8.
constexpr int FirstCardColumn = 3;
constexpr int AriRow = 1;
constexpr int HeaderRow = 2;
constexpr int LabelColumnWidth = 70;
constexpr int CardColumnWidth = 90;
// Even shelves stand out by this much darker.
constexpr int EvenShelfDarkening = 3;

// Lowers each channel by `by` and stops at 0; for example, (255, 240, 2) darkened by 3 is (252,
// 237, 0). The result is opaque whatever the input's alpha.
QColor Darkened(const QColor &color, int by)
{
    return QColor(std::max(color.red() - by, 0), std::max(color.green() - by, 0),
                  std::max(color.blue() - by, 0));
}

QColor ButtonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

QString OnOff(bool on)
{
    return on ? Tr("On") : Tr("Off");
}

// The card type texts in order of first appearance, with how many slots
// show each; empty slots are not a type.
std::vector<std::pair<QString, int>> CardTypeCounts(const TInstallationSummaryData &summary)
{
    // A linear search keeps the order of first appearance: types A, B, A give (A, 2), (B, 1).
    // Shelves and cards are counted from 1.
    std::vector<std::pair<QString, int>> counts;
    for (int shelf = 1; shelf <= summary.ShelfCount; ++shelf) {
        for (int card = 1; card <= TInstallationSummaryData::CardsPerShelf; ++card) {
            const QString type = summary.CardTypeText(shelf, card);
            if (type.isEmpty())
                continue;
            auto found = std::find_if(counts.begin(), counts.end(),
                                      [&type](const auto &count) { return count.first == type; });
            if (found == counts.end())
                counts.emplace_back(type, 1);
            else
                ++found->second;
        }
    }
    return counts;
}

} // namespace

TSystemConfigurationPage::TSystemConfigurationPage(TPageHost &host, QWidget *parent)
    : TPage(host, QStringLiteral("tsSystemConfiguration"), parent)
{
    lblSystemConfiguration_CurrentTime = new QLabel(this);
    lblSystemConfiguration_CurrentTime->setObjectName("lblSystemConfiguration_CurrentTime");
    bbtnSystemInfoRefresh = new QPushButton(Tr("Refresh"), this);
    bbtnSystemInfoRefresh->setObjectName("bbtnSystemInfoRefresh");
    connect(bbtnSystemInfoRefresh, &QPushButton::clicked, this, &TSystemConfigurationPage::refreshRequested);
    esgSystemInfo = new TExtStringGrid(this);
    esgSystemInfo->setObjectName("esgSystemInfo");
    esgSystemInfo->horizontalHeader()->hide();
    esgSystemInfo->verticalHeader()->hide();
    TExtStringGridModel &model = *esgSystemInfo->Model();
    model.SetFixedCols(0);
    model.SetFixedRows(0);
    // Cell and text colors come from the application palette, so the grid follows the system's
    // base and text colors.
    model.Color = QApplication::palette().color(QPalette::Base);
    model.FontColor = QApplication::palette().color(QPalette::Text);
    esgSystemInfo->SetColCount(ColumnCount);
    // Wide enough for "Card No. 8" and the PCS texts.
    esgSystemInfo->SetColWidth(0, LabelColumnWidth);
    for (int column = 1; column < ColumnCount; ++column)
        esgSystemInfo->SetColWidth(column, CardColumnWidth);

    auto *top = new QHBoxLayout;
    top->addWidget(lblSystemConfiguration_CurrentTime);
    top->addStretch();
    top->addWidget(bbtnSystemInfoRefresh);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(esgSystemInfo);
    // Gives the grid its empty shape before any summary arrives.
    Clear();

    // Each date and time confirm replaces the label text with the server's time in the locale's
    // short format.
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
    Clear();
}

void TSystemConfigurationPage::Clear()
{
    // With no shelves and no card types, cardsRow is FirstRowOfShelf(1) = 3. That gives four rows:
    // the hidden row, the ARI row, the header and the Interface cards heading.
    build(0, 0);
    // The ARI caption is shown with an empty value, since build leaves that merged cell blank.
    esgSystemInfo->SetCell(0, AriRow, FormatText(Tr("Halvo system ARI: %s"), {}));
}

void TSystemConfigurationPage::build(int shelves, int cardTypes)
{
    // All changes fall between BeginUpdate and EndUpdate, and the grid is emptied before the new
    // row count is set.
    esgSystemInfo->BeginUpdate();
    esgSystemInfo->Clear();
    // The heading row follows the last shelf's four rows. For example, 2 shelves with 3 card types
    // give cardsRow = FirstRowOfShelf(3) = 11 and 15 rows: 0 to 2 head, 3 to 10 shelves, 11 the
    // heading and 12 to 14 the type rows.
    const int cardsRow = FirstRowOfShelf(shelves + 1);
    esgSystemInfo->SetRowCount(cardsRow + 1 + cardTypes);
    esgSystemInfo->setRowHidden(0, true);
    mergedRow(AriRow, 0, QString());
    const QStringList header {Tr("Shelf"), Tr("Backplane"), Tr("CPU")};
    for (int column = 0; column < ColumnCount; ++column) {
        // Columns 0 to 2 take fixed captions, and the rest take Card No. n.
        esgSystemInfo->SetCell(column, HeaderRow,
                               column < FirstCardColumn
                                   ? header[column]
                                   : FormatText(Tr("Card No. %d"), {QString::number(column - CpuColumn)}));
        esgSystemInfo->CellProperties(column, HeaderRow).SetColor(ButtonFace());
    }
    // Only even shelves are darkened, three steps below the grid's base color, so neighbouring
    // shelves stand apart; odd shelves keep the base color.
    for (int shelf = 2; shelf <= shelves; shelf += 2) {
        const QColor even = Darkened(esgSystemInfo->Model()->Color, EvenShelfDarkening);
        for (int row = FirstRowOfShelf(shelf); row < FirstRowOfShelf(shelf + 1); ++row)
            for (int column = 0; column < ColumnCount; ++column)
                esgSystemInfo->CellProperties(column, row).SetColor(even);
    }
    mergedRow(cardsRow, 0, Tr("Interface cards"));
    TCellProperties &cards = esgSystemInfo->CellProperties(0, cardsRow);
    cards.SetColor(ButtonFace());
    QFont bold = esgSystemInfo->font();
    bold.setBold(true);
    cards.Font = bold;
    cards.InheritFont = false;
    // Type rows are merged across the grid and stay empty until InstallationRead writes them.
    for (int row = cardsRow + 1; row < esgSystemInfo->RowCount(); ++row)
        mergedRow(row, 0, QString());
    esgSystemInfo->EndUpdate();
}

void TSystemConfigurationPage::mergedRow(int row, int from, const QString &text)
{
    esgSystemInfo->MergeCells(from, row, row, LastColumn);
    esgSystemInfo->SetCell(from, row, text);
}

void TSystemConfigurationPage::InstallationRead(const TInstallationSummaryData &summary)
{
    // The card types are counted first because build needs their number to size the grid.
    const auto cardTypes = CardTypeCounts(summary);
    build(summary.ShelfCount, int(cardTypes.size()));
    // build closed its own update, so filling opens a second one.
    esgSystemInfo->BeginUpdate();
    esgSystemInfo->SetCell(0, AriRow, FormatText(Tr("Halvo system ARI: %s"), {summary.SystemAri()}));
    for (int shelf = 1; shelf <= summary.ShelfCount; ++shelf)
        fillShelf(summary, shelf);
    // The first type row lies just below the Interface cards heading, in the same order
    // CardTypeCounts found the types.
    int row = FirstRowOfShelf(summary.ShelfCount + 1) + 1;
    for (const auto &[type, count] : cardTypes)
        esgSystemInfo->SetCell(0, row++, type + QStringLiteral(": ") + QString::number(count));
    esgSystemInfo->EndUpdate();
    esgSystemInfo->viewport()->update();
}

void TSystemConfigurationPage::fillShelf(const TInstallationSummaryData &summary, int shelf)
{
    // The shelf's first row holds the number and the models and its second row the PCS values; its
    // third and fourth rows carry the merged software and supply texts. Column 0 labels each row.
    const int first = FirstRowOfShelf(shelf);
    esgSystemInfo->SetCell(0, first, QString::number(shelf));
    esgSystemInfo->SetCell(0, first + 1, Tr("HW PCS"));
    esgSystemInfo->SetCell(0, first + 2, Tr("ARI/SW"));
    esgSystemInfo->SetCell(0, first + 3, Tr("PSU"));
    // Without a hardware confirm for the shelf, its model and PCS cells stay empty, as build
    // cleared them.
    if (const TReadHwConfigCfm *hardware = summary.HardwareOf(shelf)) {
        esgSystemInfo->SetCell(BackplaneColumn, first,
                               SharedEventDataGateway::SystemModelToStr(hardware->SystemModel));
        esgSystemInfo->SetCell(BackplaneColumn, first + 1, hardware->BackplanePcs.toQString());
        esgSystemInfo->SetCell(CpuColumn, first + 1, hardware->CpuPcs.toQString());
        // Card c, counted from 0, goes to column 3 + c in both the type row and the PCS row.
        for (int card = 0; card < TInstallationSummaryData::CardsPerShelf; ++card) {
            esgSystemInfo->SetCell(FirstCardColumn + card, first,
                                   hardware->Cards[std::size_t(card)].Type.toQString());
            esgSystemInfo->SetCell(FirstCardColumn + card, first + 1,
                                   hardware->Cards[std::size_t(card)].HardwarePcs.toQString());
        }
    }
    using Text = TSystemInformationReadCfm::Text;
    // The SW value is the part number and the PCS joined by one space.
    const QString software = summary.SoftwareText(shelf, Text::PartNumber) + QLatin1Char(' ')
        + summary.SoftwareText(shelf, Text::Pcs);
    mergedRow(first + 2, BackplaneColumn,
              FormatText(Tr("ARI: %s, SW: %s, Build: %s, "),
                         {summary.SoftwareText(shelf, Text::NativeAri), software,
                          summary.SoftwareText(shelf, Text::ProgramDate)}));
    // Stays empty, so the PSU row shows no text, when the summary has no environment confirm for
    // the shelf.
    QString supply;
    if (const TReadInviromentInfoCfm *environment = summary.SupplyOf(shelf)) {
        using Supply = TReadInviromentInfoCfm::Supply;
        const auto &on = environment->PowerOn;
        // The %.1f placeholder is replaced by hand with the Celsius value to one decimal (23.46
        // becomes 23.5), which leaves only the Fahrenheit %d for FormatText.
        supply = FormatText(Tr("Main: %s, "), {OnOff(on[Supply::Main])})
            + FormatText(Tr("Main Backup: %s, "), {OnOff(on[Supply::MainBackup])})
            + FormatText(Tr("Extra: %s, "), {OnOff(on[Supply::Extra])})
            + FormatText(Tr("Extra Backup: %s"), {OnOff(on[Supply::ExtraBackup])})
            + FormatText(
                     Tr(". Temperature: %.1f °C / %d °F.")
                         .replace(QLatin1String("%.1f"),
                                  QString::number(TInstallationSummaryData::Celsius(environment->Temperature),
                                                  'f', 1)),
                     {QString::number(TInstallationSummaryData::Fahrenheit(environment->Temperature))});
    }
    mergedRow(first + 3, BackplaneColumn, supply);
}
