/*
 * Manages the company databases on the database server and their folders beside the program. It
 * lists, switches and deletes companies, creates a database from the scripts, repairs and upgrades
 * its schema, rebuilds indexes, hands out shared files, and opens a new year by copying master
 * tables into a new database. Every statement goes through query/exec/column, with named
 * parameters set by SetParam. The server connection points at the server's own database or at the
 * target, and DisconnectAtEnd closes it on every exit. The current company is kept in ABNEV.INI;
 * switching writes it and starts the program again.
 */
#include "CompanyDatabases.h"

#include "Clock.h"
#include "CodePage.h"
#include "DatabaseError.h"
#include "FileLookup.h"
#include "FileReplace.h"
#include "IniFile.h"
#include "IniOverlay.h"
#include "Launcher.h"
#include "ProgramFolder.h"
#include "Prompt.h"
#include "SqlWaitCursor.h"
#include "SqlText.h"
#include "TUniSQLQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace companydb {

namespace {

using Params = QList<QPair<QString, QString>>;

// The section of every settings key read or written here.
const QString kIni = QStringLiteral("INI");
// Marks the plan row whose number goes to key SZLASZAM0 rather than to SZLASZAM0_<code>.
const QString kDefaultCode = QStringLiteral("DEFAULT");
// The server's own database, connected to while a company database is created or dropped.
const QString kServerDatabase = QStringLiteral("mysql");

// Returns the query prepared but not run. The unique_ptr owns it, so a temporary returned here is
// freed at the end of the caller's statement.
std::unique_ptr<TUniSQLQuery> query(TUniSQLDatabase& db, const QStringList& lines,
                                    const Params& params = {}) {
    auto q = std::make_unique<TUniSQLQuery>();
    q->setDatabase(&db);
    q->setSQL(lines);
    for (const auto& p : params)
        q->SetParam(p.first, p.second);
    return q;
}

// The temporary query is freed right after ExecSQL, also when ExecSQL throws.
void exec(TUniSQLDatabase& db, const QStringList& lines, const Params& params = {}) {
    query(db, lines, params)->ExecSQL();
}

// Only EDatabaseError is swallowed; any other exception still propagates.
void execIgnoringErrors(TUniSQLDatabase& db, const QStringList& lines, const Params& params = {}) {
    try {
        exec(db, lines, params);
    } catch (const EDatabaseError&) {
    }
}

/// The values of one column of every row of a query.
QStringList column(TUniSQLDatabase& db, const QStringList& lines, int index, const Params& params = {}) {
    // Reads every row from first to eof, then closes the query; an empty result gives an empty
    // list.
    auto q = query(db, lines, params);
    q->open();
    QStringList values;
    for (q->first(); !q->eof(); q->next())
        values << q->field(index)->asString();
    q->close();
    return values;
}

/// The column test: false when the table has no such column; the column's Type otherwise.
bool columnType(TUniSQLDatabase& db, const QString& table, const QString& name, QString* type = nullptr) {
    // An empty result means the column does not exist. Otherwise the Type is text such as
    // "char(4)", which upgradeSchema compares case-insensitively.
    auto q = query(db, {QStringLiteral("show columns from :tblnev like ':mezonev'")},
                   {{QStringLiteral("tblnev"), table}, {QStringLiteral("mezonev"), name}});
    q->open();
    if (q->isEmpty()) return false;
    if (type) *type = q->fieldByName(QStringLiteral("Type"))->asString();
    return true;
}

void addColumn(TUniSQLDatabase& db, const QString& table, const QString& definition) {
    exec(db, {QStringLiteral("alter table :tblNev add column :mezodef;")},
         {{QStringLiteral("tblNev"), table}, {QStringLiteral("mezodef"), definition}});
}

void fillColumn(TUniSQLDatabase& db, const QString& table, const QString& set, const QString& condition) {
    exec(db,
         {QStringLiteral("UPDATE :ptablanev "), QStringLiteral("SET :pset"), QStringLiteral(":pfeltetel")},
         {{QStringLiteral("ptablanev"), table},
          {QStringLiteral("pset"), set},
          {QStringLiteral("pfeltetel"), condition}});
}

/// Connects `db` to `database` (disconnecting it first when it is connected elsewhere).
void connectTo(TUniSQLDatabase& db, const QString& database) {
    // Disconnecting first makes the next connect use the new database name.
    db.setConnected(false);
    db.Databasename = database;
    db.setConnected(true);
}

// Drops and reopens the connection with unchanged settings.
void reconnect(TUniSQLDatabase& db) {
    db.setConnected(false);
    db.setConnected(true);
}

/// Disconnects a connection when the scope is left, also by an exception.
struct DisconnectAtEnd {
    // Holds a reference, so the connection must outlive this guard.
    TUniSQLDatabase& db;
    ~DisconnectAtEnd() { db.setConnected(false); }
};

// Compares code units, so accented letters such as "á" are refused, although QChar::isLetter would
// accept them.
bool isAsciiWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

/// Shows why a settings file could not be written.
void reportWriteFailure(const QString& file, const QString& reason) {
    prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Nem sikerült írni: ") +
                                               QDir::toNativeSeparators(file) + QStringLiteral("\n") +
                                               reason);
}

void save(IniFile& ini) {
    // Only a changed file is saved. A failed save is shown, not thrown, so the caller goes on.
    if (ini.isModified() && !ini.save()) reportWriteFailure(ini.fileName(), ini.errorString());
}

