// The Phonebook Configuration page against the simulator's handlers: read
// and write of the configuration, and the CSV upload on the phone book's
// transfer channel with its refusals and time-out.
#include "pages/PhonebookConfigurationPage.h"
#include "PageSimHost.h"
#include "WaitFor.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Event code that starts every request of the phone book's transfer channel (byte 0 of each sent
// record).
constexpr std::uint8_t SystemOptions = 0x24;
constexpr std::uint8_t LoadFileReq = 0xA8;

// Each test builds a fresh temporary directory, simulator host and page, in that order: the page
// holds a reference to the host, so the host must be declared and built first.
class PhonebookConfigurationPageTest : public ::testing::Test
{
protected:
    // Finds a named widget anywhere under the page; a missing one fails the test and prints its
    // name.
    template<class Widget> Widget *child(const char *name) const
    {
        auto *widget = page.findChild<Widget *>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString text(const char *name) const { return child<QLineEdit>(name)->text(); }
    bool checked(const char *name) const { return child<QRadioButton>(name)->isChecked(); }
    bool loadEnabled() const { return child<QPushButton>("bbtnCsvImport")->isEnabled(); }

    // Every call writes to the same phonebook.csv and truncates it, so a later call replaces the
    // earlier contents.
    QString writeFile(const QByteArray &contents)
    {
        const QString path = dir.filePath("phonebook.csv");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        return path;
    }

    // Runs the event loop for up to 5000 ms until the page reports its upload finished, whether it
    // succeeded, was refused or timed out.
    bool uploadEnds()
    {
        return waitFor([this] { return !page.IsUploading(); }, 5000);
    }

    QTemporaryDir dir;
    PageSimHost host;
    TPhonebookConfigurationPage page {host};
};

// Repeats lines such as "1000;Name 0\r\n", "1001;Name 1\r\n" until at least size bytes exist, then
// cuts to exactly size. The last line may end mid-record, which the upload must carry unchanged.
QByteArray CsvOf(int size)
{
    QByteArray csv;
    for (int i = 0; csv.size() < size; ++i)
        csv += QByteArray::number(1000 + i) + ";Name " + QByteArray::number(i) + "\r\n";
    return csv.left(size);
}

} // namespace

TEST_F(PhonebookConfigurationPageTest, WrittenConfigurationIsStoredAndReadBack)
{
    child<QRadioButton>("rbPhonebookLdap")->setChecked(true);
    child<QRadioButton>("rbCsvWindows1252")->setChecked(true);
    child<QLineEdit>("edtCsvNumberFields")->setText("3");
    child<QLineEdit>("edtLdapUri")->setText("ldap://directory.example");
    child<QLineEdit>("edtLdapBindPassword")->setText("bind-secret");
    child<QLineEdit>("edtLdapInterval")->setText("120");
    page.Write();
    // The write reaches the model only through the simulator's answer path, so the test waits on
    // the first field before checking the rest. Indices 0, 1, 2, 3, 5 and 12 are where the page
    // puts source, encoding, field count, URI, password and interval.
    ASSERT_TRUE(waitFor([this] { return host.model.phoneBook[0] == "ldap"; }));
    EXPECT_EQ(host.model.phoneBook[1], "windows-1252");
    EXPECT_EQ(host.model.phoneBook[2], "3");
    EXPECT_EQ(host.model.phoneBook[3], "ldap://directory.example");
    EXPECT_EQ(host.model.phoneBook[5], "bind-secret");
    EXPECT_EQ(host.model.phoneBook[12], "120");
    // The bind password is never shown.
    EXPECT_EQ(child<QLineEdit>("edtLdapBindPassword")->echoMode(), QLineEdit::Password);

    // Mode texts are matched without case; an unknown one leaves the
    // source as it is while every text is still replaced.
    struct Case
    {
        QByteArray mode;
        const char *selected;
    };
    // Order matters: "none" follows "CSV", so the CSV source it expects is the one the previous
    // round left selected.
    for (const Case &c : {Case {"CSV", "rbPhonebookImportCsv"}, Case {"none", "rbPhonebookImportCsv"},
                          Case {"Disabled", "rbPhonebookDisabled"}}) {
        host.model.phoneBook[0] = c.mode;
        host.model.phoneBook[3] = "ldap://" + c.mode;
        page.Read();
        // The wait is on the URI because it is replaced even when the mode is unknown, so every
        // round has something to wait for.
        ASSERT_TRUE(waitFor([&] { return text("edtLdapUri") == "ldap://" + c.mode; })) << c.mode.data();
        EXPECT_TRUE(checked(c.selected)) << c.mode.data();
    }
    // Field 1 still holds the encoding written at the start, so the Windows-1252 choice survives
    // every read.
    EXPECT_TRUE(checked("rbCsvWindows1252"));
    EXPECT_TRUE(host.errors.isEmpty()) << qPrintable(host.errors.join('|'));
    EXPECT_TRUE(host.statusMessages.isEmpty());
}

