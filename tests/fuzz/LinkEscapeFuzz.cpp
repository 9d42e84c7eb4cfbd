// The serial link's in-band escape filter: the server's DLE SOH x and DLE
// EOT x are taken out of the received bytes, everything else reaches the
// layer of the mode in force, in order, whatever the chunks the port
// delivers. Runs without link threads: the filter is all that is tested.
#include "FuzzCheck.h"
#include "link/CcfpDataLinkLayers.h"

#include <QLoggingCategory>

#include <cstdint>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Mode = TCcfpDataLinkLayers::LinkMode;
constexpr std::uint8_t Dle = TCcfpDataLinkLayers::Dle;
constexpr std::uint8_t Soh = TCcfpDataLinkLayers::Soh;
constexpr std::uint8_t Eot = TCcfpDataLinkLayers::Eot;

// What the link did with one run of input.
struct Observed
{
    Bytes all; // forwarded, in order, whatever the mode
    Bytes perMode[3]; // forwarded to each mode's layer
    std::vector<Mode> modes;
    int resets = 0;
    int threadStarts = 0;
    bool operator==(const Observed &) const = default;
};

class FilterProbe : public TCcfpDataLinkLayers
{
public:
    explicit FilterProbe(Observed &observed) : TCcfpDataLinkLayers(CommandMode), m_observed(observed)
    {
        OnModeChange = [this](TCcfpDataLinkLayers *, LinkMode mode) { m_observed.modes.push_back(mode); };
        OnProtocolReset = [this](TCcfpDataLinkLayers *) { ++m_observed.resets; };
    }

protected:
    void ForwardToLayer(LinkMode mode, TByteView bytes) override
    {
        FUZZ_CHECK(mode <= DumpMode);
        FUZZ_CHECK(!bytes.empty());
        m_observed.all.insert(m_observed.all.end(), bytes.begin(), bytes.end());
        m_observed.perMode[mode].insert(m_observed.perMode[mode].end(), bytes.begin(), bytes.end());
    }
    void startDefaultLayer() override { ++m_observed.threadStarts; }

private:
    Observed &m_observed;
};

// The escapes of a whole stream, found independently of the link's byte by
// byte state: DLE DLE is data, DLE SOH|EOT x is an escape unless x is DLE.
struct Expected
{
    Bytes data;
    std::vector<std::uint8_t> escapeKinds; // SOH or EOT
    int resets = 0;
};

Expected Scan(std::span<const std::uint8_t> in)
{
    Expected e;
    std::size_t i = 0;
    while (i < in.size()) {
        if (in[i] != Dle) {
            e.data.push_back(in[i++]);
            continue;
        }
        if (i + 1 >= in.size())
            break; // an escape still arriving
        const std::uint8_t second = in[i + 1];
        if (second != Soh && second != Eot) {
            e.data.insert(e.data.end(), {Dle, second});
            i += 2;
            continue;
        }
        if (i + 2 >= in.size())
            break;
        const std::uint8_t code = in[i + 2];
        if (code == Dle) {
            e.data.insert(e.data.end(), {Dle, second, Dle});
        } else {
            e.escapeKinds.push_back(second);
            if (second == Soh && code == TCcfpDataLinkLayers::ProtocolResetCode)
                ++e.resets;
        }
        i += 3;
    }
    return e;
}

Observed Run(Mode start, std::span<const std::uint8_t> stream, std::span<const std::uint8_t> cuts)
{
    Observed observed;
    {
        FilterProbe link(observed);
        link.SetMode(start);
        observed.modes.clear();
        std::size_t at = 0;
        for (std::size_t c = 0; at < stream.size(); ++c) {
            const std::size_t length = cuts.empty() ? stream.size() : 1 + cuts[c % cuts.size()] % 16;
            const auto chunk = stream.subspan(at, std::min(length, stream.size() - at));
            link.InputBytes(chunk);
            at += chunk.size();
        }
    }
    return observed;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

// Input: start mode, number of chunk lengths n, n chunk lengths, the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const Mode start = Mode(data[0] % 3);
    const std::size_t cutCount = std::min<std::size_t>(data[1] % 8, size - 2);
    const std::span<const std::uint8_t> cuts(data + 2, cutCount);
    const std::span<const std::uint8_t> stream(data + 2 + cutCount, size - 2 - cutCount);

    const Observed whole = Run(start, stream, {});
    const Expected expected = Scan(stream);
    FUZZ_CHECK(whole.all == expected.data);
    FUZZ_CHECK(whole.resets == expected.resets);

    // Each DLE EOT x goes back one mode: a change per escape, and a new link
    // thread exactly when that change re-enters default mode.
    std::size_t eots = 0;
    for (const std::uint8_t kind : expected.escapeKinds)
        eots += kind == Eot;
    FUZZ_CHECK(whole.modes.size() == eots);
    int entries = 0;
    Mode previous = start;
    for (const Mode mode : whole.modes) {
        entries += mode == Mode::DefaultMode && previous != Mode::DefaultMode;
        previous = mode;
    }
    FUZZ_CHECK(whole.threadStarts == entries);

    // The same stream in other chunks: the same bytes for the same layers.
    FUZZ_CHECK(Run(start, stream, cuts.empty() ? std::span<const std::uint8_t>(data, 1) : cuts) == whole);
    return 0;
}