/// Copies `source` into `folder` under its own name, replacing a file of that name (in any
/// capitalisation); the old file stays until the new one is complete. False when the copy failed.
bool copyReplacing(const QString& source, const QString& folder, const QString& name) {
    // When no file matches in any capitalisation, the name is used exactly as given.
    QString target = findFile(folder, name);
    if (!QFileInfo::exists(target)) target = QDir(folder).filePath(name);
    return filereplace::copyReplacing(source, target);
}

/// Copies `source` into `folder` under its own name unless a file of that name is already there.
bool copyKeeping(const QString& source, const QString& folder, const QString& name) {
    // A file already present counts as success and is left as it is.
    if (QFileInfo::exists(findFile(folder, name))) return true;
    return filereplace::copyIfMissing(source, QDir(folder).filePath(name));
}

void copyOrReport(bool ok, const QString& source) {
    if (!ok) reportWriteFailure(source, QStringLiteral("A fájl másolása nem sikerült."));
}

/// "BLV.INI" of a company: its folder's, else the program folder's.
QString companyBlvIni(const QString& programFolder, const QString& database) {
    // companyFolder is empty for a name that is not plain, and the program folder's BLV.INI is
    // used then.
    const QString folder = companyFolder(programFolder, database);
    if (!folder.isEmpty()) {
        const QString path = findFile(folder, QStringLiteral("BLV.INI"));
        if (QFileInfo::exists(path)) return path;
    }
    return findFile(programFolder, QStringLiteral("BLV.INI"));
}

/// The checks before a database name reaches SQL; shows the refusal and returns false.
bool namesUsable(const QString& beginAbnev, const QStringList& databases) {
    // The first problem found wins: the prefix first, then each database in list order. With
    // prefix "A-B", the prefix message is shown even if a database name is also bad.
    QString problem = prefixProblem(beginAbnev);
    for (const QString& d : databases)
        if (problem.isEmpty()) problem = databaseNameProblem(d);
    if (problem.isEmpty()) return true;
    prompt::error(QStringLiteral("HIBA!"), problem);
    return false;
}

// Used by copyMasterData, because a new database does not get this table from the create script.
const QString kCreateMsz = QStringLiteral("CREATE TABLE IF NOT EXISTS MSZ (KOD CHAR(20), NEV CHAR(60)) "
                                          "DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;");

} // namespace

// The 16 net amount columns that upgradeSchema can be given to ensure on the invoice table.
const QStringList& standardVatColumns() {
    static const QStringList names = {
        QStringLiteral("SZN0"),   QStringLiteral("SZN5"),   QStringLiteral("SZN12"),
        QStringLiteral("SZN15"),  QStringLiteral("SZN18"),  QStringLiteral("SZN20"),
        QStringLiteral("SZN25"),  QStringLiteral("SZN27"),  QStringLiteral("SZTM"),
        QStringLiteral("SZNAFA"), QStringLiteral("SZMA"),   QStringLiteral("SZMNT4"),
        QStringLiteral("SZMNT5"), QStringLiteral("SZMNT6"), QStringLiteral("SZMNT7"),
        QStringLiteral("SZMNT8")};
    return names;
}

// copyMasterData inserts these tables in this order.
const QStringList& copiedTables() {
    static const QStringList names = {
        QStringLiteral("PARTNER"), QStringLiteral("CIKKJEL"), QStringLiteral("FIZMOD"),
        QStringLiteral("SZLAKAT"), QStringLiteral("SZORZO"),  QStringLiteral("CIKK"),
        QStringLiteral("MSZ"),     QStringLiteral("CSZKONT"), QStringLiteral("FMKONT"),
        QStringLiteral("AFAKONT"), QStringLiteral("KONTSZAB")};
    return names;
}

// Without an application object, for example in a test, a fixed name in the program folder is
// used.
QString defaultExecutable() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    return QDir(programFolder()).filePath(QStringLiteral("Bilvora"));
}

// ---- names ---------------------------------------------------------------------------------

bool isPlainName(const QString& name) {
    // Accepts 1 to 64 ASCII letters, digits and underscores, but not digits alone: "CEG_2024"
    // passes, while "2024" and "cég" fail.
    if (name.isEmpty() || name.size() > 64) return false;
    bool digitsOnly = true;
    for (QChar c : name) {
        if (!isAsciiWordChar(c)) return false;
        if (!c.isDigit()) digitsOnly = false;
    }
    return !digitsOnly;
}

QString prefixProblem(const QString& beginAbnev) {
    // `ok` stays false from the first bad character on, and an empty prefix is refused from the
    // start.
    bool ok = !beginAbnev.isEmpty();
    for (QChar c : beginAbnev)
        ok = ok && isAsciiWordChar(c);
    if (ok) return {};
    return QStringLiteral("Az \"ABNEV.INI\" BEGINABNEV beállítása (\"") + beginAbnev +
           QStringLiteral("\") nem használható: nem lehet üres, és csak betűt, számjegyet és aláhúzásjelet "
                          "tartalmazhat!");
}

