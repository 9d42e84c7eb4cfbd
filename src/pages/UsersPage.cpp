/*
 * Builds the Users page. It shows a table over TRegistrationModel through a filtering proxy, with
 * buttons, a read progress row and a context menu. A full read runs as a TUser job that fills
 * m_data, and its progress and finish reports arrive through the session. Single-user
 * confirmations from the event handlers (create, read, change, remove and gain) edit m_data
 * between reads and call redrawAll(), which refreshes the model and widens the columns. While a
 * user job runs, read and gain confirmations are dropped so they do not mix with the job's own
 * filling. Grid rows map to PPIDs through the proxy and then the model, and the CSV export writes
 * the proxy's rows as shown.
 */
#include "pages/UsersPage.h"

#include "data/RegistrationData.h"
#include "events/EventMessagesGateway.h"
#include "events/SharedEventDataGateway.h"
#include "foundation/FileSaving.h"
#include "foundation/Translation.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "jobs/User.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"
#include "widgets/GridExport.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <array>
#include <functional>

namespace {
// HeaderHeight is the header's minimum height. HeaderPadding is added to each header text's width
// for a column's starting width, and CellPadding is added to cell text widths in redrawAll(). The
// two colours are the PPID cell backgrounds for a complete user and a faulty one.
constexpr int HeaderHeight = 35;
constexpr int HeaderPadding = 20;
constexpr int CellPadding = 10;
const QColor KnownColour(0x90, 0xEE, 0x90);
const QColor FaultColour(0xFF, 0x80, 0x80);

// The columns from ColConnector to ColShelfNumber, inclusive, act as one sort group. Clicking any
// of them while another one is sorted toggles the direction, and all of them show the arrow.
bool IsLocationColumn(int column)
{
    return column >= TRegistrationModel::ColConnector && column <= TRegistrationModel::ColShelfNumber;
}

// Text widths as the sum of their characters' advances, each character
// measured once: measuring 4,095 rows of 19 cells text by text held the
// window for some 60 ms after every read.
class TextWidths
{
public:
    explicit TextWidths(const QFontMetrics &metrics) : m_metrics(metrics) { }

    // Each UTF-16 unit's advance is cached the first time it is seen. For example, "aab" measures
    // 'a' and 'b' once each and adds up 2·adv(a)+adv(b). A surrogate cannot be measured alone, so
    // a text that contains one is measured whole and not cached. The sum leaves out kerning, so
    // the result approximates the laid-out width.
    int operator()(const QString &text)
    {
        int width = 0;
        for (const QChar c : text) {
            if (c.isSurrogate())
                return m_metrics.horizontalAdvance(text);
            auto advance = m_advances.constFind(c.unicode());
            if (advance == m_advances.cend())
                advance = m_advances.insert(c.unicode(), m_metrics.horizontalAdvance(c));
            width += *advance;
        }
        return width;
    }

private:
    QFontMetrics m_metrics;
    // The cache lives as long as this object. redrawAll() builds a new one on each call, so it
    // always measures with the grid's current font.
    QHash<char16_t, int> m_advances;
};

// A small arrow in white and grey pixels, up or down.
QIcon SortArrow(bool up)
{
    QPixmap pixmap(9, 6);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (int line = 0; line < 5; ++line) {
        const int y = up ? line : 4 - line;
        painter.setPen(Qt::white);
        painter.drawLine(4 - line, y, 4 + line, y);
        painter.setPen(Qt::gray);
        painter.drawPoint(4 - line, y);
        painter.drawPoint(4 + line, y);
    }
    return QIcon(pixmap);
}

// The grid's rows through the filter box, with the PPID colours and the sort
// arrows; it never sorts by itself, the registration model does.
class TUsersGridModel : public QSortFilterProxyModel
{
public:
    using Colour = std::function<QVariant(int sourceRow)>;
    using Arrow = std::function<QVariant(int column)>;