TEST_F(PhonebookConfigurationPageTest, RefusedWriteIsShownRefusedReadIsNot)
{
    // One refusal reply, delivered by hand, serves for both requests; the padding fills the record
    // past its header.
    const QByteArray refused = QByteArray::fromHex("24570e0001") + QByteArray(13, '\0');
    page.Read();
    // Muting before the write keeps the simulator from answering, so the only reply the page sees
    // is the hand-made refusal.
    host.muted = true;
    host.Deliver(refused);
    EXPECT_TRUE(host.statusMessages.isEmpty());
    page.Write();
    host.Deliver(refused);
    EXPECT_EQ(host.statusMessages, QStringList {"The server refused the phone book configuration."});
    EXPECT_TRUE(checked("rbPhonebookDisabled"));
}

TEST_F(PhonebookConfigurationPageTest, CsvUploadArrivesWholeInPartsOfAThousandBytes)
{
    // 2500 bytes split into parts of 1000, 1000 and 500.
    const QByteArray csv = CsvOf(2500);
    page.LoadCsvFile(writeFile(csv));
    EXPECT_FALSE(loadEnabled());
    ASSERT_TRUE(uploadEnds());
    EXPECT_EQ(host.model.phoneBookCsv, csv);
    EXPECT_TRUE(host.errors.isEmpty()) << qPrintable(host.errors.join('|'));
    EXPECT_TRUE(loadEnabled());
    EXPECT_TRUE(text("edtCsvImport").endsWith("phonebook.csv"));

    // The closing of a transfer left open, then three parts at 0, 1000 and
    // 2000, each announcing that a part follows.
    const QByteArrayList loads = host.SentOf(SystemOptions, LoadFileReq);
    // One closing request plus three parts.
    ASSERT_EQ(loads.size(), 4);
    EXPECT_EQ(loads[0].toHex(),
              "24a80900"
              "01000000"
              "00000000"
              "02");
    // Offsets are 32-bit little-endian at bytes 8 to 11: e8030000 is 0x3E8 = 1000 and d0070000 is
    // 0x7D0 = 2000.
    const std::array<std::pair<QByteArray, int>, 3> parts {
        {{"00000000", 1000}, {"e8030000", 1000}, {"d0070000", 500}}};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const QByteArray &part = loads[qsizetype(i + 1)];
        EXPECT_EQ(part.mid(4, 4).toHex(), "01000000");
        EXPECT_EQ(part.mid(8, 4).toHex(), parts[i].first);
        EXPECT_EQ(part.at(12), 1);
        // Each part has a 13-byte header before its data, so 1013, 1013 and 513 bytes give 1000,
        // 1000 and 500.
        EXPECT_EQ(part.size() - 13, parts[i].second);
    }
}

TEST_F(PhonebookConfigurationPageTest, UploadEndsOnRefusalAndOnSilence)
{
    // The server reports less than it holds: the page sends from what it
    // says, which the server refuses as a part at the wrong offset.
    host.model.faults.heldShortBy = 10;
    page.LoadCsvFile(writeFile(CsvOf(2500)));
    ASSERT_TRUE(uploadEnds());
    EXPECT_EQ(host.errors, QStringList {"lrfaFilePartIsNotAcknowledged"});
    EXPECT_TRUE(loadEnabled());
    // Whatever ends the upload, the load button comes back and the progress panel is hidden.
    EXPECT_FALSE(child<QWidget>("pnlCsvUpload")->isVisible());

    host.errors.clear();
    host.muted = true;
    // Muted, no answer ever comes, so the 50 ms limit decides the end instead of a reply.
    page.SetUploadTimeoutMs(50);
    page.LoadCsvFile(writeFile(CsvOf(100)));
    EXPECT_TRUE(page.IsUploading());
    ASSERT_TRUE(uploadEnds());
    EXPECT_EQ(host.errors, QStringList {"The server did not answer the CSV upload."});
    EXPECT_TRUE(loadEnabled());
}

TEST_F(PhonebookConfigurationPageTest, EmptyOrUnreadableFileIsRefusedBeforeSending)
{
    // The empty file is refused on its contents and the missing file on opening. Each gives its
    // own error, and neither sends a request.
    page.LoadCsvFile(writeFile({}));
    page.LoadCsvFile(dir.filePath("missing.csv"));
    EXPECT_EQ(host.errors, (QStringList {"The CSV file is empty!", "Could not load CSV file!"}));
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_TRUE(loadEnabled());
    EXPECT_FALSE(page.IsUploading());
}

TEST_F(PhonebookConfigurationPageTest, CancelStopsTheUpload)
{
    host.muted = true;
    page.LoadCsvFile(writeFile(CsvOf(100)));
    child<QPushButton>("bbtnCsvCancel")->click();
    EXPECT_FALSE(page.IsUploading());
    EXPECT_TRUE(loadEnabled());
    EXPECT_EQ(host.statusMessages, QStringList {"CSV upload cancelled."});
    // A late answer of the server changes nothing.
    const qsizetype sent = host.sent.size();
    // A reply of subevent 0xA9, which would otherwise make the page send its next part; after
    // cancelling, the sent count must stay the same.
    host.Deliver(QByteArray::fromHex("24a90900"
                                     "01000000"
                                     "00000000"
                                     "03"));
    EXPECT_EQ(host.sent.size(), sent);
}