// The plain-name check comes first. The server's own names are then refused in any case, so
// "MySQL" fails too.
QString databaseNameProblem(const QString& database) {
    if (!isPlainName(database))
        return QStringLiteral("Az adatbázis neve (\"") + database +
               QStringLiteral("\") csak betűt, számjegyet és aláhúzásjelet tartalmazhat!");
    static const QStringList serverOwn = {QStringLiteral("mysql"), QStringLiteral("information_schema"),
                                          QStringLiteral("performance_schema"), QStringLiteral("sys")};
    if (serverOwn.contains(database, Qt::CaseInsensitive))
        return QStringLiteral("A(z) ") + database + QStringLiteral(" az adatbázis szerver saját adatbázisa!");
    return {};
}

// A name that is not plain never becomes part of a path.
QString companyFolder(const QString& programFolder, const QString& database) {
    if (!isPlainName(database)) return {};
    return findFile(programFolder, database);
}

// ---- company list, switching, deleting -------------------------------------------------------

QStringList companyList(TUniSQLDatabase& server, const QString& beginAbnev) {
    // Matching is case-insensitive and the prefix is stripped, so with prefix "CEG" the database
    // "ceg2024" gives the entry "2024". Entries are cut to 100 characters.
    QStringList list;
    for (const QString& name : column(server, {QStringLiteral("show databases")}, 0))
        if (name.startsWith(beginAbnev, Qt::CaseInsensitive)) list << name.mid(beginAbnev.size()).left(100);
    return list;
}

bool writeCurrentCompany(const QString& programFolder, const QString& database, QString* error) {
    // ABNEV.INI is found in any capitalisation and opened through the program's settings overlay.
    IniFile ini = openSettingsFile(findFile(programFolder, QStringLiteral("ABNEV.INI")), programFolder);
    ini.writeString(kIni, QStringLiteral("ABNEV"), database);
    // False, with the error text, only when the value changed and the save failed.
    if (ini.isModified() && !ini.save()) {
        if (error) *error = ini.errorString();
        return false;
    }
    return true;
}

bool restart(const Installation& inst) {
    // Only starts a new instance; the running one is not stopped here.
    return launcher::start(inst.executable);
}

namespace {
/// Makes the database current and starts the program again; a file that cannot be written is
/// reported, and the program then stays on the company it has.
bool makeCurrentAndRestart(const Installation& inst, const QString& database) {
    QString error;
    // On a write failure the error is shown and no restart happens.
    if (!writeCurrentCompany(inst.programFolder, database, &error)) {
        reportWriteFailure(findFile(inst.programFolder, QStringLiteral("ABNEV.INI")), error);
        return false;
    }
    // The launcher's result is ignored; true means only that the new company was written.
    restart(inst);
    return true;
}
} // namespace

bool switchCompany(const Installation& inst, const QString& entry) {
    // List entries carry no prefix, so it is put back before the name is written.
    return makeCurrentAndRestart(inst, inst.beginAbnev + entry);
}

bool deleteCompany(const Installation& inst, const QStringList& list, int index, TUniSQLDatabase& server,
                   TUniSQLDatabase& company) {
    // With fewer than two companies, nothing would be left to switch to after the delete.
    if (list.size() < 2) {
        prompt::message(QStringLiteral("Figyelem"), QStringLiteral("Legalább egy adatbázisnak lennie kell!"),
                        prompt::Icon::Warning);
        return false;
    }
    // An index outside the list is refused without a message.
    if (index < 0 || index >= list.size()) return false;
    const QString entry = list.at(index);
    const QString database = inst.beginAbnev + entry;
    // The name is checked before it can reach the drop statement.
    if (!namesUsable(inst.beginAbnev, {database})) return false;
    if (!prompt::question(QStringLiteral("FIGYELEM"), QStringLiteral("Törölni akarja a(z) ") + entry +
                                                          QStringLiteral(" adatbázis teljes tartalmát?")))
        return false;

    // The company connection's table locks are released and it is closed before its database is
    // dropped.
    if (!company.Connected()) company.setConnected(true);
    exec(company, {QStringLiteral("UNLOCK TABLES;"), QStringLiteral("FLUSH TABLES;")});
    company.setConnected(false);

    {
        // If the drop throws, the server is still disconnected, but the exception leaves this
        // function: the folder stays and no restart happens.
        DisconnectAtEnd done{server};
        connectTo(server, kServerDatabase);
        exec(server, {QStringLiteral("drop database :POLDAB;")}, {{QStringLiteral("POLDAB"), database}});
        if (!database.isEmpty() && !database.startsWith(QLatin1Char('.')))
            removeCompanyFolder(inst.programFolder, database);
    }

    // The first entry other than the deleted one: for {"2023","2024"} with index 0, it is "2024".
    // The size check above makes sure one exists.
    QString next;
    for (int i = 0; i < list.size() && next.isNull(); ++i)
        if (i != index) next = list.at(i);
    return makeCurrentAndRestart(inst, inst.beginAbnev + next);
}

bool removeCompanyFolder(const QString& programFolder, const QString& database) {
    // Empty names, names with a leading dot and names that are not plain are refused before any
    // path is built.
    if (database.isEmpty() || database.startsWith(QLatin1Char('.')) || !isPlainName(database)) return false;
    const QString folder = companyFolder(programFolder, database);
    const QFileInfo info(folder);
    // Nothing there counts as done. A dangling link does not exist but is a link, so it falls
    // through to the refusal below.
    if (!info.exists() && !info.isSymLink()) return true;
    // Only a real folder directly under the program folder: never a link that leads elsewhere.
    if (info.isSymLink() || !info.isDir()) return false;
    const QString home = QFileInfo(programFolder).canonicalFilePath();
    // The folder's canonical parent must equal the program folder's canonical path. This fails
    // when the program folder itself cannot be resolved.
    if (home.isEmpty() || QFileInfo(info.canonicalFilePath()).absolutePath() != home) return false;
    QDir dir(info.canonicalFilePath());
    // Only files are removed. A subfolder leaves the folder non-empty, so the rmdir below fails
    // and false is returned.
    const auto files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& f : files)
        QFile::remove(f.absoluteFilePath());
    return QDir(home).rmdir(info.fileName());
}

