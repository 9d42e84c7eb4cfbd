/*
 * Drives the connection forms through their widgets, found by object name with Child. The edit
 * form loads a connection record into one tab page per connection type and stores the type of the
 * page shown. The configuration form shows a shared connection list in a grid with create, change,
 * delete, import and export. The chooser form shows the fields of the chosen type and reports how
 * it was closed. Dialogs that an action opens modally are answered by a callback registered with
 * WhenModal before the action runs. Serial port presence is built from a list of names, so
 * unlisted ports show as not found.
 */
#include "ModalDriver.h"
#include "widgets/ComForm.h"
#include "widgets/CommunicationsConfigurationForm.h"
#include "widgets/EditConnectionForm.h"
#include "widgets/ExtStringGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using SerialPortDiscovery::PresenceFromNames;

// Every type's fields are filled, so each test varies only the name and the type. Port 3 shows as
// COM3 in the grid and the info text.
TConnectionData Record(const QString &name, ConnectionType type)
{
    TConnectionData record;
    record.Name = name;
    record.ConnectionType = type;
    record.ComPort = 3;
    record.IpAddress = "10.0.0.2";
    record.TcpPort = 2300;
    record.PhoneNumber = "555";
    record.WaitPause = ",";
    return record;
}

// The visible tab page is what decides the connection type stored on OK.
void SetTab(QWidget *form, const char *page)
{
    auto *tabs = Child<QTabWidget>(form, "pcConnection");
    tabs->setCurrentWidget(Child<QWidget>(form, page));
}

TEST(EditConnectionFormTest, LoadsAndStoresThePageShown)
{
    // Only COM2 is present. Every other port in the list is marked not found.
    TEditConnectionForm form(PresenceFromNames({"COM2"}));
    auto *com = Child<QComboBox>(&form, "cbComPort");
    // 255 entries, where index i stands for COM(i+1).
    ASSERT_EQ(com->count(), 255);
    EXPECT_EQ(com->itemText(0), "COM1 (not found)");
    EXPECT_EQ(com->itemText(1), "COM2");

    form.LoadRecord(Record("Dial", ConnectionType::Modem));
    // ComPort 3 selects index 2.
    EXPECT_EQ(com->currentIndex(), 2);
    EXPECT_EQ(Child<QLineEdit>(&form, "edtPhoneNumber")->text(), "555");
    // A modem record leaves the Telnet port field empty, although the record holds 2300.
    EXPECT_EQ(Child<QLineEdit>(&form, "edtPort")->text(), "");

    // Switching to Telnet and typing a bad port stores port 100.
    SetTab(&form, "tsTelnet");
    Child<QLineEdit>(&form, "edtIpAddress")->setText("10.1.1.1");
    Child<QLineEdit>(&form, "edtPort")->setText("12a");
    Child<QPushButton>(&form, "bbtnOk")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    TConnectionData stored = form.Record();
    // The type comes from the page shown, not from the loaded record's type.
    EXPECT_EQ(stored.ConnectionType, ConnectionType::Telnet);
    EXPECT_EQ(stored.IpAddress, "10.1.1.1");
    EXPECT_EQ(stored.TcpPort, 100);
    // The name of the record last loaded is kept.
    EXPECT_EQ(stored.Name, "Dial");

    // Telnet fields reset when a cable record loads; Offline keeps the page.
    form.LoadRecord(Record("Cable", ConnectionType::NullModemCable));
    EXPECT_EQ(Child<QLineEdit>(&form, "edtIpAddress")->text(), "");
    EXPECT_EQ(Child<QLineEdit>(&form, "edtWaitPause")->text(), ",");
    form.LoadRecord(Record("Away", ConnectionType::Offline));
    // Offline has no page of its own, so the null-modem page stays shown, and OK then stores
    // NullModemCable.
    EXPECT_EQ(Child<QTabWidget>(&form, "pcConnection")->currentWidget()->objectName(), "tsNullModem");
    com->setCurrentIndex(4);
    Child<QPushButton>(&form, "bbtnOk")->click();
    EXPECT_EQ(form.Record().ConnectionType, ConnectionType::NullModemCable);
    // Index 4 is COM5.
    EXPECT_EQ(form.Record().ComPort, 5);

    // A ';' would end the name early in the connection file.
    auto *name = Child<QLineEdit>(&form, "edtName");
    name->clear();
    QTest::keyClicks(name, "a;b");
    // Typing the semicolon is refused while the other characters remain.
    EXPECT_EQ(name->text(), "ab");
}

