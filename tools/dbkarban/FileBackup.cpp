/*
 * Makes and restores file-level backups of a MySQL database. A backup locks the tables with FLUSH
 * TABLES … FOR EXPORT, copies their files out of the server's data folder into a work folder, adds
 * each table's CREATE statement and a table list, then zips, tests and writes the archive to the
 * target, split into pieces for ".spl". A restore fetches or joins the archive, checks every entry
 * name and CREATE statement, and rebuilds the tables in a scratch database from the archived
 * files. It then hands that scratch database to tableswap to verify and swap in. Every failure
 * leaves through fail() as a Failure, and WorkFolderCleaner empties the work folder whichever way
 * an operation ends.
 */
#include "FileBackup.h"

#include "CodePage.h"
#include "CompanyDatabases.h"
#include "DatabaseError.h"
#include "EventPump.h"
#include "FileReplace.h"
#include "SqlText.h"
#include "StatementLog.h"
#include "SystemError.h"
#include "TFileSplitter.h"
#include "TUniSQLDatabase.h"
#include "SqlRun.h"
#include "TUniSQLQuery.h"
#include "TableSwap.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace filebackup {

namespace {

const QString kCompressError = QStringLiteral("Hiba a tömörités közben!");
const QString kTestError = QStringLiteral("Hiba a tömöritett fájl tesztelése közben!");
const QString kCopyError = QStringLiteral("Hiba a tömöritett fájl másolása közben!");
const QString kBadArchive = QStringLiteral("Hibás a tömöritett fájl!");
const QString kOpenError = QStringLiteral("Hiba az adatbázis megnyitása közben!");
const QString kUnzipError = QStringLiteral("Hiba a kibontás közben!");
// 1 << 20 is 1048576 bytes, the most readEntry will load for a single entry.
constexpr qint64 kStatementMax = 1 << 20; // a CREATE statement, the table list, "mento.txt"
// Both the size of each split piece and the splitter's buffer size.
constexpr qint64 kPieceSize = 1457664;

// Never returns. The text becomes "text\ndetail" when a detail is given, and the exception unwinds
// through the callers' locals, so the work folder cleaner and connections are released on the way
// out.
[[noreturn]] void fail(const QString& text, const QString& detail = {}) {
    throw Failure{QString::fromUtf8(kErrorCaption),
                  detail.isEmpty() ? text : text + QLatin1Char('\n') + detail};
}

// A backtick inside the name is doubled, so a`b becomes `a``b`.
QString quoted(const QString& name) {
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) +
           QLatin1Char('`');
}

using sqlrun::exec;

/// A table name that is its files' name as well: the server writes other names encoded.
bool isFileName(const QString& table) {
    // From 1 to 64 ASCII letters, digits, '_' or '$'; a name with an accented letter or a space is
    // refused.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_$]{1,64}$"));
    return re.match(table).hasMatch();
}

struct TableInfo {
    QString name;
    QString engine; // "InnoDB" or "MyISAM"
    qint64 rows = 0;
};

/// The file extensions of a table of each engine, the first ones required.
QStringList extensionsOf(const QString& engine) {
    // Any engine other than InnoDB gets the MyISAM list. Index 0 is always ".frm", which
    // checkArchive accepts as absent, while indexes 1 and 2 must be in an archive and are the ones
    // restore extracts.
    if (engine.compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral(".frm"), QStringLiteral(".ibd"), QStringLiteral(".cfg")};
    return {QStringLiteral(".frm"), QStringLiteral(".MYD"), QStringLiteral(".MYI")};
}

bool isInnoDb(const QString& engine) {
    return engine.compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0;
}
bool isSupportedEngine(const QString& engine) {
    return isInnoDb(engine) || engine.compare(QLatin1String("MyISAM"), Qt::CaseInsensitive) == 0;
}

/// The program's connection to the server, on `database`.
class Connection {
public:
    // A server refusal becomes a Failure with kOpenError, so a Connection that exists is always
    // connected.
    Connection(const Job& job, const QString& database) {
        db.Host = job.login.host;
        db.Port = job.login.port;
        db.User = job.login.user;
        db.password = job.login.password;
        db.Databasename = database;
        db.ReadTimeout = 3600;
        try {
            db.setConnected(true);
        } catch (const EDatabaseError& e) {
            fail(kOpenError, e.message());
        }
    }
    TUniSQLDatabase db;
};

// SHOW VARIABLES returns rows of name and value; column 1 is the value, and there is no row when
// the variable is unknown.
QString dataDir(TUniSQLDatabase& db) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringList{QStringLiteral("show variables like 'datadir'")});
    q.open();
    return q.isEmpty() ? QString() : q.field(1)->asString();
}

/// The statement log of the job (off without a log folder); a log that cannot be written does
/// not stop the operation, it says so at the end.
class Log {
public:
    // Without a log folder the log is never opened. The results of open and write are not checked
    // here.
    explicit Log(const Job& job) {
        if (!job.logDir.trimmed().isEmpty()) log_.open(job.logDir, job.database);
    }
    void write(const QString& sql) { log_.write(sql); }

private:
    StatementLog log_;
};