// ---- creating a company database --------------------------------------------------------------

void runScript(TUniSQLDatabase& db, const QString& programFolder, const char* script) {
    // The script is read as Windows-1250 and sent as one text. A missing file is thrown as
    // EDatabaseError, so callers treat it like a database failure.
    const QString path = findFile(programFolder, QString::fromLatin1(script));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Nem olvasható: ") + QDir::toNativeSeparators(path));
    exec(db, {codepage::fromCp1250(file.readAll())});
}

namespace {

/// The code tables of an empty company database with the statement of their default rows.
const QList<QPair<QString, QString>>& defaultRows() {
    // Table names are upper case because completeSchema looks them up in a set of upper-cased
    // names.
    static const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("FIZMOD"),
         QStringLiteral(
             "insert into FIZMOD (FIZKOD, MEGN) values ('0','Átutalás/Bank'), ('1','Kézpénz/Cash'), "
             "('2','Compenz.'), ('3','Bank Transfer.'), ('4','Postai/Post'), ('5','Hat.id.bsz.megb'), "
             "('6','Azonnali bsz.mb'), ('7','Elszámolási ut.'), ('8','Egyéb kp.nélk.');")},
        {QStringLiteral("SZLAKAT"),
         QStringLiteral("insert into SZLAKAT (RECNO, MEGN) values (0,'Normál'), (1,'Előleg szlámla'), "
                        "(2,'Végszlámla'), (3,'Különleges szla.');")},
        {QStringLiteral("SZORZO"), QStringLiteral("insert into SZORZO (JOVAIRAS, SZORZO) values ('T',-1), ('F',1);")},
        {QStringLiteral("CIKKJEL"),
         QStringLiteral("insert into CIKKJEL (CIKKJEL, MEGN) values ('01','Normál'), ('02','Anyagköltség'), "
                        "('03','Munkadíj');")},
    };
    return rows;
}

/// The CREATE TABLE statements of create.sql, each with the name of its table.
QList<QPair<QString, QString>> tableStatements(const QString& programFolder) {
    const QString path = findFile(programFolder, QString::fromLatin1(kCreateScript));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Nem olvasható: ") + QDir::toNativeSeparators(path));
    // Anchored at the start and takes an optional IF NOT EXISTS and backticks; group 1 is the
    // table name.
    static const QRegularExpression createTable(
        QStringLiteral("^CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?`?(\\w+)`?"),
        QRegularExpression::CaseInsensitiveOption);
    QList<QPair<QString, QString>> statements;
    for (const QString& statement : sqltext::split(codepage::fromCp1250(file.readAll()))) {
        // Comment lines in front of a statement belong to it after the split.
        QStringList lines = statement.split(QLatin1Char('\n'));
        while (!lines.isEmpty() &&
               (lines.first().trimmed().isEmpty() || lines.first().trimmed().startsWith(QLatin1String("--"))))
            lines.removeFirst();
        const QString text = lines.join(QLatin1Char('\n'));
        const QRegularExpressionMatch m = createTable.match(text);
        // Statements other than CREATE TABLE, such as inserts, are left out.
        if (m.hasMatch()) statements.append({m.captured(1), text});
    }
    return statements;
}

} // namespace

void insertDefaultRows(TUniSQLDatabase& db) {
    // Every default insert goes in one exec, in the order of defaultRows.
    QStringList lines;
    for (const auto& table : defaultRows())
        lines << table.second;
    exec(db, lines);
}

QStringList scriptTables(const QString& programFolder) {
    QStringList names;
    for (const auto& statement : tableStatements(programFolder))
        names << statement.first;
    return names;
}

// First creates the tables of create.sql that are missing, then fills the default rows of code
// tables that exist but are empty.
QStringList completeSchema(TUniSQLDatabase& db, const QString& programFolder) {
    QSet<QString> present;
    for (const QString& t : column(db, {QStringLiteral("show tables")}, 0))
        present << t.toUpper();
    QStringList repaired;
    for (const auto& [table, statement] : tableStatements(programFolder)) {
        // Compared in upper case, since the server may report names in another case.
        if (present.contains(table.toUpper())) continue;
        exec(db, {statement});
        present << table.toUpper();
        repaired << table;
    }
    // A creation stopped before its default rows leaves the code tables empty, and the program
    // cannot issue an invoice without payment methods, categories and the storno multipliers.
    for (const auto& [table, statement] : defaultRows()) {
        if (!present.contains(table)) continue;
        // The count comes back as text. An empty result gives "", which is not "0", so that table
        // is skipped.
        const QStringList count = column(db, {QStringLiteral("select count(*) from ") + table}, 0);
        if (count.value(0) != QLatin1String("0")) continue;
        exec(db, {statement});
        repaired << table;
    }
    // A table created in the first pass is empty, so it is also filled in the second and appears
    // twice: a missing FIZMOD gives "FIZMOD" twice.
    return repaired;
}

