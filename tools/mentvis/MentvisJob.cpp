/*
 * Backs up one database into a zip archive holding a single SQL dump, and restores such an archive
 * through a scratch database that is swapped in only after a check. Session owns the connection,
 * the settings and the work folder that both jobs use. Backup::run locks and counts the tables,
 * pipes mariadb-dump straight into work.zip with a trailer of row counts, tests the zip and copies
 * it out whole or split into pieces. Restore::open must come first: it brings the archive into
 * work.zip, and run() then tests it, loads the dump as a temporary account and swaps the tables.
 * Every error reaches the caller as a Failure thrown by fail().
 */
#include "MentvisJob.h"

#include "CodePage.h"
#include "CompanyDatabases.h"
#include "DatabaseError.h"
#include "EventPump.h"
#include "FileReplace.h"
#include "Clock.h"
#include "IniFile.h"
#include "Prompt.h"
#include "SqlText.h"
#include "TFileSplitter.h"
#include "TableSwap.h"
#include "SqlRun.h"
#include "TUniSQLQuery.h"
#include "ToolProcess.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace mentvis {

namespace {

const QString kFigyelem = QStringLiteral("FIGYELEM");
const QString kFigyelemBang = QStringLiteral("FIGYELEM !!!");
const QString kDumpTool = QStringLiteral("mariadb-dump");
const QString kClientTool = QStringLiteral("mariadb");
// 1 MiB (1048576 bytes). It is the client's write buffer and the unit of the progress steps: every
// 4 MiB while dumping or loading, every 8 MiB while testing.
constexpr qint64 kChunk = 1 << 20;

// Always throws, so callers such as dataDir() can end after their catch without a return. A detail
// is appended after a newline.
[[noreturn]] void fail(const QString& text, const QString& detail = {}, const QString& caption = kFigyelem) {
    throw Failure{caption, detail.isEmpty() ? text : text + QStringLiteral("\n") + detail};
}

using sqlrun::exec;

using sqlrun::firstColumn;

// Each line is converted to Windows-1250 and ended with CRLF, the form readDescription reads back.
// Returns false if opening, writing every byte or flushing fails.
bool writeLines(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& l : lines) bytes += codepage::toCp1250(l) + "\r\n";
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

/// The command-line options every run of a tool gets: the option file first, then the server.
QStringList serverOptions(const OptionFile& options, const ConnectionSettings& s) {
    // The password is not among these arguments; the tool gets it from the option file.
    return {QStringLiteral("--defaults-extra-file=") + options.path(), QStringLiteral("--host=") + s.host,
            QStringLiteral("--user=") + s.user, QStringLiteral("--port=") + s.port,
            // the configured port is meant even for "localhost", as the program's own connections do
            QStringLiteral("--protocol=TCP"), QStringLiteral("--default-character-set=utf8mb4")};
}

// Quotes a value as an SQL string literal; account() joins two such literals as 'name'@'host' for
// CREATE, GRANT and DROP USER.
QString sqlString(const QString& value) { return QLatin1Char('\'') + sqltext::escape(value) + QLatin1Char('\''); }
QString account(const QString& name, const QString& host) { return sqlString(name) + QLatin1Char('@') + sqlString(host); }

// Matches only the form LoadUser generates: "mvr_" and exactly 16 lowercase hex digits, e.g.
// "mvr_00000000000000ab" for the random value 0xab.
bool isLoadUserName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^mvr_[0-9a-f]{16}$"));
    return re.match(name).hasMatch();
}