    // A key column of -1 makes the filter text match against every column.
    TUsersGridModel(Colour colour, Arrow arrow, QObject *parent)
        : QSortFilterProxyModel(parent), m_colour(std::move(colour)), m_arrow(std::move(arrow))
    {
        setFilterKeyColumn(-1);
        setFilterCaseSensitivity(Qt::CaseInsensitive);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The colour callback wants a row of the registration model, so the proxy row is mapped
        // back first. Filtering changes which source row a view row shows.
        if (role == Qt::BackgroundRole && index.column() == TRegistrationModel::ColPpid)
            return m_colour(mapToSource(index).row());
        return QSortFilterProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DecorationRole)
            return m_arrow(section);
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

private:
    Colour m_colour;
    Arrow m_arrow;
};

// A field is quoted only when it holds a comma, a quote or a newline, and inner quotes are
// doubled. For example, He said "hi" becomes "He said ""hi""".
QString CsvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Status codes 1 to 8 select texts[status-1]; for example, 3 gives the IPEI text. Status 0 and any
// code above 8 get the general text. TrNoop only marks the strings, and Tr translates them at call
// time.
QString CreateErrorText(std::uint8_t status)
{
    static const char *const texts[] = {
        TrNoop("Error creating user: Invalid entry"),
        TrNoop("Error creating user: Invalid LID"),
        TrNoop("Error creating user: Invalid IPEI"),
        TrNoop("Error creating user: Invalid number"),
        TrNoop("Error creating user: Parameter missing"),
        TrNoop("Error creating user: Out of memory"),
        TrNoop("Error creating user: Invalid input"),
        TrNoop("Error creating user: Parameter not implementet in database"),
    };
    if (status >= 1 && status <= std::size(texts))
        return Tr(texts[status - 1]);
    return Tr("Could not create user");
}
} // namespace