void createCompanyDatabase(TUniSQLDatabase& server, TUniSQLDatabase& company, const QString& programFolder) {
    // The database to create is whatever the company connection is set to.
    const QString database = company.Databasename;
    if (const QString problem = databaseNameProblem(database); !problem.isEmpty())
        throw EDatabaseError(problem);
    {
        DisconnectAtEnd done{server};
        // The server connection takes the company's host, port and credentials, so the database is
        // made where the company will connect.
        server.setConnected(false);
        server.Host = company.Host;
        server.Port = company.Port;
        server.User = company.User;
        server.password = company.password;
        connectTo(server, kServerDatabase);
        exec(server, {QStringLiteral("create database :PUJAB;")}, {{QStringLiteral("PUJAB"), database}});
        connectTo(server, database);
        runScript(server, programFolder, kCreateScript);
        insertDefaultRows(server);
        // The steps run in a fixed order: create the tables, then their default rows, reconnect,
        // and build the indexes last.
        reconnect(server);
        runScript(server, programFolder, kIndexScript);
    }
    // Reached only when every step succeeded. A throw leaves the company unconnected and the
    // partly built database on the server.
    company.setConnected(true);
}

// ---- schema -------------------------------------------------------------------------------------

void createLabelTable(TUniSQLDatabase& db) {
    // IF NOT EXISTS makes the call repeatable on a database that already has the table.
    exec(db, {QStringLiteral(
                 "CREATE TABLE  IF NOT EXISTS ETIKET ( SORSZAM INTEGER, PARTNER CHAR(8), NEV CHAR(40), "
                 "ORSZAG CHAR(20), IRSZ CHAR(10), VAROS CHAR(40), CIM CHAR(40), SZLASZAM INT(11) );")});
}

// Each step checks the current state first, so a second run skips finished steps. The order
// matters: step 7 widens EUADOSZ, which step 2 adds.
void upgradeSchema(TUniSQLDatabase& db, const QStringList& vatColumns) {
    const QString partner = QStringLiteral("partner");
    const QString szlafej = QStringLiteral("szlafej");
    QString type;

    // 1. Postal codes of four characters.
    if (columnType(db, partner, QStringLiteral("IRSZ"), &type) &&
        type.compare(QLatin1String("char(4)"), Qt::CaseInsensitive) == 0) {
        exec(db, {QStringLiteral("alter table partner modify column IRSZ char(10);")});
        exec(db, {QStringLiteral("alter table szlafej modify column IRSZ char(10);")});
    }
    // 2. EU tax numbers.
    if (!columnType(db, partner, QStringLiteral("EUADOSZ"))) {
        exec(db, {QStringLiteral("alter table partner add column EUADOSZ char(16);")});
        exec(db, {QStringLiteral("alter table szlafej add column EUADOSZ char(16);")});
    }
    // 3. Storno state of the invoices.
    if (!columnType(db, szlafej, QStringLiteral("STORNOKOD"))) {
        addColumn(db, szlafej, QStringLiteral("STORNOKOD CHAR(1)"));
        // Existing invoices get '0' in place of NULL or an empty value.
        exec(db, {QStringLiteral("update szlafej"), QStringLiteral("set STORNOKOD = '0'"),
                  QStringLiteral("where STORNOKOD is null or STORNOKOD = \"\"")});
    }
    // 4. Linked invoice.
    if (!columnType(db, szlafej, QStringLiteral("KAPCSBIZ")))
        addColumn(db, szlafej, QStringLiteral("KAPCSBIZ INTEGER"));
    // 5. Posting marks.
    if (!columnType(db, szlafej, QStringLiteral("FLAGS")))
        addColumn(db, szlafej, QStringLiteral("FLAGS CHAR(4)"));
    // 6. Invoice number of a label.
    if (!columnType(db, QStringLiteral("ETIKET"), QStringLiteral("SZLASZAM")))
        addColumn(db, QStringLiteral("ETIKET"), QStringLiteral("SZLASZAM INT(11)"));
    // 7. Tax numbers of eleven characters.
    if (columnType(db, partner, QStringLiteral("ADOSZ"), &type) &&
        type.compare(QLatin1String("char(11)"), Qt::CaseInsensitive) == 0) {
        exec(db, {QStringLiteral("alter table szlafej modify column ADOSZ char(16);")});
        exec(db, {QStringLiteral("alter table szlafej modify column EUADOSZ char(30);")});
        exec(db, {QStringLiteral("alter table partner modify column ADOSZ char(16);")});
        exec(db, {QStringLiteral("alter table partner modify column EUADOSZ char(30);")});
    }
    // 8. Exchange rate.
    if (!columnType(db, szlafej, QStringLiteral("ARFOLYAM"))) {
        addColumn(db, szlafej, QStringLiteral("ARFOLYAM NUMERIC(14,6)"));
        fillColumn(db, szlafej, QStringLiteral("ARFOLYAM = 0"), QStringLiteral("WHERE ARFOLYAM IS NULL"));
    }
    // 9. Date of the exchange rate.
    if (!columnType(db, szlafej, QStringLiteral("ARFDATUM"))) {
        addColumn(db, szlafej, QStringLiteral("ARFDATUM CHAR(10)"));
        fillColumn(db, szlafej, QStringLiteral("ARFDATUM = \"\""), QStringLiteral("WHERE ARFDATUM IS NULL"));
    }
    // 10. A net amount column for every VAT key there has been.
    QSet<QString> present;
    // Upper-cased names of the columns that begin with SZ, so the test below ignores case.
    for (const QString& f : column(db, {QStringLiteral("show columns from szlafej like 'SZ%'")}, 0))
        present << f.toUpper();
    for (const QString& name : vatColumns) {
        const QString upper = name.trimmed().toUpper();
        // " szn5 " becomes "SZN5". Names that are not plain are skipped, and so are repeats,
        // because `present` grows as columns are added.
        if (!isPlainName(upper) || present.contains(upper)) continue;
        present << upper;
        // Errors are ignored: a failed add is followed by an update that fails just as quietly.
        execIgnoringErrors(db, {QStringLiteral("ALTER TABLE :tablanev ADD :mezonev")},
                           {{QStringLiteral("tablanev"), QStringLiteral("SZLAFEJ")},
                            {QStringLiteral("mezonev"), upper + QStringLiteral(" numeric(14,2)")}});
        // Sets the new column to 0 on every invoice row.
        execIgnoringErrors(db, {QStringLiteral("UPDATE :tablanev set :mezonev = :ertek")},
                           {{QStringLiteral("tablanev"), QStringLiteral("SZLAFEJ")},
                            {QStringLiteral("mezonev"), upper},
                            {QStringLiteral("ertek"), QStringLiteral("0")}});
    }
}

