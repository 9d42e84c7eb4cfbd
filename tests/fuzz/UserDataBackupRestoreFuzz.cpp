// Restoring the user database from a backup file, against a server that
// takes every part (or refuses one the input names): the parts sent are
// the file, in order, each within a part's size and with the sum of its
// bytes; an empty last part carries the sum of the whole file; a refused
// part is the last one sent; an empty file sends nothing.
#include "FuzzFile.h"
#include "events/EventMessagesGateway.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "jobs/UserDataBackup.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Mode = TUserDataBackup::Mode;

constexpr std::uint8_t UserData = 0x22;
constexpr std::uint8_t RestoreReq = 0x37;
constexpr std::uint8_t RecInd = 0x38;
constexpr std::uint8_t RecRes = 0x39;

std::uint8_t Sum(const std::uint8_t *begin, const std::uint8_t *end)
{
    return std::uint8_t(std::accumulate(begin, end, 0u));
}

TEventNdu Answer(std::uint8_t status)
{
    TEventNdu ndu;
    ndu.Bytes[0] = UserData;
    ndu.Bytes[1] = RecRes;
    ndu.SetDataLength(1);
    ndu.Data()[0] = status;
    return ndu;
}

// The server: records the requests on the job's thread and answers each on
// the host's thread, refusing one part when told to.
struct Server
{
    std::optional<int> refusedPart;
    std::uint8_t refusal = TUserDataBackup::CheckSumStatus;

    std::mutex lock;
    std::vector<TEventNdu> sent;
    std::vector<TEventNdu> answers;

    void Receive(const TEventNdu &request)
    {
        std::lock_guard guard(lock);
        sent.push_back(request);
        const int part = int(sent.size()) - 2;
        answers.push_back(
            Answer(refusedPart && part == *refusedPart ? refusal : TUserDataBackup::AcceptedStatus));
    }

    std::vector<TEventNdu> TakeAnswers()
    {
        std::lock_guard guard(lock);
        return std::exchange(answers, {});
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    static QCoreApplication application(*argc, *argv);
    return 0;
}

// Input: a byte naming the part to refuse (none when above 15), the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const FuzzFolder folder;
    static const TEventMessagesGateway gateway;
    const std::uint8_t *image = data + 1;
    const std::size_t imageSize = size - 1;
    const QString file = folder.write(QStringLiteral("users.udb"), image, imageSize);

    Server server;
    if (data[0] < 16) {
        server.refusedPart = data[0] & 7;
        server.refusal = data[0] < 8 ? TUserDataBackup::CheckSumStatus : 9;
    }
    TJobHost host(TJobConnection {[&server](TEventNduPtr record) { server.Receive(*record); }, &gateway});
    std::vector<int> percents;
    std::optional<TUserDataBackup::Outcome> outcome;
    QObject context;
    OnJobProgress<TUserDataBackup>(&host, &context, [&](const TUserDataBackup::Progress &progress) {
        FUZZ_CHECK(progress.Direction == Mode::Restore);
        percents.push_back(progress.Value);
    });
    OnJobFinished<TUserDataBackup>(
        &host, &context, [&](const TJobResult &, const TUserDataBackup::Outcome &o) { outcome = o; });
    auto job = std::make_unique<TUserDataBackup>(Mode::Restore, file);
    job->setConfirmTimeout(5000);
    FUZZ_CHECK(host.Start(std::move(job)) == TJobHost::StartResult::Started);
    while (!outcome) {
        for (const TEventNdu &answer : server.TakeAnswers())
            host.Receive(answer);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    const std::vector<TEventNdu> &sent = server.sent;
    if (imageSize == 0) {
        FUZZ_CHECK(!outcome->Succeeded && outcome->Failure == TUserDataBackup::Error::File);
        FUZZ_CHECK(sent.empty());
        return 0;
    }
    FUZZ_CHECK(!sent.empty() && sent[0].Event() == UserData && sent[0].SubEvent() == RestoreReq);
    Bytes restored;
    for (std::size_t i = 1; i < sent.size(); ++i) {
        const TEventNdu &part = sent[i];
        FUZZ_CHECK(part.Event() == UserData && part.SubEvent() == RecInd);
        FUZZ_CHECK(part.DataLength() >= 1 && part.DataLength() <= 1 + TUserDataBackup::MaxPart);
        const std::uint8_t *bytes = part.Data() + 1;
        const std::uint8_t *end = part.Data() + part.DataLength();
        const bool last = bytes == end;
        FUZZ_CHECK(part.Data()[0] == (last ? Sum(image, image + imageSize) : Sum(bytes, end)));
        // Only the last part is empty, and nothing follows a refused one.
        FUZZ_CHECK(!last || i + 1 == sent.size());
        FUZZ_CHECK(!server.refusedPart || int(i) - 1 <= *server.refusedPart);
        restored.insert(restored.end(), bytes, end);
    }
    FUZZ_CHECK(std::equal(restored.begin(), restored.end(), image, image + restored.size()));
    FUZZ_CHECK(std::is_sorted(percents.begin(), percents.end()));

    const std::size_t parts = (imageSize + TUserDataBackup::MaxPart - 1) / TUserDataBackup::MaxPart + 1;
    if (server.refusedPart && std::size_t(*server.refusedPart) < parts) {
        FUZZ_CHECK(!outcome->Succeeded);
        FUZZ_CHECK(outcome->Failure
                   == (server.refusal == TUserDataBackup::CheckSumStatus ? TUserDataBackup::Error::CheckSum
                                                                         : TUserDataBackup::Error::Refused));
        FUZZ_CHECK(sent.size() == std::size_t(*server.refusedPart) + 2);
    } else {
        FUZZ_CHECK(outcome->Succeeded);
        FUZZ_CHECK(restored.size() == imageSize && sent.size() == parts + 1);
        FUZZ_CHECK(outcome->Bytes == qint64(imageSize));
        FUZZ_CHECK(!percents.empty() && percents.back() == 100);
    }
    return 0;
}