QString localFolder(const QString& dataDirectory, const QString& database);

// Only the contents go, the folder itself stays. A symbolic link to a folder is removed as a file,
// so the folder it points to is left alone.
void removeFolderContents(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists()) return;
    for (const QFileInfo& fi :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (fi.isDir() && !fi.isSymLink())
            QDir(fi.filePath()).removeRecursively();
        else
            QFile::remove(fi.filePath());
    }
}

// Emptying after creating means a work folder left behind by an earlier run contributes nothing to
// this one.
void prepareWorkFolder(const QString& work) {
    if (!QDir().mkpath(work))
        fail(kCompressError,
             QStringLiteral("A munkakönyvtár nem hozható létre: ") + QDir::toNativeSeparators(work));
    removeFolderContents(work);
}

/// Empties the work folder when the operation ends, however it ends: its copies of table data
/// are never left lying about.
struct WorkFolderCleaner {
    QString folder;
    ~WorkFolderCleaner() { removeFolderContents(folder); }
};

/// The ".cfg" files a restore put into the scratch database's folder: the server imports them
/// but never removes them, and a folder holding files it does not know cannot be dropped.
void removeExportFiles(const QString& dataDirectory, const QString& scratch) {
    // Without a data folder, or when the scratch database has no local folder, there is nothing to
    // remove.
    const QString folder = dataDirectory.isEmpty() ? QString() : localFolder(dataDirectory, scratch);
    if (folder.isEmpty()) return;
    for (const QString& f : QDir(folder).entryList({QStringLiteral("*.cfg")}, QDir::Files))
        QFile::remove(QDir(folder).filePath(f));
}

/// Throttles progress: the callback and the event pump at most every 4 MB.
class Meter {
public:
    Meter(const Callbacks& cb, qint64 total) : cb_(cb), total_(total) {}
    void at(qint64 done) {
        // Reports when 4 MB (4194304 bytes) have passed since the last report, or whenever `done`
        // reaches `total_`. With a total of 10 MB, calls at 1, 4, 8 and 10 MB report at 4, 8 and
        // 10. A total of 0 reports on every call.
        if (done - shown_ < (4 << 20) && done < total_) return;
        shown_ = done;
        if (cb_.bytes) cb_.bytes(done, total_);
        eventpump::process();
    }

private:
    const Callbacks& cb_;
    qint64 total_;
    qint64 shown_ = 0;
};

void say(const Callbacks& cb, const char* step) {
    if (cb.step) cb.step(QString::fromUtf8(step));
    // Pumps events so that the new step name is drawn before the long work that follows it.
    eventpump::process();
}
void onFile(const Callbacks& cb, const QString& file) {
    if (cb.file) cb.file(file);
}

QList<TableInfo> parseTableList(const QByteArray& bytes, QString* problem) {
    QList<TableInfo> out;
    QSet<QString> seen;
    // Each line is name, engine and row count separated by tabs, e.g. "partner\tInnoDB\t12". The
    // line is trimmed before splitting, so a trailing '\r' is dropped.
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.trimmed().split(QLatin1Char('\t'));
        bool ok = false;
        const qint64 rows = parts.value(2).toLongLong(&ok);
        // A single bad line rejects the whole list: a wrong field count, a non-numeric or negative
        // row count, an unusable name, an unsupported engine, or a name already seen regardless of
        // case.
        if (parts.size() != 3 || !ok || rows < 0 || !isFileName(parts[0]) || !isSupportedEngine(parts[1]) ||
            seen.contains(parts[0].toLower())) {
            *problem = QStringLiteral("Hibás sor a táblák listájában: ") + line.left(100);
            return {};
        }
        seen.insert(parts[0].toLower());
        out << TableInfo{parts[0], parts[1], rows};
    }
    // A list with no valid line is also refused, through `problem`, while an empty QList is
    // returned.
    if (out.isEmpty()) *problem = QStringLiteral("A mentés nem tartalmaz táblát.");
    return out;
}

