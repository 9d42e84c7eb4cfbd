// halvo-cli config against halvo-sim: a configuration exported, changed on
// the server, compared and applied back; refusals listed; files refused.

#include "CliProcess.h"
#include "EventLoopTest.h"
#include "SimProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <set>

namespace {

// The exit codes these tests expect. DifferencesFound is what config diff returns when the two
// sides differ.
constexpr int Success = 0;
constexpr int BadInput = 2;
constexpr int Refused = 6;
constexpr int DifferencesFound = 9;

// A file that can't be read gives an empty object, so the lookups after it give empty values and
// the checks fail.
QJsonObject ReadJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

bool WriteJson(const QString &path, const QJsonObject &json)
{
    QFile file(path);
    // Fails when the file can't be opened or no bytes were written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(QJsonDocument(json).toJson()) > 0;
}

// Collects the "setting" name of each row in the JSON output of config diff; the set ignores order
// and duplicates.
std::set<QString> SettingsOf(const QString &diffJson)
{
    std::set<QString> settings;
    for (const QJsonValue &row : QJsonDocument::fromJson(diffJson.toUtf8()).array())
        settings.insert(row.toObject()["setting"].toString());
    return settings;
}

// Each test gets its own simulator on TCP and a temporary folder for its files.
class CliConfigTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        const quint16 port = m_sim.startTcp();
        ASSERT_NE(port, 0);
        m_server = {"--telnet", QStringLiteral("127.0.0.1:%1").arg(port)};
    }

    // Each run of halvo-cli gets up to 120 seconds.
    CliRun cli(const QStringList &arguments) { return RunCli(m_server + arguments, 120000); }
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QStringList m_server;
    QTemporaryDir m_dir;
    SimProcess m_sim;
};

TEST_F(CliConfigTest, ChangesOnTheServerAreFoundAndAppliedBack)
{
    CliRun run = cli({"--quiet", "config", "export", path("before.json")});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QJsonObject before = ReadJson(path("before.json"));
    const QJsonObject settings = before["settings"].toObject();
    // The starting values that the three raw requests below change.
    ASSERT_EQ(settings["system/prefix"].toObject()["prefix"].toString(), "0");
    ASSERT_EQ(settings["user/1"].toObject()["txGain"].toInt(), 0);
    ASSERT_FALSE(settings["system/callBlock"].toObject()["blocked"].toBool());
    EXPECT_TRUE(before["readErrors"].toArray().isEmpty());

    // Three settings changed behind the file's back: prefix "9", user 1's
    // gains -3 / +2 dB, calls blocked.
    for (const QStringList &request :
         {QStringList {"request", "24", "23", "3900"}, QStringList {"request", "36", "29", "0100FD02"},
          QStringList {"request", "24", "4C", "01"}}) {
        run = cli(QStringList {"--quiet"} + request);
        ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    }

    run = cli({"--json", "config", "diff", path("before.json")});
    // The two gains count as separate settings, so three requests make four differences.
    ASSERT_EQ(run.exitCode, DifferencesFound) << qPrintable(run.err);
    const std::set<QString> expected {"system/prefix.prefix", "user/1.txGain", "user/1.rxGain",
                                      "system/callBlock.blocked"};
    EXPECT_EQ(SettingsOf(run.out), expected) << qPrintable(run.out);

    run = cli({"--quiet", "config", "apply", path("before.json"), "--yes"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    // Three units are written: the prefix, user 1 with both gains in one write, and the call
    // block.
    EXPECT_TRUE(run.out.contains("3 written, 0 refused, 0 settings did not take")) << qPrintable(run.out);

    // After the apply, a diff against the same file finds nothing, exits with Success and prints
    // nothing.
    run = cli({"--quiet", "config", "diff", path("before.json")});
    EXPECT_EQ(run.exitCode, Success) << qPrintable(run.out + run.err);
    EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);

    // A second export holds the same settings; only its own times differ.
    run = cli({"--quiet", "config", "export", path("after.json")});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    // Only the "settings" objects are compared, since an export also records its own times.
    EXPECT_EQ(ReadJson(path("after.json"))["settings"], before["settings"]);
}

TEST_F(CliConfigTest, EveryRefusedWriteIsListedWithItsReason)
{
    CliRun run = cli({"--quiet", "config", "export", path("site.json")});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    QJsonObject file = ReadJson(path("site.json"));
    QJsonObject settings = file["settings"].toObject();
    // Not digits, refused by the server; RFP 14 takes no band; a name longer
    // than the field, refused before sending; and one setting that takes.
    settings["system/prefix"] = QJsonObject {{"prefix", "12a"}};
    settings["rfp/14"] = QJsonObject {{"band", 1}};
    QJsonObject company = settings["company"].toObject();
    company["name"] = QString(60, 'X');
    settings["company"] = company;
    settings["system/callBlock"] = QJsonObject {{"blocked", true}};
    file["settings"] = settings;
    ASSERT_TRUE(WriteJson(path("edited.json"), file));

    run = cli({"--json", "config", "apply", path("edited.json"), "--yes"});
    // One refused write is enough for the Refused exit code, even though another write took.
    EXPECT_EQ(run.exitCode, Refused) << qPrintable(run.err);
    const QJsonObject result = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(result["written"].toInt(), 1) << qPrintable(run.out);
    std::set<QString> refused;
    for (const QJsonValue &r : result["refused"].toArray()) {
        refused.insert(r.toObject()["unit"].toString());
        EXPECT_FALSE(r.toObject()["reason"].toString().isEmpty());
    }
    // The refused units, each with a reason that is not empty.
    EXPECT_EQ(refused, (std::set<QString> {"system/prefix", "rfp/14", "company"}));
    EXPECT_TRUE(run.err.contains("halvo-cli: rfp/14: refused: frequency band:")) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("halvo-cli: company: refused: name is longer than 50 characters"))
        << qPrintable(run.err);

    // The write that took did take; the refused ones changed nothing.
    run = cli({"--json", "config", "diff", path("site.json")});
    // Compared with the file exported before the edits, only the call block differs.
    EXPECT_EQ(SettingsOf(run.out), std::set<QString> {"system/callBlock.blocked"}) << qPrintable(run.out);
}

