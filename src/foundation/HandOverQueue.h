#pragma once

#include <mutex>
#include <utility>
#include <vector>

// What other threads hand to an object's own thread, in order. The items
// pass under a std::mutex rather than inside a queued call, so that the
// hand-over is one ThreadSanitizer can see (Qt's posted-event queue is not
// instrumented).
template<class T> class THandOverQueue
{
public:
    // Any thread. True for the first item since the last Take: the caller
    // then posts the call that takes them.
    bool Put(T item)
    {
        std::lock_guard lock(m_lock);
        m_items.push_back(std::move(item));
        return !std::exchange(m_posted, true);
    }

    // The owning thread: everything handed over so far, oldest first.
    std::vector<T> Take()
    {
        std::lock_guard lock(m_lock);
        m_posted = false;
        return std::exchange(m_items, {});
    }

private:
    std::mutex m_lock;
    std::vector<T> m_items;
    bool m_posted = false;
};
