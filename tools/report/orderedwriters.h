#pragma once

#include "instrument/data/statcells.h"
#include "instrument/selection/instrumentselection.h"

#include <QLocale>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvane::report {

// Writes the texts of selections on worker threads and hands them back in the order they were
// added. Each worker has a cell writer of its own (its cache of date texts is not shared). With no
// workers the text is written at once, on the caller's thread.
class OrderedWriters {
public:
    using Selection = std::shared_ptr<const instrument::InstrumentSelection>;
    using Write = std::function<std::string(const instrument::InstrumentSelection &,
                                            const instrument::StatCellWriter &)>;

    // One instrument's outcome: its text, or why it has none (noDataText) when it cannot be shown.
    struct Done {
        std::string text;
        QString noData;
    };

    OrderedWriters(unsigned workers, const QLocale &locale, Write write);
    ~OrderedWriters();
    OrderedWriters(const OrderedWriters &) = delete;
    OrderedWriters &operator=(const OrderedWriters &) = delete;

    void add(Selection selection);
    // The next outcome in order: when it is ready, or (wait) once it is; none when it is not
    // ready yet without wait, or when every outcome added has been taken.
    std::optional<Done> next(bool wait);

private:
    struct Job {
        Selection selection;
        bool started = false;
        bool finished = false;
        Done done;
    };
    void work();
    Done run(const instrument::InstrumentSelection &s, const instrument::StatCellWriter &cells);

    QLocale m_locale;
    Write m_write;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs; // from the next to be taken on
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
    std::unique_ptr<instrument::StatCellWriter> m_ownCells; // without workers
};

} // namespace korvane::report