/// Writes the archive `zip` to `target`: as it is, or split into pieces when the target is a
/// ".spl" (made in the work folder first), so that a set cut short is never taken for a backup.
void writeTarget(const QString& zip, const QString& target, const QString& work, const Callbacks& cb) {
    onFile(cb, QDir::toNativeSeparators(target));
    QString error;
    if (!isSplitArchive(target)) {
        if (!filereplace::copyReplacing(zip, target, &error)) fail(kCopyError, error);
        return;
    }
    // The pieces are made under the work folder, so the target is touched only once every piece
    // exists.
    const QString pieces = QDir(work).filePath(QStringLiteral("pieces"));
    QDir().mkpath(pieces);
    TFileSplitter splitter;
    splitter.FileName = zip;
    splitter.SplitFileName = QDir(pieces).filePath(QFileInfo(target).fileName());
    splitter.Size = kPieceSize;
    splitter.BufferSize = kPieceSize;
    splitter.setReduceFirstSizeBy(0);
    // Progress is reported out of 200: the split fills 0 to 100 and the copies fill 100 to 200.
    // With 4 pieces, the first copy reports 125.
    splitter.OnProgress = [&](int percent) {
        if (cb.bytes) cb.bytes(percent, 200);
        eventpump::process();
    };
    if (!splitter.Split()) fail(kCopyError);
    // The piece count is computed from the archive size and names the target of each piece through
    // pieceName.
    const int count = splitter.pieceCount(QFileInfo(zip).size());
    QStringList targets;
    for (int i = 0; i < count; ++i)
        targets << TFileSplitter::pieceName(target, i);
    // Every piece is first copied beside its place under a temporary name: a failure there
    // leaves the old backup whole. Then the old first piece goes, the numbered pieces take their
    // names and the first piece, which carries the count, comes last.
    QStringList placed; // final paths, in piece order
    QStringList temporary;
    auto removeTemporary = [&] {
        for (const QString& t : temporary)
            QFile::remove(t);
    };
    for (int i = 0; i < count; ++i) {
        QString path = targets[i];
        // The caller is asked for each piece before it is copied, numbered from 1. A refusal
        // removes the temporary copies already made and ends the backup.
        if (cb.needDisk && !cb.needDisk(i + 1, count, path)) {
            removeTemporary();
            fail(kCopyError, QStringLiteral("A mentés megszakítva."));
        }
        onFile(cb, QDir::toNativeSeparators(path));
        const QString temp = path + QStringLiteral(".tmp");
        if (!filereplace::copyReplacing(TFileSplitter::pieceName(splitter.SplitFileName, i), temp, &error)) {
            removeTemporary();
            fail(kCopyError, error);
        }
        placed << path;
        temporary << temp;
        if (cb.bytes) cb.bytes(100 + 100 * (i + 1) / count, 200);
        eventpump::process();
    }
    // The old first piece is removed before any rename, so if the renames stop partway there is no
    // first piece to present the set as complete.
    if (QFile::exists(placed[0]) && !QFile::remove(placed[0])) {
        removeTemporary();
        fail(kCopyError,
             QStringLiteral("A régi mentés nem törölhető: ") + QDir::toNativeSeparators(placed[0]));
    }
    for (int k = 1; k <= count; ++k) {
        // With 3 pieces, k runs 1, 2, 3 and i takes 1, 2, 0, so the first piece is renamed into
        // place last.
        const int i = k % count; // 1, 2, ..., count - 1, then 0
        if (!filereplace::moveReplacing(temporary[i], placed[i], &error)) {
            removeTemporary();
            fail(kCopyError, error);
        }
    }
}

/// Brings `source` into the work folder as `zip`: copied, or joined from its pieces.
void fetchArchive(const QString& source, const QString& zip, const Callbacks& cb) {
    onFile(cb, QDir::toNativeSeparators(source));
    QString error;
    // A missing source fails before anything is copied or joined.
    if (!QFileInfo(source).isFile())
        fail(kCopyError, QStringLiteral("A fájl nem található: ") + QDir::toNativeSeparators(source));
    if (!isSplitArchive(source)) {
        if (!filereplace::copyReplacing(source, zip, &error)) fail(kCopyError, error);
        return;
    }
    TFileSplitter joiner;
    joiner.FileName = zip;
    joiner.SplitFileName = source;
    joiner.Size = kPieceSize;
    joiner.BufferSize = kPieceSize;
    bool stopped = false;
    // `stopped` marks a join ended by the caller, so the message can say the load was stopped
    // instead of giving no detail.
    joiner.OnNeedDisk = [&](int n, int count, QString& path, bool& carryOn) {
        if (cb.needDisk && !cb.needDisk(n, count, path)) {
            stopped = true;
            carryOn = false;
            return;
        }
        onFile(cb, QDir::toNativeSeparators(path));
    };
    joiner.OnProgress = [&](int percent) {
        if (cb.bytes) cb.bytes(percent, 100);
        eventpump::process();
    };
    if (!joiner.Join()) {
        // A half-joined archive is removed so that nothing later takes it for a complete one.
        QFile::remove(zip);
        fail(kCopyError, stopped ? QStringLiteral("A betöltés megszakítva.") : QString());
    }
}

/// The contents of a tested archive: the table list and each table's CREATE statement, with
/// every entry name checked.
struct ArchiveFacts {
    QList<TableInfo> tables;
    QMap<QString, QString> creates;
};