// Host names the connection file keeps (60 characters), IPv6 literals among
// them; longer ones are cut there.
const QStringList HostNames {"server.example.com", "fe80::21a:2bff:fe3c:4d5e%enp0s31f6",
                             "[2001:db8:85a3::8a2e:370:7334]", QString(60, QLatin1Char('h'))};

TEST(EditConnectionFormHostTest, KeepsWholeHostNamesAndHighComPorts)
{
    TEditConnectionForm form(PresenceFromNames({}));
    auto *address = Child<QLineEdit>(&form, "edtIpAddress");
    for (const QString &host : HostNames) {
        SCOPED_TRACE(qPrintable(host));
        TConnectionData record = Record("Net", ConnectionType::Telnet);
        record.IpAddress = host;
        form.LoadRecord(record);
        // A loaded host must show whole, and a typed one must be stored whole on OK.
        EXPECT_EQ(address->text(), host);
        address->clear();
        QTest::keyClicks(address, host);
        Child<QPushButton>(&form, "bbtnOk")->click();
        EXPECT_EQ(form.Record().IpAddress, host);
    }
    // Typing stops where the file would cut.
    address->clear();
    QTest::keyClicks(address, HostNames.last() + "tail");
    // The last name is already 60 characters, so the extra four typed characters are dropped.
    EXPECT_EQ(address->text(), HostNames.last());

    TConnectionData modem = Record("Dial", ConnectionType::Modem);
    modem.ComPort = 255;
    form.LoadRecord(modem);
    // An absent port that high is still listed and selectable, marked not found.
    EXPECT_EQ(Child<QComboBox>(&form, "cbComPort")->currentText(), "COM255 (not found)");
    Child<QPushButton>(&form, "bbtnOk")->click();
    EXPECT_EQ(form.Record().ComPort, 255);
}

class ConfigurationFormTest : public ::testing::Test
{
protected:
    ConfigurationFormTest()
    {
        config.AddConnection(Record("Office", ConnectionType::Telnet));
        config.AddConnection(Record("Office (Duplicate Name #1)", ConnectionType::Offline));
        config.AddConnection(Record("Lab", ConnectionType::NullModemCable));
        // Sorting by the connections' file lines gives Lab, then Office (Duplicate Name #1), then
        // Office.
        config.SortConnections();
    }

    TConnectionConfig config;
};

TEST_F(ConfigurationFormTest, GridShowsTheList)
{
    TCommunicationsConfigurationForm form(config, PresenceFromNames({}));
    const TExtStringGrid *grid = form.Grid();
    // Four rows are the header row plus three connections. Cell takes the column first, then the
    // row, and the columns are number, name, type and info.
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Cell(0, 0), "No.");
    EXPECT_EQ(grid->Cell(3, 0), "Info");
    EXPECT_EQ(grid->Cell(0, 1), "1");
    EXPECT_EQ(grid->Cell(1, 1), "Lab");
    EXPECT_EQ(grid->Cell(2, 1), "Null Modem Cable");
    EXPECT_EQ(grid->Cell(3, 1), "COM3");
    // Sorted by the file lines: "Office (" comes before "Office;".
    EXPECT_EQ(grid->Cell(1, 2), "Office (Duplicate Name #1)");
    // The Offline connection shows no type text.
    EXPECT_EQ(grid->Cell(2, 2), "");
    EXPECT_EQ(grid->Cell(3, 3), "IP Address: 10.0.0.2, Port: 2300");
    EXPECT_GT(grid->ColWidth(3), 100);
    // A modem's info lists every field, even empty ones with nothing after the colon, and ends
    // with Pulse Dialing False.
    EXPECT_EQ(TCommunicationsConfigurationForm::InfoText(Record("M", ConnectionType::Modem)),
              "COM3, PBX Prefix: , Phone Number: 555, Extension: , Wait/Pause: ,, Pulse Dialing: False");

    auto *change = Child<QAction>(&form, "actChange");
    EXPECT_FALSE(change->isEnabled());
    form.show();
    QTest::mouseClick(form.Grid()->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->Model()->index(2, 2)).center());
    EXPECT_EQ(form.SelectedIndex(), 1);
    EXPECT_TRUE(change->isEnabled());
    EXPECT_EQ(grid->Model()->ResolvedStyle(2, 2).BackColor, QColor(Qt::cyan));
    EXPECT_TRUE(grid->Model()->ResolvedStyle(2, 2).Font.bold());
    QTest::mouseClick(form.Grid()->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->Model()->index(0, 2)).center());
    EXPECT_EQ(form.SelectedIndex(), -1);
    EXPECT_FALSE(change->isEnabled());
}

