#pragma once

#include "ledger/ledger.h"

// Files as the ledger records them, made up without a network file: file n (1, 2, ...) has its
// newest day n days after 2026-03-01 and publishes it for the 24 instruments.
namespace korvane::testsupport {

inline ledger::FileRecord syntheticRecord(int n)
{
    ledger::FileRecord file;
    file.newest = QDate(2026, 3, 1).addDays(n);
    file.version = QStringLiteral("1.100");
    for (int id = 1; id <= 24; ++id) {
        instrument::live::PublishedDay day;
        day.id = id;
        day.date = file.newest;
        day.signal = (id + n) % 2 == 0 ? instrument::Signal::Buy : instrument::Signal::Sell;
        day.close = 100.0 + id + n / 4.0;
        day.nextSignalDate = file.newest.addDays(1);
        day.stops = {core::Currency::fromRaw(1010000 + n), core::Currency::fromRaw(1020000),
                     std::nullopt, core::Currency::fromRaw(-5)};
        day.adviceDigest = QByteArray(16, static_cast<char>(id));
        day.fileNewest = file.newest;
        day.fileVersion = file.version;
        file.days.push_back(day);
    }
    return file;
}

} // namespace korvane::testsupport
