/*
 * Spreads the writing of reports over threads while one queue, m_jobs, keeps the order. add
 * appends a job, a worker claims the first unstarted one and writes it with the mutex released,
 * and next gives out only the front job. The mutex guards the queue and the stop flag. One
 * condition variable serves the workers and next alike, hence notify_all.
 */
#include "tools/report/orderedwriters.h"

#include "tools/report/reportoutput.h"

namespace korvane::report {

OrderedWriters::OrderedWriters(unsigned workers, const QLocale &locale, Write write)
    : m_locale(locale), m_write(std::move(write))
{
    if (workers == 0)
        m_ownCells = std::make_unique<instrument::StatCellWriter>(locale);
    for (unsigned i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { work(); });
}

OrderedWriters::~OrderedWriters()
{
    {
        std::lock_guard lock(m_mutex);
        // Workers look for unstarted jobs before they heed this flag, so jobs still queued are
        // written before the joins below return.
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

OrderedWriters::Done OrderedWriters::run(const instrument::InstrumentSelection &s,
                                         const instrument::StatCellWriter &cells)
{
    Done done;
    if (s.shown())
        done.text = m_write(s, cells);
    else
        done.noData = noDataText(s);
    return done;
}

void OrderedWriters::add(Selection selection)
{
    if (m_threads.empty()) {
        Job job;
        job.done = run(*selection, *m_ownCells);
        // Stored as finished, so next has nothing to wait for in this mode.
        job.started = job.finished = true;
        m_jobs.push_back(std::move(job));
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        Job job;
        job.selection = std::move(selection);
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void OrderedWriters::work()
{
    const instrument::StatCellWriter cells(m_locale);
    std::unique_lock lock(m_mutex);
    for (;;) {
        Job *job = nullptr;
        m_changed.wait(lock, [&] {
            for (Job &j : m_jobs)
                if (!j.started) {
                    job = &j;
                    return true;
                }
            return m_stopping;
        });
        if (!job)
            return;
        job->started = true;
        // This copy of the pointer keeps the selection alive while the lock is released.
        const Selection selection = job->selection;
        lock.unlock();
        Done done = run(*selection, cells);
        lock.lock();
        // A deque keeps the addresses of its elements while only its front is taken.
        job->done = std::move(done);
        job->finished = true;
        job->selection.reset();
        m_changed.notify_all();
    }
}

std::optional<OrderedWriters::Done> OrderedWriters::next(bool wait)
{
    std::unique_lock lock(m_mutex);
    if (m_jobs.empty())
        return std::nullopt;
    if (!m_jobs.front().finished) {
        if (!wait)
            return std::nullopt;
        // A later job may finish first but stays queued: with A running and B done, this waits for
        // A.
        m_changed.wait(lock, [&] { return m_jobs.front().finished; });
    }
    Done done = std::move(m_jobs.front().done);
    m_jobs.pop_front();
    return done;
}

} // namespace korvane::report