TEST_F(ConfigurationFormTest, CreateGivesAUniqueName)
{
    TCommunicationsConfigurationForm form(config, PresenceFromNames({}));
    // Registered before the action is triggered, so that the callback answers the edit dialog the
    // action opens.
    WhenModal([](QWidget *edit) {
        EXPECT_EQ(edit->windowTitle(), "Create Connection");
        EXPECT_EQ(Child<QLineEdit>(edit, "edtName")->text(), "");
        Child<QLineEdit>(edit, "edtName")->setText("Office");
        Child<QPushButton>(edit, "bbtnOk")->click();
    });
    Child<QAction>(&form, "actCreate")->trigger();
    ASSERT_EQ(config.ConnectionCount(), 4);
    // An existing name gets the next free duplicate suffix on create, #2 because #1 is taken.
    const int index = config.IndexOfName("Office (Duplicate Name #2)");
    // A new record starts as a null-modem cable on COM1.
    EXPECT_EQ(config.GetConnection(index).ConnectionType, ConnectionType::NullModemCable);
    EXPECT_EQ(config.GetConnection(index).ComPort, 1);
    EXPECT_EQ(form.Grid()->RowCount(), 5);
    // A change to the list leaves nothing selected.
    EXPECT_EQ(form.SelectedIndex(), -1);
}

TEST_F(ConfigurationFormTest, ChangeKeepsTheNameAndCancelChangesNothing)
{
    TCommunicationsConfigurationForm form(config, PresenceFromNames({}));
    // SelectRow takes the grid row, which is one more than the connection index.
    form.SelectRow(config.IndexOfName("Office") + 1);
    WhenModal([](QWidget *edit) {
        EXPECT_EQ(edit->windowTitle(), "Change Connection");
        Child<QLineEdit>(edit, "edtPort")->setText("23");
        Child<QPushButton>(edit, "bbtnOk")->click();
    });
    Child<QAction>(&form, "actChange")->trigger();
    ASSERT_EQ(config.ConnectionCount(), 3);
    // Change replaces the record in place, keeping the count and the name.
    EXPECT_EQ(config.GetConnection(config.IndexOfName("Office")).TcpPort, 23);

    form.SelectRow(1);
    WhenModal([](QWidget *edit) {
        Child<QLineEdit>(edit, "edtName")->setText("Other");
        Child<QPushButton>(edit, "bbtnCancel")->click();
    });
    Child<QAction>(&form, "actChange")->trigger();
    // Cancel discards the typed name, and the list is not changed.
    EXPECT_EQ(config.FindName("Other"), -1);
    EXPECT_EQ(config.ConnectionCount(), 3);
}

TEST_F(ConfigurationFormTest, DeleteAsksFirst)
{
    TCommunicationsConfigurationForm form(config, PresenceFromNames({}));
    form.SelectRow(1);
    WhenModal([](QWidget *box) {
        // The question shows the grid number and the connection name.
        EXPECT_EQ(static_cast<QMessageBox *>(box)->text(), "Delete #1: Lab");
        static_cast<QMessageBox *>(box)->button(QMessageBox::Cancel)->click();
    });
    Child<QAction>(&form, "actDelete")->trigger();
    EXPECT_EQ(config.ConnectionCount(), 3);

    form.SelectRow(1);
    WhenModal([](QWidget *box) { static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click(); });
    Child<QAction>(&form, "actDelete")->trigger();
    EXPECT_EQ(config.ConnectionCount(), 2);
    EXPECT_EQ(config.FindName("Lab"), -1);
    // OK removes Lab, and the grid loses its row.
    EXPECT_EQ(form.Grid()->RowCount(), 3);
}