TUsersPage::TUsersPage(TPageHost &host, QWidget *parent)
    : TPage(host, QStringLiteral("tsRegistrationUsers"), parent),
      m_data(std::make_unique<TRegistrationData>()),
      m_model(*m_data)
{
    // The form is a child of the page but shows as its own top-level window.
    m_form = new TCreateUserForm(host, *m_data, m_cardTypes, this);
    m_form->setWindowFlag(Qt::Window);

    bbtnRegistration_Read = new QPushButton(Tr("Read"), this);
    bbtnRegistration_Read->setObjectName(QStringLiteral("bbtnRegistration_Read"));
    bbtnRegistration_Create = new QPushButton(Tr("Create new registration"), this);
    bbtnRegistration_Create->setObjectName(QStringLiteral("bbtnRegistration_Create"));
    bbtnExportCsv = new QPushButton(Tr("Export CSV..."), this);
    bbtnExportCsv->setObjectName(QStringLiteral("bbtnExportCsv"));
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setPlaceholderText(Tr("Filter"));
    edtFilter->setClearButtonEnabled(true);
    lblRead = new QLabel(this);
    lblRead->setObjectName(QStringLiteral("lblRead"));
    pbRead = new QProgressBar(this);
    pbRead->setObjectName(QStringLiteral("pbRead"));
    bbtnCancelRead = new QPushButton(Tr("Cancel"), this);
    bbtnCancelRead->setObjectName(QStringLiteral("bbtnCancelRead"));

    // The colour is chosen by line type. An analogue user is green only when its shelf and card
    // have a non-zero card type and both part number and PCS are filled in. A SIP user is green
    // only when its status text is "200". Any other line type gets no background.
    m_filter = new TUsersGridModel(
        [this](int sourceRow) -> QVariant {
            const int ppid = m_model.PpidAt(sourceRow);
            const TUserRecord user = m_data->GetEntry(ppid).User;
            if (user.LineType == UserLineType::Analogue) {
                const bool known = TCreateUserForm::CardType(m_cardTypes, user.Shelf, user.Card) != 0
                    && !user.PpPartNumber.toQString().isEmpty() && !user.PpPcs.toQString().isEmpty();
                return known ? KnownColour : FaultColour;
            }
            if (user.LineType == UserLineType::Sip)
                return user.SipStatus.toQString() == QLatin1String("200") ? KnownColour : FaultColour;
            return {};
        },
        [this](int column) -> QVariant {
            // The arrow shows on the sorted column, and on every location column when the sort is
            // on one of them.
            const int sorted = m_model.SortColumn();
            if (column == sorted || (IsLocationColumn(column) && IsLocationColumn(sorted)))
                return SortArrow(m_model.IsAscending());
            return {};
        },
        this);
    m_filter->setSourceModel(&m_model);

    esgRegistration = new QTableView(this);
    esgRegistration->setObjectName(QStringLiteral("esgRegistration"));
    esgRegistration->setModel(m_filter);
    esgRegistration->setSelectionBehavior(QAbstractItemView::SelectRows);
    esgRegistration->setEditTriggers(QAbstractItemView::NoEditTriggers);
    esgRegistration->setContextMenuPolicy(Qt::CustomContextMenu);
    esgRegistration->verticalHeader()->hide();
    esgRegistration->verticalHeader()->setDefaultSectionSize(esgRegistration->fontMetrics().height() + 6);
    QHeaderView *header = esgRegistration->horizontalHeader();
    header->setMinimumHeight(HeaderHeight);
    header->setSectionsClickable(true);
    // Starting widths fit only the header texts. redrawAll() later widens the columns to their
    // contents.
    for (int column = 0; column < TRegistrationModel::ColumnCount; ++column)
        esgRegistration->setColumnWidth(
            column,
            header->fontMetrics().horizontalAdvance(TRegistrationModel::HeaderTexts().at(column))
                + HeaderPadding);

    PopupMenuRegistration = new QMenu(this);
    PopupMenuRegistration->setObjectName(QStringLiteral("PopupMenuRegistration"));
    // Both entries act on m_popupPpid, which PopupFor() sets just before the menu opens. "Change"
    // reads the entry again and opens the form only while that PPID is still registered.
    PopupMenuRegistration->addAction(Tr("Remove"), this, [this] {
        if (m_popupPpid)
            AskRemoveByPpid(m_popupPpid);
    });
    PopupMenuRegistration->addAction(Tr("Change"), this, [this] {
        const TRegistrationEntry entry = m_data->GetEntry(m_popupPpid);
        if (m_popupPpid && entry.IsRegistered())
            m_form->ShowChange(m_popupPpid, entry);
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbtnRegistration_Read);
    buttons->addWidget(bbtnRegistration_Create);
    buttons->addWidget(bbtnExportCsv);
    buttons->addWidget(edtFilter, 1);
    auto *progress = new QHBoxLayout;
    progress->addWidget(lblRead);
    progress->addWidget(pbRead, 1);
    progress->addWidget(bbtnCancelRead);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(progress);
    layout->addWidget(esgRegistration, 1);
    showReading(false);

    connect(bbtnRegistration_Read, &QPushButton::clicked, this, &TUsersPage::Read);
    connect(bbtnRegistration_Create, &QPushButton::clicked, this, &TUsersPage::ShowCreate);
    connect(bbtnCancelRead, &QPushButton::clicked, this, &TUsersPage::CancelRead);
    // The export adds ".csv" when it is missing and reports the writer's reason when saving fails.
    connect(bbtnExportCsv, &QPushButton::clicked, this, [this] {
        QString fileName = QFileDialog::getSaveFileName(this, Tr("Export users"), QString(),
                                                        Tr("CSV file") + QStringLiteral(" (*.csv)"));
        if (fileName.isEmpty())
            return;
        if (!fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            fileName += QLatin1String(".csv");
        QString reason;
        if (!ExportCsv(fileName, &reason))
            Host().ShowError(Tr("Could not write %1: %2").arg(fileName, reason));
    });
    // The filter text is matched as a fixed string, so characters such as '*' have no pattern
    // meaning.
    connect(edtFilter, &QLineEdit::textChanged, m_filter, &QSortFilterProxyModel::setFilterFixedString);
    connect(header, &QHeaderView::sectionClicked, this, &TUsersPage::HeaderClicked);
    // The double-clicked row is a proxy row; ShowChange() maps it to a PPID.
    connect(esgRegistration, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { ShowChange(index.row()); });
    // A row with a registered user gets the registration menu. Empty space, or a row without a
    // user, falls back to the grid's export menu if the table has one.
    connect(esgRegistration, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        const QModelIndex index = esgRegistration->indexAt(position);
        const QPoint global = esgRegistration->viewport()->mapToGlobal(position);
        if (QMenu *menu = index.isValid() ? PopupFor(index.row()) : nullptr)
            menu->popup(global);
        else if (TGridExport *grid = TGridExport::Of(*esgRegistration))
            grid->PopupAt(global);
    });
    OnJobProgress<TUser>(&host.Session(), this,
                         [this](const TUserReadProgress &progress) { UserReadProgress(progress); });
    OnJobFinished<TUser>(&host.Session(), this,
                         [this](const TJobResult &result, const TUserReadOutcome &outcome) {
                             UserReadFinished(result, outcome);
                         });
    registerHandlers();
}

TUsersPage::~TUsersPage() = default;

QString TUsersPage::Caption() const
{
    return Tr("Users");
}

void TUsersPage::registerHandlers()
{
    TEventHandlers &handlers = Host().EventHandlers();
    // Unlisted user data messages are treated as not supported, while unlisted gain messages are
    // ignored.
    handlers.SetFamily<TUserDataEventGateway>(QStringLiteral("ProcessUserData"),
                                              TEventHandlers::Unlisted::NotSupported);
    handlers.On<TCreateUserDataCfm>(this,
                                    [this](const TCreateUserDataCfm &confirm) { onCreateConfirm(confirm); });
    handlers.On<TReadUserDataCfm>(this, [this](const TReadUserDataCfm &confirm) { onReadConfirm(confirm); });
    handlers.On<TChangeUserDataCfm>(this,
                                    [this](const TChangeUserDataCfm &confirm) { onChangeConfirm(confirm); });
    handlers.On<TRemoveUserDataCfm>(this,
                                    [this](const TRemoveUserDataCfm &confirm) { onRemoveConfirm(confirm); });
    // The backup job's parts.
    handlers.On<TUserDataBackupRecInd>(this, [](const TUserDataBackupRecInd &) {});
    handlers.On<TUserDataBackupRecRes>(this, [](const TUserDataBackupRecRes &) {});
    handlers.SetFamily<TGainSettingEventGateway>(QStringLiteral("ProcessGainSettingsNdu"),
                                                 TEventHandlers::Unlisted::Ignored);
    handlers.On<TUserGainCfm>(this, [this](const TUserGainCfm &confirm) { onGainConfirm(confirm); });
}

void TUsersPage::Reset()
{
    // m_reading is cleared here directly, not left to the job's finish report. Zeroing the card
    // types turns every analogue PPID cell red until SetCardType() fills them in again.
    CancelRead();
    m_reading = false;
    showReading(false);
    m_data->Clear();
    m_cardTypes.fill(0);
    redrawAll();
}

bool TUsersPage::userJobRunning() const
{
    TJobHost *jobs = const_cast<TUsersPage *>(this)->Host().Session().Jobs();
    // A job started elsewhere counts as well, as does the short time before the job host reports
    // the job as active.
    return m_reading || (jobs && jobs->IsActive(TJobKind::User));
}

void TUsersPage::Read()
{
    TJobHost *jobs = Host().Session().Jobs();
    if (userJobRunning() || !jobs)
        return;
    // The grid is emptied before the start attempt. If the host ignores the start, the data stays
    // cleared and no progress row is shown.
    m_data->Clear();
    redrawAll();
    if (jobs->Start(std::make_unique<TUser>(*m_data)) == TJobHost::StartResult::Ignored)
        return;
    m_reading = true;
    // A 0–0 range shows a busy bar until a progress report brings LastPpid.
    pbRead->setRange(0, 0);
    showReading(true);
}

void TUsersPage::CancelRead()
{
    if (TJobHost *jobs = Host().Session().Jobs(); jobs && jobs->IsActive(TJobKind::User))
        jobs->Cancel(TJobKind::User);
}

void TUsersPage::showReading(bool reading)
{
    lblRead->setText(reading ? Tr("Reading users. Please wait...") : QString());
    lblRead->setVisible(reading);
    pbRead->setVisible(reading);
    bbtnCancelRead->setVisible(reading);
    bbtnRegistration_Read->setEnabled(!reading);
}

void TUsersPage::UserReadProgress(const TUserReadProgress &progress)
{
    // A report from a job this page did not start still switches the page into reading mode.
    if (!m_reading) {
        m_reading = true;
        showReading(true);
    }
    // With LastPpid 0 the bar stays busy. For example, LastPpid 4095 with Ppid 100 shows 100 of
    // 4095.
    if (progress.LastPpid > 0) {
        pbRead->setRange(0, progress.LastPpid);
        pbRead->setValue(progress.Ppid);
    }
    // Each registered PPID is passed to the model one at a time. Columns are widened only once the
    // read has finished.
    if (progress.Registered)
        m_model.EntryStored(progress.Ppid);
}

void TUsersPage::UserReadFinished(const TJobResult &result, const TUserReadOutcome &outcome)
{
    m_reading = false;
    showReading(false);
    // A server with more users than MaxPpid is complete once MaxPpid PPIDs have been read. For
    // example, ServerUsers 120 with PpidsRead 120 counts as complete, while 119 gives "User read
    // error".
    const bool complete
        = result.Succeeded && outcome.PpidsRead >= std::min(outcome.ServerUsers, TRegistrationData::MaxPpid);
    Host().ShowStatusMessage(complete ? Tr("All users read") : Tr("User read error"), TPageHost::ToStatusBar);
    redrawAll();
}

void TUsersPage::redrawAll()
{
    m_model.Refresh();
    updateHeaderArrows();
    // Widen columns to what they now show, never narrower.
    std::array<int, TRegistrationModel::ColumnCount> widths {};
    TextWidths textWidth(esgRegistration->fontMetrics());
    for (const int ppid : m_data->RegisteredPpids()) {
        const TRegistrationEntry entry = m_data->GetEntry(ppid);
        for (int column = 0; column < TRegistrationModel::ColumnCount; ++column)
            widths[std::size_t(column)]
                = std::max(widths[std::size_t(column)],
                           textWidth(TRegistrationModel::CellText(ppid, entry, column)) + CellPadding);
    }
    for (int column = 0; column < TRegistrationModel::ColumnCount; ++column)
        if (esgRegistration->columnWidth(column) < widths[std::size_t(column)])
            esgRegistration->setColumnWidth(column, widths[std::size_t(column)]);
}

void TUsersPage::updateHeaderArrows()
{
    // The arrow callback reads the model's sort state, so the view must re-query the decorations
    // of every column after the sort changes.
    emit m_filter->headerDataChanged(Qt::Horizontal, 0, TRegistrationModel::ColumnCount - 1);
}

void TUsersPage::HeaderClicked(int column)
{
    if (column < 0 || column >= TRegistrationModel::ColumnCount)
        return;
    const int previous = m_model.SortColumn();
    bool ascending = m_model.IsAscending();
    // Clicking the sorted column, or another location column while a location column is sorted,
    // toggles the direction. Clicking any other column keeps the current direction.
    if (column == previous || (IsLocationColumn(column) && IsLocationColumn(previous)))
        ascending = !ascending;
    m_model.SortByColumn(column, ascending);
    updateHeaderArrows();
}

void TUsersPage::SetCardType(int shelf, int card, std::uint8_t type)
{
    // Shelves and cards run from 1 to 8. For example, shelf 2, card 3 gives index (2-1)·8+3-1 =
    // 10.
    if (shelf < 1 || shelf > 8 || card < 1 || card > 8)
        return;
    m_cardTypes[std::size_t((shelf - 1) * 8 + card - 1)] = type;
    // Column 0 of every row is repainted so that the PPID colours are computed again.
    emit m_model.dataChanged(m_model.index(0, 0), m_model.index(m_model.rowCount() - 1, 0));
}

void TUsersPage::SetSipOffered(bool offered)
{
    m_form->SetSipOffered(offered);
}

int TUsersPage::PpidOfRow(int row) const
{
    const QModelIndex source = m_filter->mapToSource(m_filter->index(row, 0));
    // An out-of-range row maps to an invalid index and gives 0.
    return source.isValid() ? m_model.PpidAt(source.row()) : 0;
}

QMenu *TUsersPage::PopupFor(int row)
{
    const int ppid = PpidOfRow(row);
    if (ppid == 0 || !m_data->GetEntry(ppid).IsRegistered())
        return nullptr;
    // The PPID is stored for the menu's actions to use later.
    m_popupPpid = ppid;
    return PopupMenuRegistration;
}

void TUsersPage::ShowCreate()
{
    m_form->ShowCreate();
}

void TUsersPage::ShowChange(int row)
{
    const int ppid = PpidOfRow(row);
    if (ppid == 0)
        return;
    const TRegistrationEntry entry = m_data->GetEntry(ppid);
    // The form does not open for a PPID that has no registration.
    if (entry.IsRegistered())
        m_form->ShowChange(ppid, entry);
}

void TUsersPage::AskRemove(int row)
{
    // A row without a PPID gives no prompt.
    if (const int ppid = PpidOfRow(row))
        AskRemoveByPpid(ppid);
}

void TUsersPage::AskRemoveByPpid(int ppid)
{
    // The box does not block. The PPID is captured by value, and Remove() runs only on Ok.
    auto *box = new QMessageBox(QMessageBox::Question, Tr("Remove"), Tr("Remove PPID %1?").arg(ppid),
                                QMessageBox::Ok | QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("RemoveUserBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, ppid](int result) {
        if (result == QMessageBox::Ok)
            Remove(ppid);
    });
    box->open();
}

void TUsersPage::Remove(int ppid)
{
    // The grid does not change here; the entry is cleared only when the removal confirmation
    // arrives. An ERequestError raised while the request is built or sent is shown as an error.
    try {
        Host().SendNdu(Host().Session().Gateway().family<TUserDataEventGateway>().RemoveUserDataReq(
            TUserDataEventGateway::TUserKey::ByPpid(std::uint16_t(ppid))));
    } catch (const ERequestError &error) {
        Host().ShowError(QString::fromStdString(error.what()));
    }
}

void TUsersPage::reReadUser(int ppid)
{
    if (ppid == 0)
        return;
    auto &gateway = Host().Session().Gateway();
    // Both user data and gain are requested. Their replies go to onReadConfirm() and
    // onGainConfirm(), and each of those redraws the grid.
    Host().SendNdu(gateway.family<TUserDataEventGateway>().ReadUserDataReq(
        TUserDataEventGateway::TUserKey::ByPpid(std::uint16_t(ppid)), UserField::UserReadFields));
    Host().SendNdu(gateway.family<TGainSettingEventGateway>().UserGainReadReq(std::uint16_t(ppid)));
}

void TUsersPage::onCreateConfirm(const TCreateUserDataCfm &confirm)
{
    // On success the new PPID is read back so that its row appears.
    if (confirm.ErrorCode == 0) {
        reReadUser(confirm.Ppid);
        m_form->CreateConfirmed(true);
        return;
    }
    Host().ShowError(CreateErrorText(confirm.ErrorCode));
    m_form->CreateConfirmed(false);
}

void TUsersPage::onReadConfirm(const TReadUserDataCfm &confirm)
{
    // While a user job runs, that job fills m_data, so this single reply is dropped. PPIDs outside
    // 1 to MaxPpid are dropped too.
    if (userJobRunning() || confirm.Ppid < 1 || confirm.Ppid > TRegistrationData::MaxPpid)
        return;
    // The entry is read, changed and written back, which keeps its gain data.
    TRegistrationEntry entry = m_data->GetEntry(confirm.Ppid);
    entry.User = confirm;
    m_data->SetEntry(confirm.Ppid, entry);
    redrawAll();
}

void TUsersPage::onChangeConfirm(const TChangeUserDataCfm &confirm)
{
    // The user is read back even after an error, so the grid shows what the server holds.
    reReadUser(confirm.Ppid);
    if (confirm.ErrorCode != 0)
        Host().ShowError(SharedEventDataGateway::UserDataErrorToStr(confirm.ErrorCode));
}

void TUsersPage::onRemoveConfirm(const TRemoveUserDataCfm &confirm)
{
    if (confirm.Failed) {
        Host().ShowError(Tr("Could not remove user"));
        m_form->RemoveConfirmed(false);
        return;
    }
    int ppid = 0;
    // The confirmation identifies the user by PPID or by IPEI. An IPEI lookup keeps the last
    // registered PPID that matches.
    if (confirm.KeyMask & UserField::Mask(UserField::Ppid)) {
        ppid = confirm.Ppid;
    } else if (confirm.KeyMask & UserField::Mask(UserField::Ipei)) {
        for (const int registered : m_data->RegisteredPpids())
            if (m_data->GetEntry(registered).User.Ipei.toQString() == confirm.Ipei.toQString())
                ppid = registered;
    }
    // With neither key, or no IPEI match, ppid stays 0 and nothing is cleared. The form is still
    // told the removal succeeded.
    if (ppid >= 1 && ppid <= TRegistrationData::MaxPpid) {
        m_data->ClearEntry(ppid);
        redrawAll();
    }
    m_form->RemoveConfirmed(true);
}

void TUsersPage::onGainConfirm(const TUserGainCfm &confirm)
{
    if (userJobRunning() || confirm.Ppid < 1 || confirm.Ppid > TRegistrationData::MaxPpid)
        return;
    // The entry is read, changed and written back, which keeps its user data.
    TRegistrationEntry entry = m_data->GetEntry(confirm.Ppid);
    entry.Gain = confirm;
    m_data->SetEntry(confirm.Ppid, entry);
    redrawAll();
}

bool TUsersPage::ExportCsv(const QString &fileName, QString *errorText) const
{
    QString text;
    QStringList fields;
    for (int column = 0; column < TRegistrationModel::ColumnCount; ++column)
        fields << CsvField(m_filter->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (int row = 0; row < m_filter->rowCount(); ++row) {
        fields.clear();
        for (int column = 0; column < TRegistrationModel::ColumnCount; ++column)
            fields << CsvField(m_filter->index(row, column).data().toString());
        text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return FileSaving::SaveAtomically(fileName, text.toUtf8(), errorText);
}
