// The configuration document, its comparison and the order an apply writes in.
#include "data/ConfigDocument.h"
#include "data/ConfigApplyPlan.h"
#include "data/ConfigDiff.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable failures: gtest finds it beside QString.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A document as read from a server. It holds three kinds of secret: a user password, an LDAP bind
// password, and a SIP unit holding only a password. It also holds ordinary units and a read-only
// shelf unit.
TConfigDocument Server()
{
    TConfigDocument d;
    d.ToolVersion = "1.0";
    d.Exported = QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC);
    d.Settings["system/prefix"] = {{"prefix", "0"}};
    d.Settings["card/1/2"] = {{"gainTx", -3}, {"gainRx", 0}};
    d.Settings["rfp/4"] = {{"band", 1}, {"slot", 3}};
    d.Settings["user/7"] = {{"ipei", "00077 0000007"},
                            {"name", "Desk"},
                            {"authenticationPassword", "pw7"},
                            {"txGain", 0},
                            {"rxGain", 0}};
    d.Settings["phonebook"] = {{"ldapUri", "ldap://a"}, {"ldapBindPassword", "bind"}};
    d.Settings["sip/sip.auth.password"] = {{"value", "sippw"}};
    d.ReadOnly["shelf/1"] = {{"softwarePcs", "PCS04G"}, {"temperatureMilliCelsius", 31500}};
    return d;
}

// Names each difference by its setting, with ! marking a read-only one, so an expected list reads
// as one string per difference.
std::vector<QString> Settings(const std::vector<TConfigDifference> &differences)
{
    std::vector<QString> names;
    for (const auto &d : differences)
        names.push_back(d.Setting() + (d.ReadOnly ? "!" : ""));
    return names;
}

// Renders a plan as its units in write order: - for a removal, + for a creation and no sign for a
// change to an existing unit.
std::vector<QString> Order(const std::vector<TConfigWrite> &plan)
{
    std::vector<QString> order;
    for (const auto &w : plan) {
        const char *action = w.Kind == TConfigWrite::Action::Remove ? "-"
            : w.Kind == TConfigWrite::Action::Create                ? "+"
                                                                    : "";
        order.push_back(action + w.Unit);
    }
    return order;
}

TEST(ConfigDocumentTest, JsonRoundTripKeepsEverything)
{
    TConfigDocument d = Server();
    d.ReadErrors << "sip: no confirm";
    d.ServerTime = QDateTime(QDate(2026, 12, 1), QTime(9, 59, 58));
    QString error;
    // FromJson returns an empty optional and fills error on failure. The round trip must restore
    // settings, read-only values, read errors and the export time.
    const auto back = TConfigDocument::FromJson(d.ToJson(), &error);
    ASSERT_TRUE(back) << qPrintable(error);
    EXPECT_EQ(back->Settings, d.Settings);
    EXPECT_EQ(back->ReadOnly, d.ReadOnly);
    EXPECT_EQ(back->ReadErrors, d.ReadErrors);
    EXPECT_EQ(back->Exported, d.Exported);
    const QJsonObject root = QJsonDocument::fromJson(d.ToJson()).object();
    EXPECT_EQ(root["format"].toString(), "halvo-configuration");
    EXPECT_EQ(root["schemaVersion"].toInt(), 1);
    // The file header marks the format and schema version that loading checks, and says whether
    // secrets are in the file.
    EXPECT_TRUE(root["secretsIncluded"].toBool());
}

TEST(ConfigDocumentTest, FilesItCannotTrustAreRefusedWithAReason)
{
    const struct
    {
        const char *json;
        const char *reason;
    } cases[] = {
        {R"({"format":"halvo-configuration","schemaVersion":2,"settings":{}})", "schema version 2"},
        {R"({"format":"halvo-configuration","schemaVersion":0,"settings":{}})", "no valid schema version"},
        {R"({"format":"something-else","schemaVersion":1})", "Not a configuration file"},
        {R"({"format":"halvo-configuration","schemaVersion":1,"settings":{"system/prefix":"0"}})", "damaged"},
        {R"([1, 2])", "Not a configuration file"},
        {"{\"format\":", "Not a configuration file"},
    };
    // Each refusal must name its reason. The cases are a newer schema, a zero schema version, a
    // wrong format, a unit that is not an object, a top level that is not an object, and text that
    // is no complete JSON.
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(TConfigDocument::FromJson(c.json, &error)) << c.json;
        EXPECT_TRUE(error.contains(c.reason)) << c.json << " -> " << qPrintable(error);
    }
}