/// The temporary account a restore loads its dump as. It has rights on the tables of the scratch
/// database and nothing else, so a statement of the dump that names another database (or makes a
/// trigger, view or routine, whose definer could act elsewhere later) is refused by the server.
/// It is named in the work folder's record before it exists and dropped when this object ends;
/// a run killed in between leaves the record, and the next start drops the account.
class LoadUser {
public:
    LoadUser(Session& session, const QString& scratch)
        : db_(session.db()), record_(QDir(session.workFolder()).filePath(QString::fromLatin1(kLoadUserRecord))) {
        QRandomGenerator* gen = QRandomGenerator::system();
        // The 64-bit random value is written in base 16 and padded with zeros to 16 digits, so the
        // name always matches isLoadUserName.
        name_ = QStringLiteral("mvr_") + QStringLiteral("%1").arg(gen->generate64(), 16, 16, QLatin1Char('0'));
        static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
        // 32 characters drawn from the alphabet; sizeof minus 1 leaves out the terminating zero
        // byte.
        for (int i = 0; i < 32; ++i) password_ += QLatin1Char(alphabet[gen->bounded(int(sizeof(alphabet) - 1))]);
        password_ += QStringLiteral("-aA1"); // one of each class a password policy may ask for
        const QString failed = QStringLiteral("Hiba Sqlrestore közben!");
        try {
            // The host part the server gives this machine's connections (they all use TCP).
            host_ = firstColumn(db_, QStringLiteral("select substring_index(user(), '@', -1)")).value(0);
        } catch (const EDatabaseError& e) {
            fail(failed, e.message());
        }
        QFile f(record_);
        const QByteArray text = (name_ + QLatin1Char('\n') + host_ + QLatin1Char('\n')).toUtf8();
        // An empty host also fails. A partly written record is removed, and no account exists yet
        // at this point.
        if (host_.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size() || !f.flush()) {
            f.close();
            QFile::remove(record_);
            fail(failed, QStringLiteral("A munkakönyvtárba nem lehet írni: ") + QDir::toNativeSeparators(record_));
        }
        f.close();
        // Decides the cleanup after a failed statement: once the account exists, drop() removes
        // both the account and the record; before that, only the record is removed.
        bool created = false;
        try {
            exec(db_, QStringLiteral("create user ") + account(name_, host_) + QStringLiteral(" identified by ") + sqlString(password_));
            created = true;
            // "_" and "%" are patterns in the database name of a GRANT.
            QString pattern = scratch;
            // The backslash is doubled first, so the backslashes added for '_' and '%' are not
            // doubled again. Example: "mvtmp_ceg" becomes "mvtmp\_ceg", which matches only that
            // name and not, say, "mvtmpXceg". A backtick is doubled because the name stands inside
            // backticks.
            pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('_'), QStringLiteral("\\_"))
                .replace(QLatin1Char('%'), QStringLiteral("\\%")).replace(QLatin1Char('`'), QStringLiteral("``"));
            // The rights cover the scratch database's tables only.
            exec(db_, QStringLiteral("grant select, insert, update, delete, create, drop, alter, index, lock tables, references, "
                                     "create temporary tables on `") +
                          pattern + QStringLiteral("`.* to ") + account(name_, host_));
        } catch (const EDatabaseError& e) {
            if (created) drop();
            else QFile::remove(record_);
            fail(failed, QStringLiteral("A visszatöltés egy ideiglenes felhasználóval tölt be, amelynek csak az ideiglenes "
                                        "adatbázishoz van joga; a(z) ") +
                             db_.User + QStringLiteral(" felhasználó ezt nem tudja létrehozni (CREATE USER és GRANT OPTION jog kell).\n") +
                             e.message());
        }
    }
    ~LoadUser() { drop(); }
    // Copying is deleted because two objects would each drop the same account.
    LoadUser(const LoadUser&) = delete;
    LoadUser& operator=(const LoadUser&) = delete;
    const QString& name() const { return name_; }
    const QString& password() const { return password_; }

private:
    // noexcept because the destructor calls it; the record is removed only after the DROP
    // statement succeeds.
    void drop() noexcept {
        try {
            exec(db_, QStringLiteral("drop user if exists ") + account(name_, host_));
            QFile::remove(record_);
        } catch (...) {
            // The record stays: the next start drops the account.
        }
    }
    TUniSQLDatabase& db_;
    QString record_;
    QString name_;
    QString host_;
    QString password_;
};

/// Looks at the start of every line of a dump as it streams by.
class DumpScanner {
public:
    // Lines may be split across calls: head_ carries the start of an unfinished line into the next
    // call, so "CREATE TA" followed by "BLE `x` (" is still seen whole. Only the first 200 bytes
    // of a line are kept, so long INSERT lines do not grow memory.
    void feed(const char* data, qint64 size) {
        const char* p = data;
        const char* end = data + size;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* stop = nl ? nl : end;
            if (head_.size() < 200) head_.append(p, int(std::min<qint64>(stop - p, 200 - head_.size())));
            if (!nl) break;
            line(head_);
            head_.clear();
            p = nl + 1;
        }
    }
    void finish() {
        // A last line without a newline is checked here; without this call it would be missed.
        if (!head_.isEmpty()) line(head_);
        head_.clear();
    }
    QStringList tables;
    QMap<QString, qint64> rows;
    bool completed = false;
    bool otherDatabase = false;

private:
    void line(const QByteArray& l) {
        // "CREATE TABLE `" is 14 bytes, so the name runs from index 14 to the next backtick:
        // "CREATE TABLE `vevo` (" gives close 18 and "vevo". close > 14 rejects an empty name.
        if (l.startsWith("CREATE TABLE `")) {
            const int close = l.indexOf('`', 14);
            if (close > 14) tables << QString::fromUtf8(l.mid(14, close - 14));
        } else if (l.startsWith("-- Dump completed")) {
            completed = true;
        } else if (l.startsWith(kCountsMark)) {
            // Reads the trailer lines Backup appends: the mark, a table name, a space and a count.
            // A line that does not split into exactly two parts is ignored.
            const QList<QByteArray> parts = l.mid(int(std::strlen(kCountsMark))).trimmed().split(' ');
            if (parts.size() == 2) rows.insert(QString::fromUtf8(parts[0]), parts[1].toLongLong());
        } else if (l.startsWith("USE ") || l.startsWith("CREATE DATABASE") || l.startsWith("/*!40000 DROP DATABASE") ||
                   l.startsWith("DROP DATABASE")) {
            otherDatabase = true;
        }
    }
    QByteArray head_;
};

} // namespace

// ---- names ------------------------------------------------------------------------------------

QString workFolder(const QString& programFolder, const QString& database) {
    // Example: database "ceg" gives the folder "workceg" inside the program folder.
    return QDir(programFolder).filePath(QStringLiteral("work") + database);
}

QString descriptionFile(const QString& archive) {
    // The name is cut at its first dot: "/x/ceg.zip" gives "/x/ceg.txt" and "a.b.zip" gives
    // "a.txt", in the archive's folder.
    const QFileInfo fi(archive);
    const QString name = fi.fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    return QDir(fi.path()).filePath((dot >= 0 ? name.left(dot) : name) + QStringLiteral(".txt"));
}

QString proposedArchiveName(const QString& database, const QDate& today) {
    return database + QLatin1Char('-') + today.toString(QStringLiteral("yyyy-MM-dd"));
}

