#pragma once
// The file-level backup and restore of a MySQL database ("DB mentés", "DB töltés"), without
// windows. Both need the server's data folder on this machine, readable and writable by this
// process.
//
// Backup: on one connection "FLUSH TABLES ... FOR EXPORT" on every table of the database (the
// server writes the InnoDB ".cfg" files and lets nothing change the tables), the row counts and
// CREATE statements are taken and the table files (".frm", ".ibd", ".cfg", ".MYD", ".MYI") are
// copied into the work folder; then "UNLOCK TABLES" (on every path). The files are only copied
// while the tables are locked, since a plain copy is many times faster than deflate at level 9:
// other workstations wait for the copy, not for the compression. The work folder's archive
// ("_temp.zip": the files, each table's CREATE statement as "TABLE.sql", the list of tables
// "_tablak.txt" with engines and row counts, and "mento.txt") is tested and then written to the
// target, split into pieces when the target's extension is ".spl". The target stands under its
// name only once complete.
//
// Restore: the archive is copied (or joined) into the work folder and tested; its entries are
// checked (only the files of the listed tables, no folders; each CREATE statement a plain CREATE
// TABLE of its own table), the tables are built in a scratch database from their CREATE statements,
// their tablespaces discarded, the files put into the scratch database's folder and imported;
// after the row counts match the list, one RENAME TABLE swaps the tables in (tableswap). Nothing
// of the live database changes unless everything succeeded; a failure drops the scratch database.
//
// Work files live in the work folder of the program folder; what a killed run left there, and its
// scratch or old database, is removed at the next start (cleanLeftovers, and at the start of each
// operation).
#include "DbkarbanSettings.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace filebackup {

inline constexpr const char* kErrorCaption = "Hibaüzenet";
inline constexpr const char* kDescriptionEntry = "mento.txt";
/// The list of tables in the archive: "name<TAB>engine<TAB>rows" lines.
inline constexpr const char* kTablesEntry = "_tablak.txt";
inline constexpr const char* kWorkArchive = "_temp.zip";

/// Step texts of the progress panel.
inline constexpr const char* kStepBackup = "Adatbázis mentés...";
inline constexpr const char* kStepBackupZip = "Adatbázis mentés, Tömörités...";
inline constexpr const char* kStepBackupTest = "Adatbázis mentés, ZIP Tesztelés...";
inline constexpr const char* kStepBackupCopy = "Adatbázis mentés, Másolás...";
inline constexpr const char* kStepRestore = "Adatbázis betöltés...";
inline constexpr const char* kStepRestoreTest = "Adatbázis betöltés, ZIP Tesztelés...";
inline constexpr const char* kStepRestoreClear = "Adatbázis betöltés, elő törlés...";
inline constexpr const char* kStepRestoreUnzip = "Adatbázis betöltés, ZIP kibontása...";

/// A step that failed. `text` is the message box's text (the first line one of the fixed
/// messages), `caption` its caption. The live database is unchanged unless `text` says otherwise.
struct Failure {
    QString caption;
    QString text;
};

struct Callbacks {
    /// A step began: one of the step texts above.
    std::function<void(const QString& step)> step;
    /// The file being worked on (a table file, an archive entry, a piece).
    std::function<void(const QString& file)> file;
    /// Progress of the current step, `done` of `total` (bytes; tables while they are imported;
    /// percent units while pieces are split or joined): a bar shows done * 100 / total. `total`
    /// 0 while it is not known (a busy bar).
    std::function<void(qint64 done, qint64 total)> bytes;
    /// Piece `piece` (1-based) of `count` of a split archive is about to be written or read at
    /// `path`; the handler may change `path` (another folder, a disk change). False stops the
    /// operation as failed. Not set: the pieces are written to and read from the archive's folder.
    std::function<bool(int piece, int count, QString& path)> needDisk;
};

/// What an operation works on.
struct Job {
    DbkarbanSettings login; // host, port, user and password of the server
    QString database;       // the database saved or restored
    QString programFolder;  // holds the work folder
    QString logDir;         // "LogDir:": FLUSH and drop statements are logged there (empty: off)
};

/// The work folder of `database`: "dbkwork_" + database in the program folder.
QString workFolder(const QString& programFolder, const QString& database);
/// database + "_" + yyyy-mm-dd, the proposed name of a backup (extension "zip").
QString proposedName(const QString& database, const QDate& today);
/// A ".spl" target (any case) is written in pieces; other targets as a plain ZIP archive.
bool isSplitArchive(const QString& path);
/// Names of the scratch database a restore builds in, and of the one keeping the replaced tables.
QString scratchDatabase(const QString& database);
QString replacedDatabase(const QString& database);

/// Empty when the folder `dataDir` + `database` (or its lower-case form) is a folder this process
/// can read and write, with its path in `folder`; otherwise the Hungarian message saying that the
/// file-level backup needs the server's data folder here and that Mentvis serves instead.
QString dataFolderProblem(const QString& dataDir, const QString& database, QString* folder = nullptr);

/// Removes what a killed run left: the work folder's files, the scratch and the old database.
/// Throws Failure when the server cannot be reached.
void cleanLeftovers(const Job& job);

/// Saves the database into `target`, with `descriptionFile` (the program folder's "mento.txt";
/// left out when missing) as "mento.txt". Throws Failure; the live database is never changed.
void backup(const Job& job, const QString& descriptionFile, const QString& target,
            const Callbacks& callbacks = {});

/// Restores the database from `source` (plain or, with the ".spl" extension, split). Throws
/// Failure; the live database is then as it was.
void restore(const Job& job, const QString& source, const Callbacks& callbacks = {});

/// The lines of "mento.txt" (Windows-1250) of an existing backup, plain or split, for the
/// comparison panel; the work files it needs are removed again. Empty, with `error`, when the
/// backup cannot be read; empty without error when it holds no "mento.txt".
QStringList readDescription(const QString& archive, const QString& workFolder, QString* error = nullptr,
                            const Callbacks& callbacks = {});

/// The lines of a description file (Windows-1250 text).
QStringList descriptionLines(const QByteArray& bytes);

/// Checks a CREATE statement of the archive: a plain "CREATE TABLE `table` (...)" of that very
/// table with the given engine, nothing else (no second statement, no SELECT, no other folder
/// or server, no other table's data). Empty when acceptable, else the reason.
QString createStatementProblem(const QString& statement, const QString& table, const QString& engine);

} // namespace filebackup