ArchiveFacts checkArchive(const QString& zip, const Callbacks& cb) {
    // A total of 0 makes the meter report every byte count the test passes on.
    Meter meter(cb, 0);
    const ziparchive::TestResult r = ziparchive::test(zip, {}, [&](qint64 bytes) { meter.at(bytes); });
    // Nothing readable together with an error means the file is no valid archive at all; the other
    // test failures are reported as a failed test instead.
    if (r.entries == 0 && !r.error.isEmpty()) fail(kBadArchive, r.error);
    if (!r.ok()) fail(kTestError, r.error.isEmpty() ? QStringLiteral("Az archívum üres.") : r.error);

    ArchiveFacts facts;
    QByteArray bytes;
    QString error;
    // Without the table list, which only this program writes, the archive is refused as not being
    // a file-level backup.
    if (!r.names.contains(QLatin1String(kTablesEntry)) ||
        !ziparchive::readEntry(zip, QString::fromLatin1(kTablesEntry), &bytes, kStatementMax, &error))
        fail(kBadArchive, QStringLiteral("A mentésből hiányzik a táblák listája (") +
                              QString::fromLatin1(kTablesEntry) +
                              QStringLiteral("); nem fájl szintű Dbkarban mentés.") +
                              (error.isEmpty() ? QString() : QLatin1Char('\n') + error));
    QString problem;
    facts.tables = parseTableList(bytes, &problem);
    if (!problem.isEmpty()) fail(kBadArchive, problem);

    // Only the names this program writes: nothing with a folder, nothing of a table not listed.
    QMap<QString, int> expected; // name -> 1 required, 0 allowed
    // The table list is required, the description optional, and each table requires its ".sql" and
    // its second and third engine file.
    expected.insert(QString::fromLatin1(kTablesEntry), 1);
    expected.insert(QString::fromLatin1(kDescriptionEntry), 0);
    for (const TableInfo& t : facts.tables) {
        expected.insert(t.name + QStringLiteral(".sql"), 1);
        const QStringList ext = extensionsOf(t.engine);
        expected.insert(t.name + ext[0], 0); // the .frm comes from the CREATE statement
        expected.insert(t.name + ext[1], 1);
        expected.insert(t.name + ext[2], 1);
    }
    QSet<QString> seen;
    // Every entry must be a name built above, and none may appear twice, so an entry inside a
    // folder or for an unlisted table stops the restore.
    for (const QString& name : r.names) {
        if (!expected.contains(name) || seen.contains(name))
            fail(kBadArchive,
                 QStringLiteral("Ismeretlen vagy ismétlődő fájl a mentésben: ") + name.left(200));
        seen.insert(name);
    }
    // The reverse check: each required name must be present.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        if (it.value() == 1 && !seen.contains(it.key()))
            fail(kBadArchive, QStringLiteral("Hiányzik a mentésből: ") + it.key());
    // Each CREATE statement is read and checked here, before the server is touched, and kept for
    // restore to run.
    for (const TableInfo& t : facts.tables) {
        if (!ziparchive::readEntry(zip, t.name + QStringLiteral(".sql"), &bytes, kStatementMax, &error))
            fail(kTestError, error);
        const QString statement = QString::fromUtf8(bytes);
        const QString why = createStatementProblem(statement, t.name, t.engine);
        if (!why.isEmpty()) fail(kBadArchive, t.name + QStringLiteral(".sql: ") + why);
        facts.creates.insert(t.name, statement);
    }
    return facts;
}

/// The local folder of `database` under the server's data folder (lower case on a server that
/// keeps names in lower case); empty when it is not here.
QString localFolder(const QString& dataDirectory, const QString& database) {
    // The exact name is tried first, then its lower-case form, so for "Ceg" both "Ceg" and "ceg"
    // are tried.
    for (const QString& name : {database, database.toLower()}) {
        const QString path = QDir(dataDirectory).filePath(name);
        if (QFileInfo(path).isDir()) return path;
    }
    return {};
}

QString dataFolderMessage(const QString& dataDirectory) {
    return QStringLiteral("A fájl szintű mentéshez és betöltéshez az adatbázis-kiszolgáló adatkönyvtárának "
                          "(%1) ezen a gépen, "
                          "e program számára olvashatónak és írhatónak kell lennie, és ez nem teljesül.\n"
                          "Használja helyette a Mentvis programot (SQL mentés és visszatöltés).")
        .arg(QDir::toNativeSeparators(dataDirectory));
}

/// Gives a file put into the server's folder the owner of that folder (when this process may).
void takeOwner(const QString& file, const QString& folder) {
    // Only a process running as root may change ownership, so otherwise the file keeps its owner.
    // The owner and group are copied from the folder.
    if (::geteuid() != 0) return;
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return;
    if (::chown(QFile::encodeName(file).constData(), st.st_uid, st.st_gid) != 0) {
        // the server reports a file it cannot open
    }
}

} // namespace

// ---- names ------------------------------------------------------------------------------------

QString workFolder(const QString& programFolder, const QString& database) {
    // For program folder /opt/app and database abc this gives /opt/app/dbkwork_abc, one work
    // folder per database.
    return QDir(programFolder).filePath(QStringLiteral("dbkwork_") + database);
}

QString proposedName(const QString& database, const QDate& today) {
    // The database name, an underscore and the date written as yyyy-MM-dd.
    return database + QLatin1Char('_') + today.toString(QStringLiteral("yyyy-MM-dd"));
}

bool isSplitArchive(const QString& path) { return TFileSplitter::isSplitArchive(path); }

QString scratchDatabase(const QString& database) {
    // The prefix is 7 characters long, which restore counts against the server's 64-character name
    // limit.
    return QStringLiteral("dbktmp_") + database;
}
QString replacedDatabase(const QString& database) {
    return QStringLiteral("dbkold_") + database;
}

