// Collecting the server's log files: whatever names and parts the server
// sends, every file is written inside the chosen folder and nowhere else,
// under a name of one component; a part is acknowledged only when it
// continues its file, each file saved holds exactly its acknowledged parts,
// and the texts shown carry no control characters.
#include "FuzzFile.h"
#include "events/EventMessagesGateway.h"
#include "events/SystemOptionsEventGateway.h"
#include "jobs/SystemLogCollection.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <map>

namespace {

using Kind = TSystemLogCollection::TStep::Kind;
constexpr std::uint8_t SystemOptions = 0x24;
constexpr std::uint8_t LogMessages[] = {0xA1, 0xA2, 0xA3, 0xA4};

// Every file below the folder, by path relative to it.
QStringList FilesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

// Input: messages, each a selector byte (which log message), a length byte
// and that many data bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const FuzzFolder root;
    static const TEventMessagesGateway gateway;
    const auto &options = gateway.family<TSystemOptionsEventGateway>();
    // The collection's folder is one level down, so a file written beside
    // it would show in the root.
    const QString folder = root.filePath(QStringLiteral("logs"));
    QDir(folder).removeRecursively();
    FUZZ_CHECK(QDir().mkpath(folder));
    // A file the server must never replace.
    const QString existing = QDir(folder).filePath(QStringLiteral("existing.log"));
    {
        QFile file(existing);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write("kept") == 4);
    }

    TSystemLogCollection collection(folder);
    // What each accepted file number should hold.
    std::map<std::uint32_t, QByteArray> expected;
    std::size_t at = 0;
    while (size - at >= 2) {
        const std::uint8_t subEvent = LogMessages[data[at] % 4];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        TEventNdu ndu;
        ndu.Bytes[0] = SystemOptions;
        ndu.Bytes[1] = subEvent;
        ndu.SetDataLength(std::uint16_t(length));
        std::copy_n(data + at + 2, length, ndu.Data());
        at += 2 + length;

        const auto event = gateway.DecodeNdu(ndu);
        FUZZ_CHECK(event);
        const TSystemLogCollection::TStep step = collection.Receive(*event, options);
        // The texts go to the status bar, the trace and a terminal: no
        // control character of the server's reaches them.
        for (const QChar c : step.Text)
            FUZZ_CHECK(c.unicode() >= 0x20 && (c.unicode() < 0x7F || c.unicode() >= 0xA0));
        // The server is answered for every file start and part.
        if (step.What == Kind::FileStarted || step.What == Kind::FileRejected
            || step.What == Kind::PartAcknowledged || step.What == Kind::PartRejected)
            FUZZ_CHECK(step.Response != nullptr);
        // A message that does not decode is ignored, whatever it started to hold.
        if (event->Error) {
            FUZZ_CHECK(step.What == Kind::Ignored && !step.Response);
            continue;
        }
        if (const auto *start = event->As<TGetSystemLogFileStartInd>();
            start && step.What == Kind::FileStarted) {
            FUZZ_CHECK(!expected.count(start->FileNumber));
            expected[start->FileNumber];
        }
        if (const auto *part = event->As<TGetSystemLogFileInd>()) {
            const auto file = expected.find(part->FileNumber);
            const bool continues
                = file != expected.end() && part->Offset == std::uint32_t(file->second.size());
            FUZZ_CHECK((step.What == Kind::PartAcknowledged) == continues);
            if (continues)
                file->second.append(reinterpret_cast<const char *>(part->Content.data()),
                                    qsizetype(part->Content.size()));
        }
    }

    const QString canonical = QFileInfo(folder).canonicalFilePath();
    QStringList written {QStringLiteral("existing.log")};
    for (const TFileNameAndNumberBinder::TSaved &saved : collection.Save()) {
        FUZZ_CHECK(expected.count(std::uint32_t(saved.FileNumber)));
        // One component, directly inside the folder.
        const QFileInfo info(saved.Path);
        FUZZ_CHECK(QFileInfo(info.absolutePath()).canonicalFilePath() == canonical);
        FUZZ_CHECK(info.fileName() != QLatin1String(".") && info.fileName() != QLatin1String(".."));
        if (!saved.Ok)
            continue;
        FUZZ_CHECK(FuzzFolder::read(saved.Path) == expected[std::uint32_t(saved.FileNumber)]);
        written.append(info.fileName());
    }
    written.sort();
    FUZZ_CHECK(FilesBelow(folder) == written);
    FUZZ_CHECK(
        FilesBelow(root.path()).filter(QRegularExpression(QStringLiteral("^(?!logs(/|$))"))).isEmpty());
    FUZZ_CHECK(FuzzFolder::read(existing) == "kept");
    return 0;
}