void reorganise(TUniSQLDatabase& company, const QString& programFolder) {
    // The guard is held for the whole reorganisation.
    sqlwait::Guard wait;
    execIgnoringErrors(company, {QStringLiteral("flush tables")});
    const QStringList tables = column(company, {QStringLiteral("show tables")}, 0);
    for (const QString& table : tables) {
        // Table and index names are pasted into the SQL, so names that are not plain are skipped.
        if (!isPlainName(table)) continue;
        execIgnoringErrors(company, {QStringLiteral("repair table ") + table + QStringLiteral(";")});
        reconnect(company);
        // Column 2 is the index name. An index over three columns is listed three times, so its
        // later drops fail and are ignored.
        const QStringList indexes = column(company, {QStringLiteral("show index from :PTABLA")}, 2,
                                           {{QStringLiteral("PTABLA"), table}});
        for (const QString& index : indexes) {
            if (!isPlainName(index)) continue;
            execIgnoringErrors(company,
                               {QStringLiteral("drop index ") + index + QStringLiteral(" ON ") + table});
        }
    }
    // Recreates the indexes after every drop; an exception from it leaves this function.
    runScript(company, programFolder, kIndexScript);
}

int distributeSharedFiles(const QString& programFolder, const QString& beginAbnev,
                          const QStringList& companies) {
    const QString shared = findFile(programFolder, QStringLiteral("ALL_DB"));
    const QFileInfo sharedInfo(shared);
    // A missing folder, or one that is a link, distributes nothing.
    if (!sharedInfo.isDir() || sharedInfo.isSymLink()) return 0;
    QDir dir(shared);
    int distributed = 0;
    const auto files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files) {
        // Dot files are never copied and stay in the folder.
        if (file.fileName().startsWith(QLatin1Char('.'))) continue;
        bool everyCopy = true;
        for (const QString& entry : companies) {
            const QString folder = companyFolder(programFolder, beginAbnev + entry);
            // Companies without a usable folder name are skipped and do not hold the file back.
            if (folder.isEmpty()) continue;
            const bool ok =
                QDir().mkpath(folder) && copyReplacing(file.absoluteFilePath(), folder, file.fileName());
            everyCopy = everyCopy && ok;
        }
        // A file stays in "ALL_DB" until every company has it, so that the next start tries again.
        if (everyCopy && QFile::remove(file.absoluteFilePath())) ++distributed;
    }
    // The folder is removed only when nothing, hidden entries included, is left in it.
    if (dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QDir(programFolder).rmdir(sharedInfo.fileName());
    return distributed;
}

// ---- opening a new year -------------------------------------------------------------------------

QString proposeSuffix(const QString& sourceSuffix, const QDate& today) {
    // At most four leading digits are taken as the year.
    qsizetype digits = 0;
    while (digits < sourceSuffix.size() && digits < 4 && sourceSuffix.at(digits).isDigit())
        ++digits;
    // From October on, the next year is proposed. "2023A" gives "2024A" on 2023-11-05 and also on
    // 2024-03-01, and "B" gives "2025B" on 2024-10-01.
    const int year = today.year() + (today.month() >= 10 ? 1 : 0);
    return QString::number(year).rightJustified(4, QLatin1Char('0')) + sourceSuffix.mid(digits);
}

// "2024A" gives "2024", "A24" gives "" and "123456" gives "1234".
QString bookYearFromSuffix(const QString& suffix) {
    qsizetype digits = 0;
    while (digits < suffix.size() && digits < 4 && suffix.at(digits).isDigit())
        ++digits;
    return suffix.left(digits);
}

QStringList paymentMethodNames(TUniSQLDatabase& db) {
    // The names come in the server's row order, as no ORDER BY is given.
    return column(db, {QStringLiteral("select MEGN from FIZMOD")}, 0);
}