QString dataFolderProblem(const QString& dataDirectory, const QString& database, QString* folder) {
    const QString path = dataDirectory.isEmpty() ? QString() : localFolder(dataDirectory, database);
    const QFileInfo fi(path);
    // The database's own folder must be readable and writable, and the data folder writable.
    // `folder` is set only on success, and an empty data directory always gives the message.
    if (path.isEmpty() || !fi.isReadable() || !fi.isWritable() || !QFileInfo(dataDirectory).isWritable())
        return dataFolderMessage(dataDirectory);
    if (folder) *folder = path;
    return {};
}

QStringList descriptionLines(const QByteArray& bytes) {
    // Text that is not valid UTF-8 is read as code page 1250. After the CRLF replacement and the
    // trailing-line removal, "a\r\nb\r\n\r\n" gives ["a", "b"].
    QString text = codepage::fromUtf8OrCp1250(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString createStatementProblem(const QString& statement, const QString& table, const QString& engine) {
    // The statement must begin with exactly this text for this table, and scanning starts after
    // it, so the table name's own backticks are never scanned.
    const QString head = QStringLiteral("CREATE TABLE `") + table + QStringLiteral("` (");
    if (!statement.startsWith(head))
        return QStringLiteral("nem a(z) ") + table + QStringLiteral(" tábla CREATE TABLE utasítása");
    // What stands outside quoted texts, names and comments, in upper case.
    QString bare;
    bool closed = true;
    for (qsizetype i = head.size(); i < statement.size(); ++i) {
        const QChar c = statement[i];
        // Inside quotes, a backslash skips the next character except between backticks, and a
        // doubled quote character stays inside, so 'it''s' is one text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            closed = false;
            for (++i; i < statement.size(); ++i) {
                if (c != QLatin1Char('`') && statement[i] == QLatin1Char('\\')) {
                    ++i;
                } else if (statement[i] == c) {
                    if (i + 1 < statement.size() && statement[i + 1] == c)
                        ++i;
                    else {
                        closed = true;
                        break;
                    }
                }
            }
            // A quote that never closes ends the scan and is reported as unclosed text.
            if (!closed) break;
            // A quoted part leaves a single space, so a column named `select` or a string
            // containing INTO cannot match the refused words and still separates the words around
            // it.
            bare += QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && i + 1 < statement.size() &&
                   statement[i + 1] == QLatin1Char('*')) {
            return QStringLiteral("megjegyzést tartalmaz"); // "/*!" would run as statement text
        } else if ((c == QLatin1Char('-') && statement.mid(i, 2) == QLatin1String("--")) ||
                   c == QLatin1Char('#')) {
            return QStringLiteral("megjegyzést tartalmaz");
        } else {
            bare += c.toUpper();
        }
    }
    if (!closed) return QStringLiteral("lezáratlan szöveg");
    if (bare.contains(QLatin1Char(';'))) return QStringLiteral("több utasítást tartalmaz");
    // Whole words only, matched on the upper-cased text outside quotes.
    static const QRegularExpression refused(
        QStringLiteral("\\b(SELECT|DIRECTORY|UNION|CONNECTION|LOAD_FILE|INTO|PARTITION|PARTITIONS|TABLESPACE|"
                       "LIKE|AS\\s+SELECT)\\b"));
    const auto m = refused.match(bare);
    if (m.hasMatch()) return QStringLiteral("nem engedett elem: ") + m.captured(1);
    // Every ENGINE= clause must name the engine in the table list. For " (ID INT) ENGINE=INNODB
    // DEFAULT CHARSET=UTF8" with engine "InnoDB" there is one match and it agrees, so the
    // statement is accepted.
    static const QRegularExpression engineRe(QStringLiteral("\\bENGINE\\s*=\\s*([A-Z0-9_]+)"));
    auto it = engineRe.globalMatch(bare);
    int engines = 0;
    while (it.hasNext()) {
        const auto e = it.next();
        ++engines;
        if (e.captured(1).compare(engine, Qt::CaseInsensitive) != 0)
            return QStringLiteral("más tárolómotor: ") + e.captured(1);
    }
    // No ENGINE clause, or more than one even when they agree, is refused.
    if (engines != 1) return QStringLiteral("a tárolómotor nincs megadva");
    return {};
}

// ---- leftovers ----------------------------------------------------------------------------------

void cleanLeftovers(const Job& job) {
    // The work folder is emptied first, even for a name that goes no further.
    removeFolderContents(workFolder(job.programFolder, job.database));
    if (!companydb::isPlainName(job.database)) return;
    Connection c(job, job.database);
    Log log(job);
    tableswap::Options options;
    options.dropped = [&](const QString& sql) { log.write(sql); };
    try {
        // The scratch folder's ".cfg" files are removed before the drop, so the leftover scratch
        // database's folder can be dropped.
        removeExportFiles(dataDir(c.db), scratchDatabase(job.database));
        tableswap::dropLeftovers(
            c.db, {job.database, scratchDatabase(job.database), replacedDatabase(job.database)}, options);
    } catch (const EDatabaseError& e) {
        fail(kOpenError, e.message());
    }
}

// ---- backup -------------------------------------------------------------------------------------

void backup(const Job& job, const QString& descriptionFile, const QString& target, const Callbacks& cb) {
    say(cb, kStepBackup);
    if (!companydb::isPlainName(job.database))
        fail(kOpenError, QStringLiteral("Az adatbázis neve nem használható: ") + job.database);
    const QString work = workFolder(job.programFolder, job.database);
    prepareWorkFolder(work);
    // Declared right after the folder is prepared, so its destructor empties the folder on every
    // exit from here on, including a fail().
    const WorkFolderCleaner cleaner{work};
    const QString files = QDir(work).filePath(QStringLiteral("files"));
    const QString zip = QDir(work).filePath(QString::fromLatin1(kWorkArchive));
    QDir().mkpath(files);

    Connection c(job, job.database);
    QString folder;
    QList<TableInfo> tables;
    try {
        const QString dir = dataDir(c.db);
        // The data folder is checked before the table query, so a server whose files are not on
        // this machine stops the backup here.
        const QString problem = dataFolderProblem(dir, job.database, &folder);
        if (!problem.isEmpty()) fail(problem);
        TUniSQLQuery q;
        q.setDatabase(&c.db);
        // Only base tables of this database, ordered by name, with the name escaped for the string
        // literal.
        q.setSQL(QStringList{
            QStringLiteral(
                "select table_name, engine from information_schema.tables where table_schema = '") +
            sqltext::escape(job.database) +
            QStringLiteral("' and table_type = 'BASE TABLE' order by table_name")});
        q.open();
        for (q.first(); !q.eof(); q.next())
            tables << TableInfo{q.field(0)->asString(), q.field(1)->asString(), 0};
    } catch (const EDatabaseError& e) {
        fail(kOpenError, e.message());
    }
    if (tables.isEmpty())
        fail(kCompressError, QStringLiteral("Az adatbázisban nincs menthető tábla: ") + job.database);
    // Every name and engine is checked before any table is locked.
    for (const TableInfo& t : tables) {
        if (!isFileName(t.name))
            fail(kCompressError,
                 QStringLiteral("A tábla neve fájl szintű mentésben nem használható: ") + t.name);
        if (!isSupportedEngine(t.engine))
            fail(kCompressError,
                 QStringLiteral(
                     "A(z) %1 tábla tárolómotorja (%2) fájl szinten nem menthető; csak InnoDB és MyISAM.")
                     .arg(t.name, t.engine));
    }

    // Locked for export: the server writes the ".cfg" files and nothing changes the tables until
    // UNLOCK TABLES. Only the plain copy runs meanwhile.
    QMap<QString, QString> creates;
    QList<ziparchive::FileEntry> entries;
    {
        QStringList names;
        for (const TableInfo& t : tables)
            names << quoted(t.name);
        bool locked = false;
        try {
            // `locked` is set only after the FLUSH has succeeded, so the cleanup below unlocks
            // only what was really locked.
            const QString flush = QStringLiteral("FLUSH TABLES ") + names.join(QStringLiteral(", ")) +
                                  QStringLiteral(" FOR EXPORT");
            exec(c.db, flush);
            locked = true;
            Log(job).write(flush);
            qint64 total = 0;
            for (TableInfo& t : tables) {
                // The row count is taken under the lock, so it matches the copied files. Restore
                // compares against it through the table list.
                t.rows = tableswap::rowCounts(c.db, {t.name}).value(t.name);
                TUniSQLQuery q;
                q.setDatabase(&c.db);
                q.setSQL(QStringList{QStringLiteral("show create table ") + quoted(t.name)});
                q.open();
                creates.insert(t.name, q.isEmpty() ? QString() : q.field(1)->asString());
                // All three files of each table must exist, and their sizes add up to the total
                // the copy meter uses.
                for (const QString& ext : extensionsOf(t.engine)) {
                    const QFileInfo fi(QDir(folder).filePath(t.name + ext));
                    // The ".cfg" the server has just written proves that this folder is the server's.
                    if (!fi.isFile()) {
                        // The ".cfg" is written by the export lock itself, so its absence means
                        // this data folder is not the one the server uses.
                        if (ext == QLatin1String(".cfg")) fail(dataFolderMessage(dataDir(c.db)));
                        fail(kCompressError,
                             QStringLiteral("Hiányzó táblafájl: ") + QDir::toNativeSeparators(fi.filePath()) +
                                 (isInnoDb(t.engine)
                                      ? QStringLiteral(" (a táblának saját táblatér-fájl kell)")
                                      : QString()));
                    }
                    total += fi.size();
                }
            }
            Meter meter(cb, total);
            qint64 done = 0;
            for (const TableInfo& t : tables)
                for (const QString& ext : extensionsOf(t.engine)) {
                    const QString name = t.name + ext;
                    onFile(cb, name);
                    QString error;
                    // The copies are made while the tables are locked, so the files do not change
                    // during the copy.
                    if (!filereplace::copyReplacing(QDir(folder).filePath(name), QDir(files).filePath(name),
                                                    &error))
                        fail(kCompressError, error);
                    done += QFileInfo(QDir(files).filePath(name)).size();
                    meter.at(done);
                    entries << ziparchive::FileEntry{name, QDir(files).filePath(name)};
                }
            if (locked) exec(c.db, QStringLiteral("UNLOCK TABLES"));
            locked = false;
        } catch (...) {
            // The locks end with the connection at the latest: released before any message is shown.
            if (locked) {
                try {
                    exec(c.db, QStringLiteral("UNLOCK TABLES"));
                } catch (const EDatabaseError&) {
                }
                c.db.setConnected(false);
            }
            try {
                throw;
            } catch (const EDatabaseError& e) {
                fail(kCompressError, e.message());
            }
        }
    }
    c.db.setConnected(false);

    // One "name\tengine\trows\n" line per table: the format that parseTableList reads back.
    QByteArray list;
    for (const TableInfo& t : tables)
        list +=
            (t.name + QLatin1Char('\t') + t.engine + QLatin1Char('\t') + QString::number(t.rows)).toUtf8() +
            '\n';
    // Each work file is put in front of the entry list. The description, added after the list,
    // ends up first, followed by the table list and the CREATE statements, with the table files
    // last.
    auto writeWork = [&](const QString& name, const QByteArray& bytes) {
        QFile f(QDir(files).filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
            !f.flush())
            fail(kCompressError, syserror::of(f));
        entries.prepend(ziparchive::FileEntry{name, f.fileName()});
    };
    for (auto it = creates.begin(); it != creates.end(); ++it)
        writeWork(it.key() + QStringLiteral(".sql"), it.value().toUtf8());
    writeWork(QString::fromLatin1(kTablesEntry), list);
    if (!descriptionFile.isEmpty() && QFileInfo(descriptionFile).isFile())
        entries.prepend(ziparchive::FileEntry{QString::fromLatin1(kDescriptionEntry), descriptionFile});

    say(cb, kStepBackupZip);
    {
        qint64 total = 0;
        for (const auto& e : entries)
            total += QFileInfo(e.path).size();
        Meter meter(cb, total);
        QString shown;
        QString error;
        // The current entry is reported only when it changes, while bytes go through the meter.
        if (!ziparchive::writeFiles(zip, entries, &error, [&](const QString& entry, qint64 bytes) {
                if (entry != shown) onFile(cb, shown = entry);
                meter.at(bytes);
            }))
            fail(kCompressError, error);
    }
    // The table copies are zipped by now and are removed before the test.
    removeFolderContents(files);

    say(cb, kStepBackupTest);
    onFile(cb, QString::fromLatin1(kWorkArchive));
    Meter meter(cb, 0);
    const ziparchive::TestResult tested = ziparchive::test(zip, {}, [&](qint64 bytes) { meter.at(bytes); });
    // Besides a clean test, the archive must hold exactly as many entries as were written.
    if (!tested.ok() || tested.entries != entries.size()) fail(kTestError, tested.error);

    say(cb, kStepBackupCopy);
    writeTarget(zip, target, work, cb);
}

// ---- restore ------------------------------------------------------------------------------------

void restore(const Job& job, const QString& source, const Callbacks& cb) {
    say(cb, kStepRestore);
    // The scratch name must also fit in 64 characters; with the 7-character prefix, that allows a
    // database name of at most 57 characters.
    if (!companydb::isPlainName(job.database) || scratchDatabase(job.database).size() > 64)
        fail(kOpenError, QStringLiteral("Az adatbázis neve nem használható: ") + job.database);
    const QString work = workFolder(job.programFolder, job.database);
    prepareWorkFolder(work);
    const WorkFolderCleaner cleaner{work};
    const QString zip = QDir(work).filePath(QString::fromLatin1(kWorkArchive));

    // This connection to the target database serves for the data folder and later for the swap,
    // while the tables are built over a second one.
    Connection c(job, job.database);
    QString dir;
    try {
        dir = dataDir(c.db);
    } catch (const EDatabaseError& e) {
        fail(kOpenError, e.message());
    }
    const QString problem = dataFolderProblem(dir, job.database);
    if (!problem.isEmpty()) fail(problem);

    // The archive is fetched and fully checked before any database is created or changed.
    fetchArchive(source, zip, cb);

    say(cb, kStepRestoreTest);
    onFile(cb, QString::fromLatin1(kWorkArchive));
    const ArchiveFacts facts = checkArchive(zip, cb);

    say(cb, kStepRestoreClear);
    Log log(job);
    tableswap::Options options;
    options.dropped = [&](const QString& sql) { log.write(sql); };
    options.replaceWholeDatabase = true;
    const tableswap::Databases names{job.database, scratchDatabase(job.database),
                                     replacedDatabase(job.database)};
    // Used on every failure after the scratch database exists: ".cfg" files are removed first, so
    // the scratch folder can be dropped.
    auto dropScratch = [&] {
        removeExportFiles(dir, names.scratch);
        tableswap::dropScratch(c.db, names, options);
    };
    try {
        // Export files left by an earlier restore are removed before the scratch database is made.
        removeExportFiles(dir, names.scratch);
        tableswap::createScratch(c.db, names, options);
    } catch (const EDatabaseError& e) {
        fail(QStringLiteral("Nem sikerült az adatbázis kiüriteni!"), e.message());
    }

    say(cb, kStepRestoreUnzip);
    try {
        Connection scratch(job, names.scratch);
        // Tables are built one by one: references between them are checked by the tables' own
        // data, which arrives only with the import.
        exec(scratch.db, QStringLiteral("set foreign_key_checks = 0"));
        QString folder;
        const qint64 total = facts.tables.size();
        qint64 done = 0;
        for (const TableInfo& t : facts.tables) {
            exec(scratch.db, facts.creates.value(t.name));
            // The folder is found and checked once, after the first table has been created, since
            // only then does the scratch database have files on disk.
            if (folder.isEmpty()) {
                folder = localFolder(dir, names.scratch);
                // The table's ".frm" just made by the server proves that this folder is the server's.
                if (folder.isEmpty() ||
                    !QFileInfo(QDir(folder).filePath(t.name + QStringLiteral(".frm"))).isFile() ||
                    !QFileInfo(folder).isWritable())
                    fail(dataFolderMessage(dir));
            }
            const QStringList ext = extensionsOf(t.engine);
            const QString tableSql = quoted(t.name);
            // InnoDB detaches its data file before the archived one is put in place. For MyISAM,
            // FLUSH TABLES makes the server close the table's files before they are overwritten,
            // and the second FLUSH below makes it open the new ones.
            if (isInnoDb(t.engine))
                exec(scratch.db,
                     QStringLiteral("ALTER TABLE ") + tableSql + QStringLiteral(" DISCARD TABLESPACE"));
            else
                exec(scratch.db, QStringLiteral("FLUSH TABLES ") + tableSql);
            // Only the second and third engine files are extracted; the ".frm" was just made by
            // the server from the CREATE statement.
            for (int i = 1; i < 3; ++i) {
                const QString name = t.name + ext[i];
                const QString file = QDir(folder).filePath(name);
                onFile(cb, name);
                QString error;
                if (!ziparchive::extract(zip, name, file, &error, {}, true)) fail(kUnzipError, error);
                takeOwner(file, folder);
            }
            if (isInnoDb(t.engine)) {
                exec(scratch.db,
                     QStringLiteral("ALTER TABLE ") + tableSql + QStringLiteral(" IMPORT TABLESPACE"));
                // The imported ".cfg" is removed here, table by table; the server leaves it in the
                // folder.
                QFile::remove(QDir(folder).filePath(t.name + ext[2]));
            } else {
                exec(scratch.db, QStringLiteral("FLUSH TABLES ") + tableSql);
            }
            // Progress counts tables, not bytes.
            if (cb.bytes) cb.bytes(++done, total);
            eventpump::process();
        }
        // The scratch connection is closed before the swap, which works through the connection to
        // the target database.
        scratch.db.setConnected(false);
        QStringList tables;
        QMap<QString, qint64> rows;
        for (const TableInfo& t : facts.tables) {
            tables << t.name;
            rows.insert(t.name, t.rows);
        }
        // The swap is given the tables and the row counts from the archive's table list.
        tableswap::verifyAndSwap(c.db, names, tables, rows, options);
    } catch (const Failure&) {
        dropScratch();
        throw;
    } catch (const tableswap::Error& e) {
        dropScratch();
        fail(kUnzipError, e.text + QLatin1Char('\n') + e.detail);
    } catch (const EDatabaseError& e) {
        dropScratch();
        fail(kUnzipError, e.message() + QStringLiteral("\nAz adatbázis nem változott."));
    }
}

// ---- description ---------------------------------------------------------------------------------

QStringList readDescription(const QString& archive, const QString& work, QString* error,
                            const Callbacks& cb) {
    // Throws no Failure: every problem goes into `error`, and the result is then empty. An archive
    // without a description gives no lines and no error.
    if (error) error->clear();
    if (!QDir().mkpath(work)) {
        if (error)
            *error = QStringLiteral("A munkakönyvtár nem hozható létre: ") + QDir::toNativeSeparators(work);
        return {};
    }
    const QString zip = QDir(work).filePath(QStringLiteral("_desc.zip"));
    QStringList lines;
    try {
        QString path = archive;
        // Only a split archive is joined into the work folder; a plain archive is read where it
        // lies.
        if (isSplitArchive(archive)) {
            fetchArchive(archive, zip, cb);
            path = zip;
        }
        QByteArray bytes;
        QString why;
        const QStringList names = ziparchive::entryNames(path, &why);
        if (!why.isEmpty()) {
            if (error) *error = kBadArchive + QLatin1Char('\n') + why;
        } else if (names.contains(QLatin1String(kDescriptionEntry))) {
            if (ziparchive::readEntry(path, QString::fromLatin1(kDescriptionEntry), &bytes, kStatementMax,
                                      &why))
                lines = descriptionLines(bytes);
            else if (error)
                *error = kTestError + QLatin1Char('\n') + why;
        }
    } catch (const Failure& f) {
        if (error) *error = f.text;
    }
    // Removed on every path; for a plain archive there is usually no such file.
    QFile::remove(zip);
    return lines;
}

} // namespace filebackup