QString descriptionText(const QString& database, const QDateTime& now) {
    return database + QLatin1Char(' ') + now.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

bool isSplitArchive(const QString& path) { return TFileSplitter::isSplitArchive(path); }

// "ceg" gives "mvtmp_ceg" for the scratch database and "mvold_ceg" for the replaced one.
QString scratchDatabase(const QString& database) { return QStringLiteral("mvtmp_") + database; }
QString replacedDatabase(const QString& database) { return QStringLiteral("mvold_") + database; }

namespace {
tableswap::Databases swapNames(const QString& database, const QString& scratch) {
    // The order is the live database, the scratch one and the name the live tables move to.
    return {database, scratch, replacedDatabase(database)};
}
} // namespace

QStringList readDescription(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty list.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = codepage::fromCp1250(f.readAll()).split(QStringLiteral("\r\n"));
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QString lastBackup(const QString& programFolder, const QString& database) {
    const IniFile ini(QDir(programFolder).filePath(QStringLiteral("MENTVIS.INI")));
    // The path is stored in MENTVIS.INI under the section "UTOLSOMENTES" with the database name as
    // key.
    return ini.readString(QStringLiteral("UTOLSOMENTES"), database);
}

bool rememberLastBackup(const QString& programFolder, const QString& database, const QString& archive) {
    // The file holds Windows-1250: a path it cannot hold is not recorded (a wrong one would be proposed).
    if (codepage::fromCp1250(codepage::toCp1250(archive)) != archive) return false;
    IniFile ini(QDir(programFolder).filePath(QStringLiteral("MENTVIS.INI")));
    ini.writeString(QStringLiteral("UTOLSOMENTES"), database, archive);
    // True when the file already held this path and nothing changed, or when saving succeeded.
    return !ini.isModified() || ini.save();
}

// ---- session ----------------------------------------------------------------------------------

Session::Session(const QString& programFolder, const ConnectionSettings& settings)
    : programFolder_(programFolder), settings_(settings) {
    db_.Host = settings.host;
    db_.Port = settings.port;
    db_.User = settings.user;
    db_.password = settings.password;
    db_.Databasename = settings.abnev;
    db_.ReadTimeout = 3600;
}

QString Session::workFolder() const { return mentvis::workFolder(programFolder_, settings_.abnev); }

void Session::connect() {
    // The name stands bare in the scratch database's name and the RENAME statement.
    if (!companydb::isPlainName(settings_.abnev) || scratchDatabase(settings_.abnev).size() > 64)
        fail(QStringLiteral("Hiba az adatbázis megnyitása közben"),
             QStringLiteral("Az adatbázis neve nem használható: ") + settings_.abnev);
    try {
        db_.setConnected(true);
    } catch (const EDatabaseError& e) {
        fail(QStringLiteral("Hiba az adatbázis megnyitása közben"), e.message());
    }
    // The record is read only at the first connect of a Session; the reconnects inside Backup and
    // Restore skip it.
    if (!leftoversChecked_) {
        leftoversChecked_ = true;
        dropLeftoverLoadUser();
    }
}

void Session::prepareWorkFolder() {
    const QString work = workFolder();
    // mkpath also creates missing parent folders. A zipinfo.txt that cannot be removed stops the
    // run, while the removal of a stale work.zip is not checked.
    if (!QDir().mkpath(work)) fail(QStringLiteral("Hiba a munkakönyvtár létrehozása közben"));
    const QString info = QDir(work).filePath(QStringLiteral("zipinfo.txt"));
    if (QFile::exists(info) && !QFile::remove(info)) fail(QStringLiteral("Hiba a zipinfo.txt törlése közben"));
    QFile::remove(QDir(work).filePath(QStringLiteral("work.zip")));
    // A dump a killed run extracted is never taken for this run's.
    QFile::remove(QDir(work).filePath(QString::fromLatin1(kDumpEntry)));
    // The option files of a killed run hold the password.
    for (const QString& f : QDir(work).entryList({QStringLiteral(".mentvis-*")}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(QDir(work).filePath(f));
}

QString Session::dataDir() {
    try {
        TUniSQLQuery q;
        q.setDatabase(&db_);
        q.setSQL(QStringList{QStringLiteral("show variables like 'datadir'")});
        q.open();
        // SHOW VARIABLES returns name and value, so column 1 is the folder; no row gives an empty
        // string.
        return q.isEmpty() ? QString() : q.field(1)->asString();
    } catch (const EDatabaseError& e) {
        fail(QStringLiteral("Hiba az adatbázis könyvtár lekérdezése közben"), e.message());
    }
}

QStringList Session::processList() {
    try {
        TUniSQLQuery q;
        q.setDatabase(&db_);
        q.setSQL(QStringList{QStringLiteral("show processlist")});
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            // Each process row becomes its first five columns or fewer, joined by two spaces.
            for (int i = 0; i < std::min(q.fieldCount(), 5); ++i) cells << q.field(i)->asString();
            out << cells.join(QStringLiteral("  "));
        }
        return out;
    } catch (const EDatabaseError& e) {
        fail(QStringLiteral("Hiba az aktiv felhasználók lekérdezése közben"), e.message());
    }
}

QStringList Session::tables() {
    try {
        return firstColumn(db_, QStringLiteral("show tables"));
    } catch (const EDatabaseError& e) {
        fail(QStringLiteral("Hiba a tábla nevek lekérdezése közben"), e.message());
    }
}

QMap<QString, qint64> Session::rowCounts(const QStringList& tables, const QString& database) {
    return tableswap::rowCounts(db_, tables, database);
}

void Session::dropLeftoverLoadUser() {
    const QString record = QDir(workFolder()).filePath(QString::fromLatin1(kLoadUserRecord));
    QFile f(record);
    // With no record, nothing is dropped and nothing is removed.
    if (!f.open(QIODevice::ReadOnly)) return;
    // At most 4096 bytes are read; the first line is the account name and the second the host, as
    // LoadUser writes them.
    const QStringList lines = QString::fromUtf8(f.read(4096)).split(QLatin1Char('\n'));
    f.close();
    const QString name = lines.value(0).trimmed();
    const QString host = lines.value(1).trimmed();
    // Only an account of the form this program makes, whatever else the file may name.
    if (isLoadUserName(name) && !host.isEmpty()) {
        try {
            exec(db_, QStringLiteral("drop user if exists ") + account(name, host));
        } catch (const EDatabaseError&) {
            return; // tried again at the next start
        }
    }
    // The record is removed both after a successful drop and when its name does not have the
    // generated form.
    QFile::remove(record);
}

// Static, so both jobs' splitter callbacks can call it. Only Ok returns true; the folder changes
// only when the answer carries a non-empty text, and the headless prompts return the proposed
// folder unchanged.
bool Session::askDisk(int n, int count, QString& folder) {
    prompt::Request r;
    r.kind = prompt::Kind::Folder;
    r.caption = QStringLiteral("Floppy csere");
    r.text = QStringLiteral(" Kérem a ") + QString::number(n) + QStringLiteral(".Lemezt!\r\n(Összesen ") +
             QString::number(count) + QStringLiteral(" db");
    r.buttons = {prompt::Button::Ok, prompt::Button::Cancel};
    r.defaultButton = prompt::Button::Ok;
    r.value = folder;
    r.folder = folder;
    const prompt::Answer a = prompt::current().ask(r);
    if (a.button != prompt::Button::Ok) return false;
    if (!a.text.isEmpty()) folder = a.text;
    return true;
}

// ---- backup -----------------------------------------------------------------------------------

QStringList Backup::loadDescription(const QString& archive) {
    // The archive's description, if any, is copied over zipinfo.txt in the work folder and its
    // lines are returned; without one the list is empty.
    const QString desc = descriptionFile(archive);
    if (!QFile::exists(desc)) return {};
    filereplace::copyReplacing(desc, QDir(s_.workFolder()).filePath(QStringLiteral("zipinfo.txt")));
    return readDescription(desc);
}

Backup::Result Backup::run(const QString& archive, const QString& description) {
    auto step = [&](int i, bool done) {
        if (cb_.step) cb_.step(i, done);
    };
    const QString work = s_.workFolder();
    const QString zip = QDir(work).filePath(QStringLiteral("work.zip"));
    step(0, false);
    // Needs the work folder, which prepareWorkFolder creates; the description is written before
    // anything touches the database.
    if (!writeLines(QDir(work).filePath(QStringLiteral("zipinfo.txt")), {description}))
        fail(QStringLiteral("Hiba a zipinfo.txt írása közben"));
    s_.connect();
    const QStringList tables = s_.tables();
    // The read locks end with the connection: a failure while they are held drops it before the
    // message is shown, so that other workstations never wait behind a message box.
    try {
        QMap<QString, qint64> counts;
        try {
            if (!tables.isEmpty()) {
                // Example: tables a and b give "Lock tables", "`a` read," and "`b` read;", one
                // statement locking every table at once.
                QStringList lines{QStringLiteral("Lock tables")};
                for (int i = 0; i < tables.size(); ++i)
                    lines << QLatin1Char('`') + tables[i] + QLatin1Char('`') +
                                 (i + 1 < tables.size() ? QStringLiteral(" read,") : QStringLiteral(" read;"));
                TUniSQLQuery q;
                q.setDatabase(&s_.db());
                q.setSQL(lines);
                q.ExecSQL();
            }
            // Counted under the read lock: the dump sees the same rows.
            counts = s_.rowCounts(tables);
        } catch (const EDatabaseError& e) {
            fail(QStringLiteral("Hiba a táblák zárolása közben"), e.message());
        }
        step(0, true);
        step(1, false);
        dumpIntoZip(zip, counts);
    } catch (...) {
        s_.disconnect();
        throw;
    }
    s_.disconnect(); // releases the read locks

    if (cb_.progressLine) cb_.progressLine(QStringLiteral("ZIP tesztelése.."));
    // The zip is tested only after the connection is closed, so the locks are not held during the
    // test.
    const ziparchive::TestResult tested = ziparchive::test(zip);
    if (cb_.zipMessage)
        cb_.zipMessage(tested.ok() ? QStringLiteral("Tested file ") + tested.names.join(QLatin1Char(' ')) + QStringLiteral(" No Errors")
                                   : tested.error);
    if (!tested.ok()) fail(QStringLiteral("Hiba a ZIP tesztelése során"), tested.error, kFigyelemBang);
    step(1, true);

    step(2, false);
    // The same session is used again after the disconnect above, so it connects anew; the session
    // stays connected when run() returns.
    s_.connect();
    try {
        exec(s_.db(), QStringLiteral("Unlock tables"));
    } catch (const EDatabaseError& e) {
        fail(QStringLiteral("Hiba a táblák felszabadítása közben"), e.message());
    }
    step(2, true);

    step(3, false);
    // work.zip is removed after a finished or cancelled copy. If copyOut throws, it stays until
    // prepareWorkFolder removes it.
    const Result r = copyOut(archive);
    QFile::remove(zip);
    if (r == Result::Cancelled) {
        prompt::message(kFigyelem, QStringLiteral("Mentés megszakitva."), prompt::Icon::Warning);
        return r;
    }
    // Proposed by the next restore; an archive that could not be recorded is still a backup.
    rememberLastBackup(s_.programFolder(), s_.database(), archive);
    if (cb_.progressLine) cb_.progressLine(QStringLiteral("Mentés elkészült."));
    step(3, true);
    return Result::Done;
}

void Backup::dumpIntoZip(const QString& zipPath, const QMap<QString, qint64>& counts) {
    const QString tool = findTool(kDumpTool);
    if (tool.isEmpty()) {
        if (cb_.progressLine) cb_.progressLine(QStringLiteral("Hiba SQLDump készítése közben!"));
        fail(QStringLiteral("mariadb-dump nem elérhetõ."));
    }
    const ConnectionSettings& cs = s_.settings();
    // The option file carries the password; an empty path means it could not be written.
    OptionFile options(s_.workFolder(), cs.password);
    if (options.path().isEmpty()) fail(QStringLiteral("Hiba SQLDump készítése közben!"));
    const QString errorFile = QDir(s_.workFolder()).filePath(QStringLiteral("dbdump.err"));
    QStringList args = serverOptions(options, cs);
    // "--" ends the options, so the database name is never read as an option even if it starts
    // with a dash.
    args << QStringLiteral("--add-drop-table") << QStringLiteral("--") << s_.database();

    // The rough size of the dump, for the progress bar.
    qint64 estimate = 0;
    try {
        TUniSQLQuery q;
        q.setDatabase(&s_.db());
        q.setSQL(QStringList{QStringLiteral("select sum(data_length) from information_schema.tables where table_schema = database()")});
        q.open();
        // A failed query leaves the estimate at 0, and the bar is then given -1 instead of a
        // percentage.
        estimate = q.isEmpty() ? 0 : q.field(0)->asString().toLongLong();
    } catch (const EDatabaseError&) {
    }

    if (cb_.progressLine) cb_.progressLine(QStringLiteral("SQLdump készül.."));
    ToolProcess dump;
    if (!dump.start(tool, args, ToolProcess::Pipe::Stdout, errorFile)) {
        if (cb_.progressLine) cb_.progressLine(QStringLiteral("Hiba SQLDump készítése közben!"));
        fail(QStringLiteral("Hiba történt a mariadb-dump futása közben."));
    }
    // Starts with a newline so the first mark line begins on a line of its own. QMap keeps the
    // names sorted: counts {a: 3} give "\n", then the mark, then "a 3\n".
    QByteArray trailer = "\n";
    for (auto it = counts.begin(); it != counts.end(); ++it)
        trailer += QByteArray(kCountsMark) + it.key().toUtf8() + ' ' + QByteArray::number(it.value()) + '\n';
    bool dumpEnded = false;
    int exitCode = -1;
    qint64 trailerDone = 0;
    qint64 pumped = 0;
    QString why;
    const ziparchive::Reader read = [&](char* buffer, qint64 max) -> qint64 {
        if (!dumpEnded) {
            for (;;) {
                // Each call returns the dump's output bytes as they arrive. At end of output the
                // pipe is closed and the dump waited for; only a zero exit status lets the trailer
                // follow.
                const ssize_t got = ::read(dump.fd(), buffer, size_t(max));
                if (got > 0) return got;
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) return -1;
                break;
            }
            dumpEnded = true;
            dump.closePipe();
            exitCode = dump.wait();
            if (exitCode != 0) return -1; // a dump cut short never becomes an archive
        }
        // The trailer is served in pieces of at most max bytes; once it is used up n is 0, which
        // ends the entry.
        const qint64 n = std::min<qint64>(max, trailer.size() - trailerDone);
        std::memcpy(buffer, trailer.constData() + trailerDone, size_t(n));
        trailerDone += n;
        return n;
    };
    const ziparchive::Progress progress = [&](qint64 bytes) {
        // Example: with an estimate of 100 MiB, 75 MiB written gives 75 * 100 / 150 = 50 percent;
        // the bar stays at 99 or below until the end.
        if (bytes - pumped < 4 * kChunk) return;
        pumped = bytes;
        if (cb_.progressBar) cb_.progressBar(estimate > 0 ? int(std::min<qint64>(99, bytes * 100 / (estimate * 3 / 2))) : -1);
        eventpump::process();
    };
    const bool ok = ziparchive::writeEntry(zipPath, QString::fromLatin1(kDumpEntry), read, &why, progress);
    // If writeEntry stops before the dump's output ended, the dump is killed and waited for, so no
    // child process is left running.
    if (!dumpEnded) {
        dump.kill();
        exitCode = dump.wait();
    }
    // The dump's status is checked before the zip result, so a failed dump reports its own error
    // text and its partial zip is removed.
    if (exitCode != 0) {
        const QString detail = readErrorText(errorFile);
        QFile::remove(zipPath);
        if (cb_.progressLine) cb_.progressLine(QStringLiteral("Hiba SQLDump készítése közben!"));
        fail(QStringLiteral("Hiba történt a mariadb-dump futása közben."), detail);
    }
    QFile::remove(errorFile);
    if (!ok) fail(QStringLiteral("Hiba a tömörités közben"), why);
    if (cb_.progressBar) cb_.progressBar(100);
    if (cb_.progressLine) cb_.progressLine(QStringLiteral("SQLdump elkészült."));
}

Backup::Result Backup::copyOut(const QString& archive) {
    const QString work = s_.workFolder();
    const QString zip = QDir(work).filePath(QStringLiteral("work.zip"));
    const QString info = QDir(work).filePath(QStringLiteral("zipinfo.txt"));
    if (!isSplitArchive(archive)) {
        QString error;
        // Not split: the description and then the zip are copied over any existing files; the
        // error comes from whichever copy failed.
        if (!filereplace::copyReplacing(info, descriptionFile(archive), &error) ||
            !filereplace::copyReplacing(zip, archive, &error))
            fail(QStringLiteral("Hiba a tömöritett fájl másolása közben"), error);
        return Result::Done;
    }
    TFileSplitter splitter;
    splitter.FileName = zip;
    splitter.SplitFileName = archive;
    splitter.Size = 1400000;
    splitter.BufferSize = 1457664;
    splitter.setReduceFirstSizeBy(2000);
    const qint64 total = QFileInfo(zip).size();
    // The data that fits in the first piece. When the zip is larger than this, the first piece
    // needs kHeaderSize plus firstData, which is 1,400,000 - 2000 = 1,398,000 bytes.
    const qint64 firstData = splitter.Size - splitter.ReduceFirstSizeBy() - TFileSplitter::kHeaderSize;
    QString folder = QFileInfo(archive).absolutePath();
    bool descriptionFailed = false;
    QString noRoom;
    splitter.OnNeedDisk = [&](int n, int disks, QString& path, bool& carryOn) {
        // An archive that fits one piece needs no disk change: it goes where the user put it.
        if (disks > 1 && !Session::askDisk(n, disks, folder)) {
            carryOn = false;
            return;
        }
        // A later piece n needs a full piece, or only what is left after the first piece and the n
        // - 2 full pieces before it.
        const qint64 need = n == 1 ? TFileSplitter::kHeaderSize + std::min(total, firstData)
                                   : std::min<qint64>(splitter.Size, total - firstData - qint64(n - 2) * splitter.Size);
        // Free space that cannot be told is no reason to stop: a full disk fails the write with
        // a message of its own.
        const qint64 free = TFileSplitter::freeSpace(folder);
        if (free >= 0 && free < need) {
            // Without a noRoom callback the run stops with the message below; with one, false
            // stops it and true goes on without checking the space again.
            if (!cb_.noRoom) {
                noRoom = QStringLiteral("Nincs elég hely: ") + QDir::toNativeSeparators(folder) + QStringLiteral(" (") +
                         QString::number(need) + QStringLiteral(" bájt kell, ") + QString::number(free) +
                         QStringLiteral(" bájt szabad).");
                carryOn = false;
                return;
            }
            if (!cb_.noRoom(folder, need)) {
                carryOn = false;
                return;
            }
        }
        // The piece keeps its file name but goes to the chosen folder.
        path = QDir(folder).filePath(QFileInfo(path).fileName());
        // Only the first piece gets the description file next to it; if that copy fails the split
        // stops.
        if (n == 1 && !filereplace::copyReplacing(info, descriptionFile(path))) {
            descriptionFailed = true;
            carryOn = false;
        }
    };
    splitter.OnProgress = [&](int percent) {
        if (cb_.progressBar) cb_.progressBar(percent);
        eventpump::process();
    };
    if (splitter.Split()) return Result::Done;
    // The reasons are checked in this order; a stop not caused by them and reported as cancelled
    // returns Cancelled, and anything else fails.
    if (descriptionFailed) fail(QStringLiteral("Hiba a ZIPINFO másolása közben"));
    if (!noRoom.isEmpty()) fail(QStringLiteral("Hiba a tömöritett fájl másolása közben"), noRoom);
    if (splitter.cancelled()) return Result::Cancelled;
    fail(QStringLiteral("Hiba a tömöritett fájl másolása közben"));
}

// ---- restore ----------------------------------------------------------------------------------

QStringList Restore::open(const QString& archive) {
    const QString work = s_.workFolder();
    const QString zip = QDir(work).filePath(QStringLiteral("work.zip"));
    // Not split: the archive is copied into work.zip, replacing an older one.
    if (!isSplitArchive(archive)) {
        QString error;
        if (!filereplace::copyReplacing(archive, zip, &error)) fail(QStringLiteral("Hiba a zip fájl másolása közben"), error);
    } else {
        TFileSplitter joiner;
        joiner.FileName = zip;
        joiner.SplitFileName = archive;
        joiner.Size = 1457664;
        joiner.BufferSize = 1457664;
        QString folder = QFileInfo(archive).absolutePath();
        joiner.OnNeedDisk = [&](int n, int disks, QString& path, bool& carryOn) {
            const QString name = QFileInfo(path).fileName();
            // The question repeats until the chosen folder holds the piece with the expected file
            // name; cancelling stops the join.
            for (;;) {
                if (!Session::askDisk(n, disks, folder)) {
                    carryOn = false;
                    return;
                }
                // Accepted only when the folder holds this very piece.
                if (QFile::exists(QDir(folder).filePath(name))) break;
            }
            path = QDir(folder).filePath(name);
        };
        joiner.OnProgress = [&](int percent) {
            if (cb_.progressBar) cb_.progressBar(percent);
            eventpump::process();
        };
        if (!joiner.Join()) {
            // A partly joined work.zip is removed so that run() never tests it.
            QFile::remove(zip);
            fail(QStringLiteral("Hiba a zip fájl másolása közben"));
        }
    }
    QStringList lines;
    const QString desc = descriptionFile(archive);
    // A missing description is not an error; the list is then empty.
    if (QFile::exists(desc)) {
        filereplace::copyReplacing(desc, QDir(work).filePath(QStringLiteral("zipinfo.txt")));
        lines = readDescription(desc);
    }
    if (!QFile::exists(zip)) throw Failure{QStringLiteral("HIBA"), QStringLiteral("Nem sikerült a zip fájlt beolvasni.")};
    return lines;
}

QStringList Restore::currentContent() {
    QStringList out;
    const QStringList tables = s_.tables();
    try {
        const auto counts = s_.rowCounts(tables);
        // One "table: count" line per table, sorted by name.
        for (auto it = counts.begin(); it != counts.end(); ++it) out << it.key() + QStringLiteral(": ") + QString::number(it.value());
    } catch (const EDatabaseError& e) {
        fail(QStringLiteral("Hiba a tábla nevek lekérdezése közben"), e.message());
    }
    return out;
}

Restore::DumpFacts Restore::testArchive(const QString& zipPath) {
    DumpScanner scanner;
    // At least 1, so an empty file cannot divide by zero in the progress.
    const qint64 size = std::max<qint64>(1, QFileInfo(zipPath).size());
    qint64 shown = 0;
    const ziparchive::TestResult r = ziparchive::test(
        zipPath,
        [&](const QString& entry, const char* data, qint64 n) {
            // Only the dump entry's bytes, decompressed as they are tested, go to the scanner.
            if (entry == QLatin1String(kDumpEntry)) scanner.feed(data, n);
        },
        [&](qint64 bytes) {
            if (bytes - shown < 8 * kChunk) return;
            shown = bytes;
            // the entry is several times the archive's size; the bar only shows that work goes on
            if (cb_.progressBar) cb_.progressBar(int(std::min<qint64>(99, bytes * 100 / (size * 6))));
            eventpump::process();
        });
    scanner.finish();
    if (cb_.zipMessage)
        cb_.zipMessage(r.ok() ? QStringLiteral("Tested file ") + r.names.join(QLatin1Char(' ')) + QStringLiteral(" No Errors") : r.error);
    if (!r.ok()) fail(QStringLiteral("Hiba a zip tesztelése közben"), r.error, kFigyelemBang);
    // The checks come in this order and run before anything is extracted or created, so every
    // failure leaves the database as it was. An archive without the dump names at most its first
    // three entries.
    if (!r.names.contains(QLatin1String(kDumpEntry)))
        fail(QStringLiteral("A mentés egy régebbi változat táblafájljait tartalmazza (") + r.names.mid(0, 3).join(QStringLiteral(", ")) +
             QStringLiteral("...);\nez a program csak SQL mentést (dbment.sql) tud visszatölteni. Az adatbázis nem változott."));
    if (r.names.size() != 1)
        fail(QStringLiteral("Hiba a zip tesztelése közben"),
             QStringLiteral("A mentés a dbment.sql mellett más fájlokat is tartalmaz. Az adatbázis nem változott."), kFigyelemBang);
    if (!scanner.completed || scanner.tables.isEmpty())
        fail(QStringLiteral("Hiba a zip tesztelése közben"),
             QStringLiteral("A mentésben lévő SQL állomány nem teljes. Az adatbázis nem változott."), kFigyelemBang);
    if (scanner.otherDatabase)
        fail(QStringLiteral("Hiba a zip tesztelése közben"),
             QStringLiteral("A mentés más adatbázist is módosítana (USE / CREATE DATABASE). Az adatbázis nem változott."),
             kFigyelemBang);
    // The row counts come from the dump's trailer and are what verifyAndSwap checks the loaded
    // tables against.
    return {scanner.tables, scanner.rows, scanner.completed, scanner.otherDatabase};
}

void Restore::load(const QString& dumpFile, const QString& scratch) {
    const QString tool = findTool(kClientTool);
    if (tool.isEmpty()) fail(QStringLiteral("mariadb nem elérhetõ."));
    QFile in(dumpFile);
    if (!in.open(QIODevice::ReadOnly)) fail(dumpFile + QStringLiteral(" állomány nem elérhetõ."));
    // Declared before the option file and the client, so it is destroyed last: the account is
    // dropped after the client has ended, whether load returns or throws.
    const LoadUser user(s_, scratch);
    ConnectionSettings cs = s_.settings();
    // The client connects as the temporary account, and its option file holds that account's
    // password.
    cs.user = user.name();
    OptionFile options(s_.workFolder(), user.password());
    if (options.path().isEmpty()) fail(QStringLiteral("Hiba Sqlrestore közben!"));
    const QString errorFile = QDir(s_.workFolder()).filePath(QStringLiteral("dbload.err"));
    QStringList args = serverOptions(options, cs);
    // The dump is statements for the server only: none of the client's own commands ("\!" runs
    // a shell command, "\." reads a file) and no LOAD DATA LOCAL, whatever the archive holds.
    args << QStringLiteral("--batch") << QStringLiteral("--binary-mode") << QStringLiteral("--sandbox")
         << QStringLiteral("--local-infile=0") << QStringLiteral("--") << scratch;
    if (cb_.progressLine) cb_.progressLine(QStringLiteral("Sql visszatöltés folyamatban.."));
    ToolProcess client;
    if (!client.start(tool, args, ToolProcess::Pipe::Stdin, errorFile)) fail(QStringLiteral("Hiba Sqlrestore közben!"));
    const qint64 total = std::max<qint64>(1, in.size());
    qint64 done = 0;
    qint64 shown = 0;
    std::vector<char> buffer(kChunk);
    bool writeFailed = false;
    // The dump is sent in 1 MiB pieces; a partial write continues from its offset, and an
    // interrupted one is retried.
    while (!writeFailed) {
        const qint64 got = in.read(buffer.data(), qint64(buffer.size()));
        if (got <= 0) {
            // End of file ends the loop normally; a read error counts as a failed write.
            writeFailed = got < 0;
            break;
        }
        for (qint64 off = 0; off < got;) {
            const ssize_t w = ::write(client.fd(), buffer.data() + off, size_t(got - off));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                writeFailed = true; // the client ended early: its exit code and message say why
                break;
            }
            off += w;
        }
        done += got;
        if (done - shown >= 4 * kChunk) {
            shown = done;
            // Percent of the dump's bytes sent, at least every 4 MiB; total is at least 1.
            if (cb_.progressBar) cb_.progressBar(int(done * 100 / total));
            eventpump::process();
        }
    }
    // The pipe is closed first so the client sees end of input and exits; otherwise wait() would
    // not return.
    client.closePipe();
    const int rc = client.wait();
    if (rc != 0 || writeFailed) {
        const QString detail = readErrorText(errorFile);
        fail(QStringLiteral("Hiba történt a mariadb futása közben."), detail);
    }
    QFile::remove(errorFile);
    if (cb_.progressBar) cb_.progressBar(100);
    if (cb_.progressLine) cb_.progressLine(QStringLiteral("Sql visszatöltés elkészült."));
}

void Restore::verifyAndSwap(const DumpFacts& facts, const QString& scratch) {
    tableswap::Options options;
    options.progressLine = cb_.progressLine;
    try {
        // Errors of the swap become a Failure with the same text and detail.
        tableswap::verifyAndSwap(s_.db(), swapNames(s_.database(), scratch), facts.tables, facts.rows, options);
    } catch (const tableswap::Error& e) {
        fail(e.text, e.detail);
    }
}

void Restore::run() {
    auto step = [&](int i, bool done) {
        if (cb_.step) cb_.step(i, done);
    };
    const QString work = s_.workFolder();
    const QString zip = QDir(work).filePath(QStringLiteral("work.zip"));
    const QString dump = QDir(work).filePath(QString::fromLatin1(kDumpEntry));
    step(0, false);
    s_.connect();
    const QStringList before = currentContent();
    // The database's current tables and row counts are saved as OldABinfo.txt, after a description
    // line, before anything changes.
    writeLines(QDir(work).filePath(QStringLiteral("OldABinfo.txt")),
               QStringList{descriptionText(s_.database(), clock_::now())} + before);
    step(0, true);

    step(1, false);
    if (cb_.progressLine) cb_.progressLine(QStringLiteral("ZIP tesztelése.."));
    // The archive is fully tested before extraction and before the scratch database exists.
    const DumpFacts facts = testArchive(zip);
    step(1, true);

    step(2, false);
    QString why;
    if (!ziparchive::extract(zip, QString::fromLatin1(kDumpEntry), dump, &why)) fail(QStringLiteral("Hiba a kicsomagolásközben"), why);
    const QString scratch = scratchDatabase(s_.database());
    try {
        tableswap::createScratch(s_.db(), swapNames(s_.database(), scratch));
    } catch (const EDatabaseError& e) {
        // The extracted dump is removed on every failure here and below, so it is never taken for
        // a later run's.
        QFile::remove(dump);
        fail(QStringLiteral("Hiba Sqlrestore közben!"), e.message());
    }
    // Used on failure only; after a successful swap the scratch database is not dropped here.
    auto dropScratch = [&] { tableswap::dropScratch(s_.db(), swapNames(s_.database(), scratch)); };
    try {
        load(dump, scratch);
        verifyAndSwap(facts, scratch);
    } catch (const Failure&) {
        QFile::remove(dump);
        dropScratch();
        throw;
    } catch (const EDatabaseError& e) {
        QFile::remove(dump);
        dropScratch();
        fail(QStringLiteral("Hiba Sqlrestore közben!"), e.message());
    }
    QFile::remove(dump);
    if (cb_.progressLine) cb_.progressLine(QStringLiteral("OK"));
    step(2, true);

    step(3, false);
    try {
        s_.disconnect();
        // The connection is opened anew before UNLOCK TABLES is sent.
        s_.connect();
        exec(s_.db(), QStringLiteral("Unlock tables"));
    } catch (const EDatabaseError& e) {
        fail(QStringLiteral("Hiba a táblák felszabadítása közben"), e.message());
    }
    // work.zip is removed only at the very end; after an earlier failure it stays until
    // prepareWorkFolder removes it.
    QFile::remove(zip);
    step(3, true);
}

} // namespace mentvis