NewYearPlan proposeNewYear(const Installation& inst, const QString& sourceEntry,
                           const QStringList& paymentMethods) {
    NewYearPlan plan;
    plan.sourceEntry = sourceEntry;
    plan.newSuffix = proposeSuffix(sourceEntry, clock_::today());
    plan.bookYear = bookYearFromSuffix(plan.newSuffix);

    const IniFile ini = openSettingsFile(companyBlvIni(inst.programFolder, inst.beginAbnev + sourceEntry),
                                         inst.programFolder);
    // Without a BIZSZAMW key, numbers keep 7 digits.
    plan.bizszamw = ini.readInteger(kIni, QStringLiteral("BIZSZAMW"), 7);
    // The marker tells a missing key apart from an empty value.
    const QString missing = QStringLiteral("@NINCS");
    // The position n is both the key suffix and the row code: method 2 reads SZLASZAM0_2 and gets
    // code "2".
    for (int n = 0; n < paymentMethods.size(); ++n) {
        const QString value =
            ini.readString(kIni, QStringLiteral("SZLASZAM0_") + QString::number(n), missing);
        if (value != missing)
            plan.rows << FirstNumberRow{paymentMethods.at(n), value.right(plan.bizszamw), QString::number(n)};
    }
    const QString common = ini.readString(kIni, QStringLiteral("SZLASZAM0"), missing);
    if (common != missing) {
        // The label depends on whether any per-method rows were found before the common one.
        const QString method =
            plan.rows.isEmpty() ? QStringLiteral("Minden fiz. mód") : QStringLiteral("Minden egyéb fiz. mód");
        plan.rows << FirstNumberRow{method, common.right(plan.bizszamw), kDefaultCode};
    }
    return plan;
}

QString validateNewYear(const NewYearPlan& plan) {
    if (plan.newSuffix.isEmpty()) return QStringLiteral("Az adatbázisnevet kötelező megadni!");
    for (const FirstNumberRow& row : plan.rows) {
        const QString number = row.number.trimmed();
        // Only the length of the trimmed number is checked, not whether it is made of digits.
        if (number.size() > plan.bizszamw)
            return QStringLiteral("A megadott kezdő számlaszám a megengedettnél több számjegyből áll: ") +
                   number + QStringLiteral("\n\nA megengedett számjegyek száma: ") +
                   QString::number(plan.bizszamw);
    }
    return {};
}

QString confirmationText(const NewYearPlan& plan) {
    QString text = QStringLiteral("A FORRÁS ÉV: \n  Név: ") + plan.sourceEntry +
                   QStringLiteral("\n\nA MEGNYITNI KÍVÁNT ÉV: \n  Név: ") + plan.newSuffix +
                   QStringLiteral("\n  Kezdő szla.szám(ok): \n");
    for (const FirstNumberRow& row : plan.rows)
        text +=
            QStringLiteral("    ") + row.method + QStringLiteral(": ") + row.number + QStringLiteral("\n");
    text += QStringLiteral("  Könyvelési év (feladáshoz): ") + plan.bookYear +
            QStringLiteral("\n\n\nKívánja az új évet a fenti paraméterekkel létrehozni?");
    return text;
}

bool confirmNewYear(const NewYearPlan& plan) {
    if (const QString refusal = validateNewYear(plan); !refusal.isEmpty()) {
        prompt::error(QStringLiteral("Hibás kitöltés"), refusal);
        return false;
    }
    return prompt::question(QStringLiteral("FIGYELEM!"), confirmationText(plan));
}

// " 2025 a-b" gives "2025AB". Upper-casing comes first, and anything outside ASCII letters, digits
// and underscore, such as "Á", is dropped.
QString cleanSuffix(const QString& suffix) {
    QString clean;
    for (QChar c : suffix.trimmed().toUpper()) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || u == '_') clean += c;
    }
    return clean;
}

