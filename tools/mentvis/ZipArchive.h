#pragma once
// The backup archives through libzip: one entry written from a stream at deflate level 9, every
// entry tested by reading it whole (libzip checks its CRC at the end), an entry extracted into a
// file that stands under its name only once whole.
#include <QString>
#include <QStringList>

#include <functional>

namespace ziparchive {

/// Gives up to `max` bytes into `buffer`: the count given, 0 at the end, -1 on failure.
using Reader = std::function<qint64(char* buffer, qint64 max)>;
/// Receives the bytes done so far.
using Progress = std::function<void(qint64 bytes)>;

/// Creates `zipPath` (replacing it) with one entry `entryName` whose content `read` gives.
/// False, with `error`, when the source failed or the archive could not be written.
bool writeEntry(const QString& zipPath, const QString& entryName, const Reader& read, QString* error,
                const Progress& progress = {});

struct TestResult {
    int entries = 0;      // the archive's entry count
    int tested = 0;       // the entries read whole with a matching CRC
    QStringList names;    // the entries' names, in order
    QString error;        // the first error met, empty when none
    bool ok() const { return error.isEmpty() && entries > 0 && tested == entries; }
};

/// Tests every entry of `zipPath`; `consume` (when given) sees each entry's bytes in order.
TestResult test(const QString& zipPath,
                const std::function<void(const QString& entry, const char* data, qint64 size)>& consume = {},
                const Progress& progress = {});

/// Extracts the entry `entryName` into `target`, replacing a file there once the entry was read
/// whole and its CRC matched. False, with `error`, otherwise (the old target then untouched).
bool extract(const QString& zipPath, const QString& entryName, const QString& target, QString* error,
             const Progress& progress = {});

} // namespace ziparchive