TEST(ConfigDocumentTest, SecretsLeaveTheDocumentAndTheirFileIsPrivate)
{
    // WithoutSecrets drops only the secret fields and keeps the rest of each unit.
    const TConfigDocument plain = Server().WithoutSecrets();
    EXPECT_FALSE(plain.HasSecrets());
    EXPECT_FALSE(plain.Settings["user/7"].contains("authenticationPassword"));
    EXPECT_EQ(plain.Settings["user/7"]["name"].toString(), "Desk");
    EXPECT_FALSE(plain.Settings["phonebook"].contains("ldapBindPassword"));
    EXPECT_EQ(plain.Settings["phonebook"]["ldapUri"].toString(), "ldap://a");
    // A unit holding nothing but the secret goes with it.
    EXPECT_FALSE(plain.Settings.contains("sip/sip.auth.password"));
    // Neither secret value may appear anywhere in the JSON text.
    EXPECT_FALSE(plain.ToJson().contains("pw7"));
    EXPECT_FALSE(plain.ToJson().contains("sippw"));

    QTemporaryDir dir;
    QString error;
    const QString secret = dir.filePath("secret.json");
    // Saving a document with secrets leaves no group or other permission bits on the file.
    ASSERT_TRUE(Server().Save(secret, &error)) << qPrintable(error);
    EXPECT_EQ(QFile::permissions(secret)
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // A file that was readable by others becomes private when secrets go in.
    const QString reused = dir.filePath("reused.json");
    ASSERT_TRUE(plain.Save(reused, &error));
    QFile::setPermissions(reused, QFile::permissions(reused) | QFile::ReadOther);
    ASSERT_TRUE(Server().Save(reused, &error));
    EXPECT_FALSE(QFile::permissions(reused) & QFile::ReadOther);
    // Loading the private file back restores the secrets along with every other setting.
    const auto loaded = TConfigDocument::Load(secret, &error);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Settings, Server().Settings);
}

TEST(ConfigDiffTest, NamesEachSettingThatDiffers)
{
    const TConfigDocument server = Server();
    TConfigDocument file = server.WithoutSecrets();
    file.Settings["system/prefix"]["prefix"] = "9";
    file.Settings["rfp/4"].remove("slot"); // not the file's to say
    file.Settings["rfp/5"] = {{"band", 2}}; // the server has no such RFP
    file.Settings.remove("card/1/2"); // the server's card stays listed
    file.ReadOnly["shelf/1"]["softwarePcs"] = "PCS03A";
    // The expected editable differences come sorted by setting name, one per field, with the
    // read-only difference after them.
    const auto differences = TConfigDiff::Compare(file, server);
    const std::vector<QString> expected {"card/1/2.gainRx", "card/1/2.gainTx", "rfp/5.band",
                                         "system/prefix.prefix", "shelf/1.softwarePcs!"};
    EXPECT_EQ(Settings(differences), expected);
    EXPECT_TRUE(TConfigDiff::Compare(server, server).empty());
    // Left-out secrets are no difference.
    EXPECT_TRUE(TConfigDiff::Compare(server.WithoutSecrets(), server).empty());
}

