#pragma once
// The backup and the restore of one company database, without windows: the backup dumps the
// database with mariadb-dump straight into "work.zip" of the work folder (deflate level 9), tests
// every entry and copies the archive (or splits it into pieces); the restore joins or copies the
// archive into "work.zip", tests it and checks the dump, extracts it into the work folder, loads it
// into a scratch database on the same server (as a temporary account with rights on that database
// only, the client's own commands off), checks that every table of the archive arrived with its row
// count and only then swaps the tables in with one RENAME TABLE. Questions and messages go
// through the prompt service; the windows and the command line follow the steps through Callbacks.
#include "ConnectionFile.h"
#include "TUniSQLDatabase.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace mentvis {

/// A step that failed: the message box's caption and text. Nothing of the database was changed
/// unless the text says otherwise.
struct Failure {
    QString caption;
    QString text;
};

struct Callbacks {
    std::function<void(const QString& text)> progressLine;
    /// 0..100, or -1 while the total is not known.
    std::function<void(int percent)> progressBar;
    /// Step `index` of the window's step labels started (done false) or finished (done true).
    std::function<void(int index, bool done)> step;
    std::function<void(const QString& text)> zipMessage;
    /// The target folder of a split piece has too little room: the disk window; true to go on.
    std::function<bool(const QString& folder, qint64 needed)> noRoom;
};

inline constexpr const char* kDumpEntry = "dbment.sql";
/// First line of the row counts the backup appends to the dump (an SQL comment).
inline constexpr const char* kCountsMark = "-- Mentvis rows: ";

/// The work folder: the program folder's "work" + database.
QString workFolder(const QString& programFolder, const QString& database);
/// Beside the archive: its name up to the first "." followed by ".txt".
QString descriptionFile(const QString& archive);
/// database-yyyy-mm-dd.
QString proposedArchiveName(const QString& database, const QDate& today);
/// database, a blank, the date and time.
QString descriptionText(const QString& database, const QDateTime& now);
/// A split archive is chosen by its ".spl" extension (any case).
bool isSplitArchive(const QString& path);
/// Names of the scratch database a restore loads into and of the one keeping the replaced tables.
QString scratchDatabase(const QString& database);
QString replacedDatabase(const QString& database);
/// Reads a description file (Windows-1250 lines); empty when there is none.
QStringList readDescription(const QString& path);

/// The archive of the last backup of `database` made from this program folder ("MENTVIS.INI",
/// [UTOLSOMENTES]); empty when none is known.
QString lastBackup(const QString& programFolder, const QString& database);
/// Records `archive` as the last backup of `database`; false when the file cannot be written.
bool rememberLastBackup(const QString& programFolder, const QString& database, const QString& archive);

/// In the work folder: the temporary account of a restore's load ("name" and "host" lines),
/// written before the account is created and removed once it is dropped.
inline constexpr const char* kLoadUserRecord = "mvuser.txt";

/// The program folder, the connection settings and the tool's one connection.
class Session {
public:
    Session(const QString& programFolder, const ConnectionSettings& settings);
    const QString& programFolder() const { return programFolder_; }
    const ConnectionSettings& settings() const { return settings_; }
    QString database() const { return settings_.abnev; }
    QString workFolder() const;
    TUniSQLDatabase& db() { return db_; }

    /// Connects when not connected; Failure "Hiba az adatbázis megnyitása közben". The first
    /// connection drops the temporary load account a killed restore left behind.
    void connect();
    void disconnect() { db_.setConnected(false); }
    /// Creates the work folder and removes what an earlier run left there: "zipinfo.txt",
    /// "work.zip", an extracted dump and the option files of a killed run (they hold a password).
    void prepareWorkFolder();
    /// The server variable "datadir".
    QString dataDir();
    /// "show processlist", one line per process.
    QStringList processList();
    /// "show tables" of the company database; Failure "Hiba a tábla nevek lekérdezése közben".
    QStringList tables();
    /// Row counts of the given tables.
    QMap<QString, qint64> rowCounts(const QStringList& tables, const QString& database = {});
    /// The "Floppy csere" question for piece `n` of `count`; `folder` proposed and chosen.
    /// False when the user cancelled.
    static bool askDisk(int n, int count, QString& folder);

private:
    void dropLeftoverLoadUser();
    QString programFolder_;
    ConnectionSettings settings_;
    TUniSQLDatabase db_;
    bool leftoversChecked_ = false;
};

class Backup {
public:
    enum class Result { Done, Cancelled };
    Backup(Session& session, Callbacks callbacks) : s_(session), cb_(std::move(callbacks)) {}

    /// The description found beside `archive`, copied into the work folder as "zipinfo.txt".
    QStringList loadDescription(const QString& archive);
    /// Runs the backup into `archive`; throws Failure.
    Result run(const QString& archive, const QString& description);

private:
    void dumpIntoZip(const QString& zipPath, const QMap<QString, qint64>& counts);
    Result copyOut(const QString& archive);
    Session& s_;
    Callbacks cb_;
};

class Restore {
public:
    Restore(Session& session, Callbacks callbacks) : s_(session), cb_(std::move(callbacks)) {}

    /// Copies (or joins) `archive` into the work folder's "work.zip" and returns the description
    /// found beside it. Throws Failure; a cancelled disk change throws too.
    QStringList open(const QString& archive);
    /// Restores "work.zip" into the company database; throws Failure.
    void run();
    /// "Adatbázis jelenlegi tartalma:": the tables of the database and their row counts.
    QStringList currentContent();

private:
    struct DumpFacts {
        QStringList tables;          // CREATE TABLE of the dump, in order
        QMap<QString, qint64> rows;  // the counts the backup appended (empty for other dumps)
        bool completed = false;      // the dump tool's closing line is there
        bool otherDatabase = false;  // USE or CREATE DATABASE: the dump reaches outside one database
    };
    DumpFacts testArchive(const QString& zipPath);
    void load(const QString& dumpFile, const QString& scratch);
    void verifyAndSwap(const DumpFacts& facts, const QString& scratch);
    Session& s_;
    Callbacks cb_;
};

} // namespace mentvis