TEST_F(CliConfigTest, SecretsOnlyWhenAskedAndThenPrivate)
{
    CliRun run = cli({"--quiet", "config", "export", path("plain.json")});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QJsonObject plain = ReadJson(path("plain.json"));
    // Without --with-secrets the export marks secrets as left out and holds none of the password
    // fields.
    EXPECT_FALSE(plain["secretsIncluded"].toBool());
    const QJsonObject settings = plain["settings"].toObject();
    EXPECT_FALSE(settings.contains("sip/sip.auth.password"));
    EXPECT_FALSE(settings["phonebook"].toObject().contains("ldapBindPassword"));
    for (auto it = settings.begin(); it != settings.end(); ++it)
        EXPECT_FALSE(it.value().toObject().contains("authenticationPassword")) << qPrintable(it.key());

    run = cli({"--quiet", "config", "export", path("secret.json"), "--with-secrets"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QJsonObject secret = ReadJson(path("secret.json"));
    EXPECT_TRUE(secret["secretsIncluded"].toBool());
    EXPECT_TRUE(secret["settings"].toObject()["sip/sip.auth.password"].toObject().contains("value"));
    // A file with secrets must give no read permission to the group or to others.
    EXPECT_EQ(QFile::permissions(path("secret.json")) & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());

    // Compared with the server, the left-out secrets are no difference.
    run = cli({"--quiet", "config", "diff", path("plain.json")});
    EXPECT_EQ(run.exitCode, Success) << qPrintable(run.out + run.err);

    // Neither do they travel in a support bundle.
    run = cli({"--quiet", "support-bundle", path("bundle.zip")});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    QFile bundle(path("bundle.zip"));
    ASSERT_TRUE(bundle.open(QIODevice::ReadOnly));
    const QByteArray zip = bundle.readAll();
    // "PK\x03\x04" is the signature that starts a ZIP local file header.
    EXPECT_TRUE(zip.startsWith("PK\x03\x04"));
    for (const char *entry : {"configuration.json", "version.txt", "messages.txt"})
        EXPECT_TRUE(zip.contains(entry)) << entry;
    EXPECT_TRUE(zip.contains("Communication test passed."));
    const QString sipPassword
        = secret["settings"].toObject()["sip/sip.auth.password"].toObject()["value"].toString();
    ASSERT_FALSE(sipPassword.isEmpty());
    // The SIP password, taken from the export with secrets, must not appear anywhere in the
    // bundle's bytes.
    EXPECT_FALSE(zip.contains(sipPassword.toUtf8()));
}

// Refused before connecting: no server is asked.
TEST(CliConfigFileTest, FilesAndAnswersRefusedBeforeConnecting)
{
    QTemporaryDir dir;
    const QString newer = dir.filePath("newer.json");
    // Schema version 99 is above the highest version this tool reads, which is 1.
    ASSERT_TRUE(WriteJson(
        newer, {{"format", "halvo-configuration"}, {"schemaVersion", 99}, {"settings", QJsonObject()}}));
    const QString current = dir.filePath("current.json");
    ASSERT_TRUE(WriteJson(current,
                          {{"format", "halvo-configuration"},
                           {"schemaVersion", 1},
                           {"settings", QJsonObject {{"system/prefix", QJsonObject {{"prefix", "0"}}}}}}));
    const QString other = dir.filePath("other.json");
    ASSERT_TRUE(WriteJson(other,
                          {{"format", "halvo-configuration"},
                           {"schemaVersion", 1},
                           {"settings", QJsonObject {{"system/prefix", QJsonObject {{"prefix", "9"}}}}}}));
    // Port 9 (discard) is never connected to: these end first.
    const QStringList server {"--telnet", "127.0.0.1:9"};

    CliRun run = RunCli(server + QStringList {"config", "diff", newer}, 30000);
    EXPECT_EQ(run.exitCode, BadInput);
    EXPECT_TRUE(run.err.contains("schema version 99; this tool reads up to version 1"))
        << qPrintable(run.err);

    // Without a terminal, apply needs --yes.
    run = RunCli(server + QStringList {"config", "apply", current}, 30000);
    EXPECT_EQ(run.exitCode, BadInput);
    EXPECT_TRUE(run.err.contains("without a terminal give --yes")) << qPrintable(run.err);

    // Two files need no server at all.
    run = RunCli({"--quiet", "config", "diff", current, "--against", other}, 30000);
    EXPECT_EQ(run.exitCode, DifferencesFound) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains("system/prefix.prefix")) << qPrintable(run.out);
    run = RunCli({"--quiet", "config", "diff", current, "--against", current}, 30000);
    // A file compared with itself gives no differences and Success.
    EXPECT_EQ(run.exitCode, Success) << qPrintable(run.err);
}

} // namespace
