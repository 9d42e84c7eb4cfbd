/*
 * Helpers for job tests that talk to a scripted fake server. Bytes builds little-endian confirm
 * data and wraps it in an NDU, and DataOf copies an NDU's data back out. ScriptedJobTest hooks the
 * link so that a subclass's answer() answers each request, offered later, unless the request's
 * describe() text is in silent. The fixture collects the job's progress, result and outcome, and
 * run() waits on them.
 */
#pragma once

#include "JobTestSupport.h"
#include "TestTimings.h"
#include "jobs/JobReports.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

// Little-endian byte writing for hand-made confirms.
class Bytes
{
public:
    Bytes &u8(int value)
    {
        m_bytes.push_back(std::uint8_t(value));
        return *this;
    }
    // Low byte first: u16(0x1234) writes 0x34 then 0x12, and u32 writes its low half first in the
    // same way. Bits above 16 are dropped by the masks.
    Bytes &u16(int value) { return u8(value & 0xFF).u8((value >> 8) & 0xFF); }
    Bytes &u32(std::uint32_t value) { return u16(int(value & 0xFFFF)).u16(int(value >> 16)); }
    // The text and its terminating 0, padded with 0 to width when given.
    Bytes &text(const std::string &text, std::size_t width = 0)
    {
        for (char c : text)
            u8(c);
        u8(0);
        // The width includes the terminator: text("ab", 20) writes 20 bytes. Text of width or more
        // characters is written whole, with no padding.
        for (std::size_t n = text.size() + 1; n < width; ++n)
            u8(0);
        return *this;
    }
    Bytes &raw(const std::vector<std::uint8_t> &bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    TEventNdu ndu(std::uint8_t event, std::uint8_t subEvent) const
    {
        TEventNdu ndu;
        ndu.Bytes[0] = event;
        ndu.Bytes[1] = subEvent;
        // The data length comes from the bytes collected so far. Event and sub-event are bytes 0
        // and 1.
        ndu.SetDataLength(std::uint16_t(m_bytes.size()));
        std::copy(m_bytes.begin(), m_bytes.end(), ndu.Data());
        return ndu;
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

inline std::vector<std::uint8_t> DataOf(const TEventNdu &ndu)
{
    return {ndu.Data(), ndu.Data() + ndu.DataLength()};
}

// A job host whose fake server answers each request with what answer()
// returns for its description; a description in silent goes unanswered.
template<class Job> class ScriptedJobTest : public JobHostTest
{
protected:
    void SetUp() override
    {
        JobHostTest::SetUp();
        // A silent request returns before answer() is called, yet it still appears in link.sent().
        // That lets tests see the request whose confirm never came.
        link.onSend = [this](const TEventNdu &request, int) {
            if (silent.count(describe(request)))
                return;
            for (const TEventNdu &reply : answer(request))
                offerLater(reply);
        };
        OnJobProgress<Job>(host.get(), host.get(),
                           [this](const typename Job::Progress &p) { progress.push_back(p); });
        OnJobFinished<Job>(host.get(), host.get(),
                           [this](const TJobResult &r, const typename Job::Outcome &o) {
                               result = r;
                               outcome = o;
                               finished = true;
                           });
    }

    // Short description of a request: "band 3", "stat 12", ...
    virtual std::string describe(const TEventNdu &request) const = 0;
    virtual std::vector<TEventNdu> answer(const TEventNdu &request) = 0;

    void run(std::unique_ptr<Job> job)
    {
        // finished is reset so one fixture can run several jobs in a row. The confirm timeout from
        // TestTimings keeps silent cases short. The wait allows up to 30 s.
        finished = false;
        job->setConfirmTimeout(TestTimings::ConfirmTimeoutMs);
        host->Start(std::move(job));
        ASSERT_TRUE(waitFor([this] { return finished; }, 30000));
        ASSERT_TRUE(waitForJobsToEnd());
    }

    std::vector<std::string> sent() const
    {
        // This covers every request the link has sent since SetUp, including earlier runs in the
        // same test.
        std::vector<std::string> described;
        for (const TEventNdu &request : link.sent())
            described.push_back(describe(request));
        return described;
    }

    std::set<std::string> silent;
    std::vector<typename Job::Progress> progress;
    TJobResult result;
    typename Job::Outcome outcome {};
    bool finished = false;
};
