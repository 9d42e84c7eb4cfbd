#include "InstallationModel.h"

#include <QFileInfo>
#include <QSettings>

namespace {

InstallationModel::Rfp MakeRfp(int number)
{
    InstallationModel::Rfp rfp;
    rfp.number = std::uint16_t(number);
    rfp.pcs = "PCS:" + QByteArray::number(10 + number % 5) + "A";
    rfp.partNumber = "PN:" + QByteArray::number(14000 + number);
    rfp.cableDelay = std::uint16_t(20 + number % 7);
    return rfp;
}

// The first shelf carries the CPU, every shelf IWU cards in slots 2 and 3.
void FitDefaultCards(InstallationModel::Shelf &shelf, int index)
{
    for (int slot = 0; slot < InstallationModel::CardSlots; ++slot) {
        auto &card = shelf.cards[std::size_t(slot)];
        if (slot == 0 && index == 0)
            card.type = "CPU";
        else if (slot == 1 || slot == 2)
            card.type = "IWU";
        card.hardwarePcs = card.type.isEmpty() ? QByteArray() : "HW-0" + QByteArray::number(slot + 1);
    }
}

QByteArray Latin1(const QVariant &value)
{
    return value.toString().toLatin1();
}

} // namespace

InstallationModel::InstallationModel()
{
    for (int i = 0; i < MaxShelves; ++i)
        FitDefaultCards(shelves[std::size_t(i)], i);
    for (int number = 0; number < 16; ++number)
        rfps.append(MakeRfp(number));
    logFiles = {{"system.log", QByteArray(2500, 'S')}, {"calls.log", "call 1\ncall 2\n"}};
}

bool InstallationModel::hasCard(int shelf, int card) const
{
    return shelf >= 1 && shelf <= shelfCount && card >= 1 && card <= CardSlots
        && !shelves[std::size_t(shelf - 1)].cards[std::size_t(card - 1)].type.isEmpty();
}

bool InstallationModel::load(const QString &path, QString *error)
{
    if (!QFileInfo(path).isReadable()) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        *error = QStringLiteral("%1 is not a valid configuration file").arg(path);
        return false;
    }

    file.beginGroup("installation");
    shelfCount = file.value("shelves", shelfCount).toInt();
    users = std::uint16_t(file.value("users", users).toUInt());
    sipSupported = file.value("sip", sipSupported).toBool();
    const int rfpCount = file.value("rfps", int(rfps.size())).toInt();
    if (file.contains("password"))
        password = Latin1(file.value("password"));
    file.endGroup();
    if (shelfCount < 1 || shelfCount > MaxShelves || rfpCount < 0 || rfpCount > MaxRfps) {
        *error = QStringLiteral("shelves must be 1 to 8 and rfps 0 to 512");
        return false;
    }
    rfps.clear();
    for (int number = 0; number < rfpCount; ++number)
        rfps.append(MakeRfp(number));

    file.beginGroup("software");
    softwarePartNumber = Latin1(file.value("partNumber", QString::fromLatin1(softwarePartNumber)));
    softwarePcs = Latin1(file.value("pcs", QString::fromLatin1(softwarePcs)));
    systemAri = Latin1(file.value("systemAri", QString::fromLatin1(systemAri)));
    nativeAri = Latin1(file.value("nativeAri", QString::fromLatin1(nativeAri)));
    programDate = Latin1(file.value("programDate", QString::fromLatin1(programDate)));
    file.endGroup();

    for (int i = 0; i < shelfCount; ++i) {
        const QString key = QStringLiteral("cards/shelf%1").arg(i + 1);
        if (!file.contains(key))
            continue;
        // A list of eight card types; "-" or nothing for an empty slot.
        const QStringList types = file.value(key).toStringList();
        for (int slot = 0; slot < CardSlots; ++slot) {
            auto &card = shelves[std::size_t(i)].cards[std::size_t(slot)];
            const QString type = slot < types.size() ? types[slot].trimmed() : QString();
            card.type = type == QLatin1String("-") ? QByteArray() : type.toLatin1();
            card.hardwarePcs = card.type.isEmpty() ? QByteArray() : "HW-0" + QByteArray::number(slot + 1);
        }
    }

    file.beginGroup("transfer");
    segmentSize = file.value("segmentSize", segmentSize).toInt();
    logPartSize = file.value("logPartSize", logPartSize).toInt();
    file.endGroup();
    if (segmentSize < 1 || logPartSize < 1 || logPartSize > 2091) {
        *error = QStringLiteral("segmentSize must be at least 1 and logPartSize 1 to 2091");
        return false;
    }

    const int logCount = file.beginReadArray("logs");
    if (logCount > 0) {
        logFiles.clear();
        for (int i = 0; i < logCount; ++i) {
            file.setArrayIndex(i);
            LogFile log;
            log.name = Latin1(file.value("name"));
            log.content = QByteArray(file.value("size", 100).toInt(), char('a' + i % 26));
            logFiles.append(log);
        }
    }
    file.endArray();

    file.beginGroup("faults");
    faults.wrongLengths = file.value("wrongLengths", false).toBool();
    faults.textsWithoutNul = file.value("textsWithoutNul", false).toBool();
    faults.heldShortBy = file.value("heldShortBy", 0).toUInt();
    faults.stallAfter = file.value("stallAfter", -1).toInt();
    const QStringList answers = file.value("answers").toStringList();
    file.endGroup();
    faults.answers.clear();
    for (const QString &text : answers) {
        const std::optional<AnswerFault> fault = AnswerFault::parse(text, error);
        if (!fault)
            return false;
        faults.answers.append(*fault);
    }
    return true;
}