TEST(ConfigDiffTest, PrintedDifferencesNeverShowASecret)
{
    TConfigDocument file = Server();
    file.Settings["user/7"]["authenticationPassword"] = "new, secret";
    file.Settings["user/7"]["name"] = "Desk, \"front\"";
    // Changing the password and the name gives two differences. The password is printed masked in
    // both the text and the CSV output.
    const auto differences = TConfigDiff::Compare(file, Server());
    ASSERT_EQ(differences.size(), 2u);
    const QString text = TConfigDiff::ToText(differences, "Server");
    const QString csv = QString::fromUtf8(TConfigDiff::ToCsv(differences, "Server"));
    for (const QString &printed : {text, csv}) {
        EXPECT_FALSE(printed.contains("secret")) << qPrintable(printed);
        EXPECT_FALSE(printed.contains("pw7")) << qPrintable(printed);
        EXPECT_TRUE(printed.contains("********")) << qPrintable(printed);
    }
    // Skipping empty parts drops the piece after the final CR LF, leaving the header and two rows.
    const QStringList lines = csv.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Setting,File,Server,Read-only");
    // The name holds a comma and quotes, so CSV wraps it and doubles each quote. The Read-only
    // column reads no.
    EXPECT_EQ(lines[2], R"(user/7.name,"Desk, ""front""",Desk,no)");
    EXPECT_TRUE(text.startsWith("Setting ")) << qPrintable(text);
    // No differences print as nothing, not even a header.
    EXPECT_TRUE(TConfigDiff::ToText({}, "Server").isEmpty());
}

TEST(ConfigApplyPlanTest, WritesOnlyWhatDiffersInTheServersOrder)
{
    const TConfigDocument server = Server();
    TConfigDocument file = server.WithoutSecrets();
    file.Settings["user/7"]["name"] = "Front desk";
    file.Settings["user/8"] = {{"ipei", "00077 0000008"}, {"name", "New"}};
    file.Settings["card/1/2"]["gainTx"] = 2;
    file.Settings["system/prefix"]["prefix"] = "9";
    // sip/sip.tos is absent on the server, yet it is planned as a change, not a creation.
    file.Settings["sip/sip.tos"] = {{"value", "0"}};
    file.Settings["unknown/1"] = {{"x", 1}};
    QStringList leftAlone;
    // Writes follow a fixed order by kind: system, then cards, then SIP, then users, with the new
    // user created last. rfp/4 is unchanged and gets no write, and the unit of unknown kind is
    // left alone with a reason.
    const auto plan = TConfigApplyPlan::Plan(file, server, &leftAlone);
    const std::vector<QString> expected {"system/prefix", "card/1/2", "sip/sip.tos", "user/7", "+user/8"};
    EXPECT_EQ(Order(plan), expected);
    EXPECT_EQ(leftAlone.size(), 1);
    EXPECT_TRUE(leftAlone.value(0).startsWith("unknown/1")) << qPrintable(leftAlone.value(0));

    // The change carries the server's values where the file is silent, the
    // password it left out among them, and names only the changed field.
    const TConfigWrite &user = plan[3];
    EXPECT_EQ(user.Fields, QStringList {"name"});
    EXPECT_EQ(user.Values["authenticationPassword"].toString(), "pw7");
    EXPECT_EQ(user.Values["name"].toString(), "Front desk");
}

TEST(ConfigApplyPlanTest, UsersTheFileLacksOrHoldsWithAnotherHandsetAreReplaced)
{
    const TConfigDocument server = Server();
    TConfigDocument file = server;
    // A user whose IPEI differs is not changed in place: it is removed and created again.
    file.Settings["user/7"]["ipei"] = "00077 0000099";
    file.Settings.remove("rfp/4");
    file.Settings["user/3"] = {{"ipei", "00077 0000003"}};
    TConfigDocument serverWithMore = server;
    serverWithMore.Settings["user/12"] = {{"ipei", "00077 0000012"}};
    QStringList leftAlone;
    // user/12 exists only on the server and is removed. rfp/4 is missing from the file but is left
    // alone and reported, unlike a user.
    const auto plan = TConfigApplyPlan::Plan(file, serverWithMore, &leftAlone);
    // Removals first, so a freed handset or number can be taken again.
    const std::vector<QString> expected {"-user/12", "-user/7", "+user/3", "+user/7"};
    EXPECT_EQ(Order(plan), expected);
    EXPECT_EQ(leftAlone, QStringList {"rfp/4: not in the file; left as the server has it"});
}

TEST(ConfigApplyPlanTest, ReadBackNamesWhatDidNotTake)
{
    const TConfigDocument server = Server();
    TConfigDocument file = server;
    file.Settings["system/prefix"]["prefix"] = "9";
    file.Settings["rfp/4"]["band"] = 2;
    file.Settings.remove("user/7");
    // Three writes: the prefix change, the band change and the removal of user/7.
    const auto plan = TConfigApplyPlan::Plan(file, server);
    ASSERT_EQ(plan.size(), 3u);

    TConfigDocument readBack = server;
    readBack.Settings["system/prefix"]["prefix"] = "9";
    // NotTaken compares the planned writes with a fresh read-back. Here only the prefix took.
    const auto notTaken = TConfigApplyPlan::NotTaken(plan, readBack);
    // The band kept its value and the user is still there.
    std::vector<QString> names = Settings(notTaken);
    EXPECT_EQ(names.front(), "rfp/4.band");
    // A removal that did not take reports every field of the user, here its five fields.
    EXPECT_EQ(
        std::count_if(names.begin(), names.end(), [](const QString &n) { return n.startsWith("user/7."); }),
        server.Settings["user/7"].size());

    readBack.Settings["rfp/4"]["band"] = 2;
    readBack.Settings.remove("user/7");
    // Once every planned write shows in the read-back, nothing is reported.
    EXPECT_TRUE(TConfigApplyPlan::NotTaken(plan, readBack).empty());
}

} // namespace