TEST_F(ConfigurationFormTest, ImportAndExport)
{
    QTemporaryDir dir;
    TCommunicationsConfigurationForm form(config, PresenceFromNames({}));
    // Importing from a path that does not exist returns false, leaves the list as it was, and
    // opens a box named WarningMessage.
    EXPECT_FALSE(form.ImportFrom(dir.filePath("missing.cc")));
    EXPECT_EQ(config.ConnectionCount(), 3);
    EXPECT_NE(form.findChild<QMessageBox *>("WarningMessage"), nullptr);

    const QString path = dir.filePath("other.cc");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Lines in the connection file form, with fields ending in a semicolon. Lab clashes with an
    // existing name and is added as Lab (Duplicate Name #1).
    file.write("NAME=Lab; CT=OFFLINE; \r\nNAME=Remote; CT=TELNET; IP=h; PORT=1; \r\n");
    file.close();
    EXPECT_TRUE(form.ImportFrom(path));
    ASSERT_EQ(config.ConnectionCount(), 5);
    EXPECT_EQ(config.GetConnection(config.IndexOfName("Lab (Duplicate Name #1)")).ConnectionType,
              ConnectionType::Offline);
    EXPECT_GE(config.FindName("Remote"), 0);

    EXPECT_TRUE(form.ExportTo(dir.filePath("out.cc")));
    TConnectionConfig reread;
    // Reading the export back confirms that it loads as a connection file and holds all five
    // records.
    ASSERT_TRUE(reread.LoadConnections(dir.filePath("out.cc")));
    EXPECT_EQ(reread.ConnectionCount(), 5);
    // A path in a folder that does not exist makes the export return false.
    EXPECT_FALSE(form.ExportTo(dir.filePath("no/such/folder.cc")));
}

class ComFormTest : public ::testing::Test
{
protected:
    ComFormTest()
    {
        config.AddConnection(Record("Cable", ConnectionType::NullModemCable));
        config.AddConnection(Record("Net", ConnectionType::Telnet));
        config.AddConnection(Record("Away", ConnectionType::Offline));
        // Index 0 selects the cable on COM3, which is listed as present.
        form.Fill(config, 0, PresenceFromNames({"COM3"}));
    }

    // isHidden is used rather than isVisible because the form is not shown in most tests, and an
    // unshown widget is never visible.
    bool Shown(const char *name) { return !Child<QWidget>(&form, name)->isHidden(); }
    void ChooseName(int index)
    {
        auto *names = Child<QComboBox>(&form, "cbNamedConnection");
        names->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, the signal for a user's choice that the form
        // reacts to, so it is emitted by hand.
        emit names->activated(index);
    }

    TConnectionConfig config;
    TComForm form;
};

TEST_F(ComFormTest, TypeDecidesTheFieldsShown)
{
    EXPECT_EQ(Child<QComboBox>(&form, "cbComport")->currentText(), "COM3");
    EXPECT_TRUE(Shown("cbComport"));
    EXPECT_FALSE(Shown("edtTelnetAddress"));
    // The label text follows the type and reads IP Address for Telnet.
    EXPECT_EQ(Child<QLabel>(&form, "lblDeviceAddress")->text(), "Serial Device");

    ChooseName(1);
    EXPECT_EQ(Child<QComboBox>(&form, "cbConnectionType")->currentText(), "Telnet");
    EXPECT_EQ(Child<QLineEdit>(&form, "edtTelnetAddress")->text(), "10.0.0.2");
    EXPECT_EQ(Child<QLineEdit>(&form, "edtTelnetPort")->text(), "2300");
    EXPECT_TRUE(Shown("edtTelnetAddress") && Shown("edtTelnetPort") && Shown("lblPortNumber"));
    EXPECT_FALSE(Shown("cbComport"));
    EXPECT_EQ(Child<QLabel>(&form, "lblDeviceAddress")->text(), "IP Address");

    ChooseName(2);
    EXPECT_EQ(Child<QComboBox>(&form, "cbConnectionType")->currentText(), "Offline");
    EXPECT_TRUE(Shown("lblOfflineMessage"));
    // Offline hides every device field and its label, and shows a message instead.
    EXPECT_FALSE(Shown("cbComport") || Shown("edtTelnetAddress") || Shown("lblDeviceAddress"));
}