namespace {

/// The master tables into the new database. MSZ and KONTSZAB are created by their screens on
/// first use, so a source may lack them: such a table is left as the new database has it. MSZ is
/// not among the tables of a new database and is created here when the source has one.
void copyMasterData(TUniSQLDatabase& target, const QString& sourceDatabase) {
    // The source tables are read through the target connection, so both databases must be on the
    // same server.
    QSet<QString> sourceTables;
    for (const QString& t : column(target, {QStringLiteral("show tables from :POLDAB")}, 0,
                                   {{QStringLiteral("POLDAB"), sourceDatabase}}))
        sourceTables << t.toUpper();
    QStringList lines;
    for (const QString& table : copiedTables()) {
        const bool createdOnFirstUse = table == QLatin1String("MSZ") || table == QLatin1String("KONTSZAB");
        // Both sides are upper case, since copiedTables is upper case and the source names are
        // upper-cased.
        if (createdOnFirstUse && !sourceTables.contains(table)) continue;
        // MSZ is created just before its insert.
        if (table == QLatin1String("MSZ")) lines << kCreateMsz;
        // Each copy is one statement on two lines. Columns match by position, so the source and
        // the new table need the same column order.
        lines << QStringLiteral("insert into ") + table
              << QStringLiteral("select * from :POLDAB.") + table + QStringLiteral(";");
    }
    // All copies run in one exec with the source name as the POLDAB parameter.
    exec(target, lines, {{QStringLiteral("POLDAB"), sourceDatabase}});
}

void copyCompanyFiles(const QString& sourceFolder, const QString& newFolder, const QStringList& languages) {
    // Without a source folder nothing is copied. BLV.INI is replaced, while .frm and language
    // files are kept when already present.
    if (sourceFolder.isEmpty() || !QFileInfo(sourceFolder).isDir()) return;
    const QString blv = findFile(sourceFolder, QStringLiteral("BLV.INI"));
    if (QFileInfo::exists(blv)) copyOrReport(copyReplacing(blv, newFolder, QFileInfo(blv).fileName()), blv);
    const auto layouts = QDir(sourceFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& f : layouts)
        if (f.suffix().compare(QLatin1String("frm"), Qt::CaseInsensitive) == 0)
            copyOrReport(copyKeeping(f.absoluteFilePath(), newFolder, f.fileName()), f.absoluteFilePath());
    for (const QString& language : languages) {
        const QString file = findFile(sourceFolder, language + QStringLiteral(".ini"));
        if (QFileInfo::exists(file))
            copyOrReport(copyKeeping(file, newFolder, QFileInfo(file).fileName()), file);
    }
}

void writePostingNumbering(const Installation& inst, const QString& sourceFolder, const QString& newFolder,
                           const NewYearPlan& plan) {
    const QString name = QStringLiteral("feladas.ini");
    if (!sourceFolder.isEmpty()) {
        const QString source = findFile(sourceFolder, name);
        if (QFileInfo::exists(source))
            copyOrReport(copyReplacing(source, newFolder, QFileInfo(source).fileName()), source);
    }
    // When the new folder has no feladas.ini, the program folder's copy is the file changed.
    QString path = findFile(newFolder, name);
    if (!QFileInfo::exists(path)) path = findFile(inst.programFolder, name);
    IniFile ini = openSettingsFile(path, inst.programFolder);
    // Resets the posting range to 0 to -1 for the common keys, then again for each per-method
    // code.
    ini.writeString(kIni, QStringLiteral("SZLASZAMTOL"), QStringLiteral("0"));
    ini.writeString(kIni, QStringLiteral("SZLASZAMIG"), QStringLiteral("-1"));
    ini.writeString(kIni, QStringLiteral("EV"), plan.bookYear);
    for (const FirstNumberRow& row : plan.rows) {
        // DEFAULT and empty codes are skipped, since the common keys were set above.
        if (row.code == kDefaultCode || row.code.isEmpty()) continue;
        ini.writeString(kIni, QStringLiteral("SZLASZAMTOL") + row.code, QStringLiteral("0"));
        ini.writeString(kIni, QStringLiteral("SZLASZAMIG") + row.code, QStringLiteral("-1"));
    }
    save(ini);
}

void writeFirstNumbers(const Installation& inst, const QString& newFolder, const NewYearPlan& plan) {
    const QString path = findFile(newFolder, QStringLiteral("BLV.INI"));
    // Nothing is written unless BLV.INI reached the new folder.
    if (!QFileInfo::exists(path)) return;
    IniFile ini = openSettingsFile(path, inst.programFolder);
    for (const FirstNumberRow& row : plan.rows) {
        // A DEFAULT row writes SZLASZAM0; code "2" writes SZLASZAM0_2.
        const QString key =
            row.code == kDefaultCode ? QStringLiteral("SZLASZAM0") : QStringLiteral("SZLASZAM0_") + row.code;
        ini.writeString(kIni, key, row.number.trimmed());
    }
    save(ini);
}

} // namespace

bool openNewYear(const Installation& inst, const NewYearPlan& plan, TUniSQLDatabase& server,
                 const QStringList& languages, const QStringList& vatColumns) {
    // A suffix with nothing usable left gives false without a message.
    const QString suffix = cleanSuffix(plan.newSuffix);
    if (suffix.isEmpty()) return false;
    const QString newDatabase = inst.beginAbnev + suffix;
    const QString sourceDatabase = inst.beginAbnev + plan.sourceEntry;
    if (!namesUsable(inst.beginAbnev, {newDatabase, sourceDatabase})) return false;

    {
        // Any failing step disconnects the server and leaves this function, before any folder or
        // settings file is touched.
        DisconnectAtEnd done{server};
        connectTo(server, kServerDatabase);
        exec(server, {QStringLiteral("create database :PUJAB;")}, {{QStringLiteral("PUJAB"), newDatabase}});
        connectTo(server, newDatabase);
        runScript(server, inst.programFolder, kCreateScript);
        createLabelTable(server);
        upgradeSchema(server, vatColumns);
        // Master data is copied after the schema upgrade and before the indexes are built.
        copyMasterData(server, sourceDatabase);
        runScript(server, inst.programFolder, kIndexScript);
    }

    const QString newFolder = companyFolder(inst.programFolder, newDatabase);
    const QString sourceFolder = companyFolder(inst.programFolder, sourceDatabase);
    // A folder that cannot be made is reported, and the file steps still run.
    if (!QDir().mkpath(newFolder))
        reportWriteFailure(newFolder, QStringLiteral("A mappa nem hozható létre."));
    copyCompanyFiles(sourceFolder, newFolder, languages);
    writePostingNumbering(inst, sourceFolder, newFolder, plan);
    writeFirstNumbers(inst, newFolder, plan);

    // The restart happens only once ABNEV.INI names the new database.
    QString error;
    if (!writeCurrentCompany(inst.programFolder, newDatabase, &error)) {
        reportWriteFailure(findFile(inst.programFolder, QStringLiteral("ABNEV.INI")), error);
        return false;
    }
    prompt::message(
        QStringLiteral("FIGYELEM!"),
        QStringLiteral("A \"Törzsadatok/Cégadatok,szövegek\" menüpontban ellnőrízze szükség esetén "
                       "módosítsa a cégre vonatkozó beállításokat!"));
    restart(inst);
    return true;
}

} // namespace companydb
