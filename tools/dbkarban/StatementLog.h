#pragma once
// The statement log of Dbkarban: every statement the tool ran successfully, one file each, in the
// subfolder named after the database under the log folder. A file is written as "T.tmp" and
// renamed to "T.sql" only once complete, T being the moment as a day count (see fileStem()).
#include <QDateTime>
#include <QString>

class StatementLog {
public:
    /// Sets up the log for `database` under `logDir` (trimmed; a trailing "\" or "/" dropped). An
    /// empty folder switches the log off (true). The database's subfolder is created when missing,
    /// one level only. False, with a Hungarian `error`, when the folder is missing, the subfolder
    /// cannot be created or the database name cannot be a folder name; the log is then off.
    bool open(const QString& logDir, const QString& database, QString* error = nullptr);
    void close() { folder_.clear(); }
    bool isOpen() const { return !folder_.isEmpty(); }
    /// The subfolder the files go to (empty while off).
    const QString& folder() const { return folder_; }

    /// Writes one statement (true at once while off). The name is never that of a file already
    /// there (".sql" or ".tmp"): statements logged within the same tick get the following ticks.
    /// False, with a Hungarian `error`, when the file cannot be written; no ".sql" is then made.
    bool write(const QString& statement, QString* error = nullptr);

    /// The file name without extension for a moment: the days since 30 December 1899 with seven
    /// decimals, right-aligned in 14 characters, the decimal point (the seventh character) a "-".
    static QString fileStem(const QDateTime& moment);
    /// The same for a count of ticks (ten-millionths of a day).
    static QString fileStem(qint64 ticks);
    static qint64 ticks(const QDateTime& moment);

private:
    QString folder_;
    qint64 lastTick_ = 0;
};