TEST_F(ComFormTest, OkResults)
{
    Child<QComboBox>(&form, "cbComport")->setCurrentIndex(4);
    // Called directly, so the result is stored without clicking the button.
    form.bbtnOKClick();
    EXPECT_EQ(form.ChooserResult(), TComForm::Ok);
    EXPECT_EQ(form.Connection().ComPort, 5);
    EXPECT_EQ(form.Connection().Name, "Cable");

    // Index 2 of the type combo is Telnet. The name stays that of the chosen connection, while the
    // type and the address come from the fields.
    Child<QComboBox>(&form, "cbConnectionType")->setCurrentIndex(2);
    Child<QLineEdit>(&form, "edtTelnetAddress")->setText("10.9.9.9");
    Child<QLineEdit>(&form, "edtTelnetPort")->setText("4000");
    form.bbtnOKClick();
    EXPECT_EQ(form.Connection().ConnectionType, ConnectionType::Telnet);
    EXPECT_EQ(form.Connection().Name, "Cable");
    EXPECT_EQ(form.Connection().IpAddress, "10.9.9.9");
    EXPECT_EQ(form.Connection().TcpPort, 4000);
}

TEST_F(ComFormTest, KeepsWholeHostNamesAndHighComPorts)
{
    ChooseName(1);
    auto *address = Child<QLineEdit>(&form, "edtTelnetAddress");
    for (const QString &host : HostNames) {
        SCOPED_TRACE(qPrintable(host));
        address->clear();
        QTest::keyClicks(address, host);
        form.bbtnOKClick();
        EXPECT_EQ(form.Connection().IpAddress, host);
    }
    address->clear();
    QTest::keyClicks(address, HostNames.last() + "tail");
    EXPECT_EQ(address->text(), HostNames.last());

    // A stored long host name is shown whole.
    TConnectionData far = Record("Far", ConnectionType::Telnet);
    far.IpAddress = HostNames[0];
    config.AddConnection(far);
    // Index 3 selects the newly added connection, and its stored host fills the address field.
    form.Fill(config, 3, PresenceFromNames({}));
    EXPECT_EQ(address->text(), HostNames[0]);

    ChooseName(0);
    auto *com = Child<QComboBox>(&form, "cbComport");
    ASSERT_EQ(com->count(), 255);
    // Index 254 is COM255.
    com->setCurrentIndex(254);
    form.bbtnOKClick();
    EXPECT_EQ(form.Connection().ComPort, 255);
}

TEST_F(ComFormTest, TelnetAddressIsReadableBesideItsLabel)
{
    form.show();
    ChooseName(1);
    QApplication::processEvents();
    auto *label = Child<QLabel>(&form, "lblDeviceAddress");
    auto *address = Child<QLineEdit>(&form, "edtTelnetAddress");
    auto *port = Child<QLineEdit>(&form, "edtTelnetPort");
    // On the label's row, not below it.
    const int labelMiddle = label->mapTo(&form, label->rect().center()).y();
    const QRect addressArea(address->mapTo(&form, QPoint(0, 0)), address->size());
    EXPECT_TRUE(labelMiddle >= addressArea.top() && labelMiddle <= addressArea.bottom());
    // Wide enough for what is typed there.
    const QFontMetrics metrics = address->fontMetrics();
    EXPECT_GT(address->width(), metrics.horizontalAdvance("server.example.com"));
    EXPECT_GT(port->width(), port->fontMetrics().horizontalAdvance("65535"));
}

TEST_F(ComFormTest, BadPortKeepsTheChooserOpen)
{
    form.show();
    ChooseName(1);
    Child<QLineEdit>(&form, "edtTelnetPort")->setText("12a");
    // The real button is clicked here, not bbtnOKClick, so a bad port is refused: the form stays
    // open and shows a box named PortError.
    Child<QPushButton>(&form, "bbtnOK")->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.findChild<QMessageBox *>("PortError"), nullptr);
}

TEST_F(ComFormTest, EditAndCancelResults)
{
    WhenModal([](QWidget *w) { Child<QPushButton>(w, "bbtnEditConnection")->click(); });
    // Each exec runs modally until the callback closes it. The chooser result records whether it
    // was closed by Edit, Escape or OK.
    form.exec();
    EXPECT_EQ(form.ChooserResult(), TComForm::EditConfigurations);
    WhenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    form.exec();
    EXPECT_EQ(form.ChooserResult(), TComForm::Cancelled);
    WhenModal([](QWidget *w) { Child<QPushButton>(w, "bbtnOK")->click(); });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.ChooserResult(), TComForm::Ok);
}

} // namespace
