#pragma once
// The backup archives of the tools through libzip: entries written from streams or files at
// deflate level 9, every entry tested by reading it whole (libzip checks its CRC at the end), an
// entry extracted into a file that stands under its name only once whole, or read into memory.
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

/// One entry of a new archive: its name in the archive and the file it is read from.
struct FileEntry {
    QString name;
    QString path;
};
/// Receives the entry being written and the bytes of all entries done so far.
using FileProgress = std::function<void(const QString& entry, qint64 bytes)>;

/// Creates `zipPath` (replacing it) with the given files, each at deflate level 9, in order.
/// False, with `error`, when a file cannot be read or the archive cannot be written; no archive
/// is then left at `zipPath`.
bool writeFiles(const QString& zipPath, const QList<FileEntry>& entries, QString* error,
                const FileProgress& progress = {});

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
/// `direct`: written straight under `target`, without a temporary file beside it (into a folder
/// whose owner removes a partial file by its name, as a database server does with its own files);
/// on failure the partial file is removed.
bool extract(const QString& zipPath, const QString& entryName, const QString& target, QString* error,
             const Progress& progress = {}, bool direct = false);

/// The entries' names of `zipPath` from its directory, nothing read; empty, with `error`, when it
/// cannot be opened as an archive.
QStringList entryNames(const QString& zipPath, QString* error);

/// Reads the entry `entryName` whole into `bytes` (its CRC checked). False, with `error`, when the
/// archive or the entry cannot be read or the entry is larger than `maxSize` bytes.
bool readEntry(const QString& zipPath, const QString& entryName, QByteArray* bytes, qint64 maxSize,
               QString* error = nullptr);

} // namespace ziparchive
