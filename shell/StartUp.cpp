/*
 * Drives the program's start up to the point where the main window can use the company database.
 * run reads the handling style, the resize settings and the connection file, then checks the
 * server on its "mysql" database. It then connects to or creates the company database, completes
 * and upgrades its schema, and reads the company settings, with the VAT register built between
 * their steps. Problems that stop the start are thrown as StartUpError, and milder ones are
 * gathered in warnings. connectExisting does only the reading and connecting part, and
 * StartUpResult carries the connections, settings and outcome back.
 */
#include "StartUp.h"

#include "Clock.h"
#include "CompanyDatabases.h"
#include "DatabaseError.h"
#include "FileLookup.h"
#include "FileReplace.h"
#include "IniOverlay.h"
#include "Launcher.h"
#include "SecretStore.h"
#include "TUniSQLQuery.h"
#include "WorkstationNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace startup {

namespace {

// Every connection uses the same host, port, user and password. Only the database name differs:
// "mysql" for the server check, and the company database name for DB1.
void configure(TUniSQLDatabase& db, const ConnectionSettings& s, const QString& database) {
    db.Host = s.host;
    db.Port = s.port;
    db.User = s.user;
    db.password = s.password;
    db.Databasename = database;
}

int countRows(TUniSQLDatabase& db, const QString& sql) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(sql);
    q.open();
    // An empty result counts as 0, so a query that returns no row reads as a count of zero.
    return q.isEmpty() ? 0 : q.field(0)->asInteger();
}

/// "file: reason", the form of every start-up warning about a settings file.
QString fileWarning(const QString& path, const QString& reason) {
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
}

} // namespace

// Only a value of exactly 0 is a problem. An empty result or any other value returns an empty
// string, which the caller treats as no problem.
QString caseSensitiveServerProblem(TUniSQLDatabase& db, const ConnectionSettings& s) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select @@lower_case_table_names"));
    q.open();
    if (q.isEmpty() || q.field(0)->asInteger() != 0) return {};
    return QStringLiteral("A(z) %1:%2 adatbázis szerver megkülönbözteti a kis- és nagybetűket a táblanevekben "
                          "(lower_case_table_names=0). A program csak lower_case_table_names=1 beállítású szerverrel "
                          "működik.\n\n"
                          "Állítsa be a szerver konfigurációjában (a [mysqld] szakaszban) a lower_case_table_names=1 "
                          "értéket, és indítsa újra a szervert, vagy adjon meg másik szervert.\n\n"
                          "A program semmit nem hozott létre.")
        .arg(s.host, s.port);
}

bool vatNoticeDue(TUniSQLDatabase& company) {
    if (clock_::today() <= QDate(2009, 6, 30)) return false;
    TUniSQLQuery q;
    q.setDatabase(&company);
    q.setSQL(QStringLiteral("show columns from :tblnev like ':mezonev'"));
    q.SetParam(QStringLiteral("tblnev"), QStringLiteral("SZLAFEJ"));
    q.SetParam(QStringLiteral("mezonev"), QStringLiteral("SZN18"));
    q.open();
    const bool hasColumn = !q.isEmpty();
    q.close();
    // When SZLAFEJ already has the SZN18 column, no notice is due.
    if (hasColumn) return false;
    const int all = countRows(company, QStringLiteral("select count(*) from SZLAFEJ"));
    const int recent = countRows(company, QStringLiteral("select count(*) from SZLAFEJ where SZLAKELT >= '2009.01.01'"));
    // Otherwise the notice is due for a company with no invoice headers at all, or with at least
    // one SZLAKELT at or after the fixed date. For example, 0 rows gives true, while 5 rows that
    // are all older gives false.
    return all < 1 || recent > 0;
}

bool companyDataMissing(const QString& programFolder, const QString& companyFolder, const QString& language) {
    const QString key = QStringLiteral("SZNEV1");
    const QString section = QStringLiteral("INI");
    const QString languageFile = language + QStringLiteral(".ini");
    QString value;
    bool found = false;
    // Lookup order is the company's language file, then the program folder's, then BLV.INI in the
    // same two folders. The first file that holds [INI] SZNEV1 wins, even when the value is empty.
    for (const QString& path : {findFile(companyFolder, languageFile), findFile(programFolder, languageFile),
                                findFile(companyFolder, QStringLiteral("BLV.INI")),
                                findFile(programFolder, QStringLiteral("BLV.INI"))}) {
        if (!QFileInfo::exists(path)) continue;
        const IniFile ini(path);
        if (ini.valueExists(section, key)) {
            value = ini.readString(section, key);
            found = true;
            break;
        }
    }
    // When no file holds the key, the default SZNEV1 of a newly made Tini is used.
    if (!found) value = Tini().SZNEV1;
    // Surrounding spaces and case are ignored, so " számla kibocs..." still matches.
    return value.trimmed().toUpper().startsWith(QStringLiteral("SZÁMLA KIBOCS"));
}

void runNewVersionScript(const QString& programFolder, const QString& companyFolder) {
    // A pending "ujver.ba_" in the program folder marks a script to run once; without it nothing
    // happens.
    const QString pending = findFile(programFolder, QStringLiteral("ujver.ba_"));
    if (!QFileInfo::exists(pending)) return;
    QString script = findFile(programFolder, QStringLiteral("ujver.bat"));
    if (!QFileInfo::exists(script)) script = QDir(programFolder).filePath(QStringLiteral("ujver.bat"));
    // Moving the pending file onto the script name uses it up, so a later start does not find it
    // again. A failed move skips the run.
    if (!filereplace::moveReplacing(pending, script)) return;
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    // The script gets the program folder with a trailing slash and the company folder as its
    // arguments. It runs in the program folder, and the start waits for it before the script is
    // removed.
    launcher::runAndWait(QStringLiteral("/bin/sh"), {script, programFolder + QLatin1Char('/'), companyFolder},
                         programFolder);
    QFile::remove(script);
}

void copyLanguageFiles(const QString& programFolder, const QString& companyFolder, const QStringList& languages) {
    for (const QString& language : languages) {
        const QString name = language + QStringLiteral(".ini");
        // A language file the company already has is kept, so the template never overwrites its
        // company-specific content.
        if (QFileInfo::exists(findFile(companyFolder, name))) continue;
        const QString source = findFile(programFolder, name);
        if (QFileInfo::exists(source))
            filereplace::copyIfMissing(source, QDir(companyFolder).filePath(QFileInfo(source).fileName()));
    }
}

VatSettings vatSettings(const Tini& ini, const QString& programFolder, const QString& companyFolder) {
    VatSettings v;
    v.naStr = ini.NA_STR;
    v.tmStr = ini.TM_STR;
    v.tmStr2 = ini.TM_STR2;
    v.exportImport = ini.EXPORTIMPORT;
    v.expImp = ini.EXPIMP;
    v.maaStr = ini.MAA_STR;
    v.mentesAfaAlol = ini.MENTESAFAALOL;
    v.languages = ini.languages;
    v.companyFolder = companyFolder;
    v.programFolder = programFolder;
    return v;
}

// A lighter start that reads the resize and connection files and connects to the company database.
// It creates no database, repairs no schema and reads no company list. An unreadable stored
// password returns PasswordUnreadable before any connection is tried. A failed connection returns
// ServerProblem, with the reason in `error`.
StartUpResult connectExisting(const QString& programFolder, QString* error) {
    IniFile::ReadCache settingsCache;
    StartUpResult r;
    r.programFolder = programFolder;
    QString problem;
    QDir::setCurrent(programFolder);
    QString saveError;
    // Only an unreadable or unparsable "fontkor.ini" throws here.
    if (!resizesettings::read(programFolder, r.resize, &problem, &saveError)) throw StartUpError(problem);
    r.formDB = std::make_unique<TFormDB>();
    r.connection = connectionfile::read(programFolder, &saveError);
    auto unreachable = [&](const QString& message) {
        r.outcome = StartUpResult::Outcome::ServerProblem;
        if (error) *error = message;
        // The lambda moves r out, so calling it must be the last use of r on that path.
        return std::move(r);
    };
    if (r.connection.passwordUnreadable) {
        r.outcome = StartUpResult::Outcome::PasswordUnreadable;
        if (error) *error = QStringLiteral("Az ABNEV.INI fájlban tárolt jelszó nem olvasható vissza.");
        return r;
    }
    r.formDB->companyDatabase = r.connection.abnev;
    r.companyFolder = companydb::companyFolder(programFolder, r.connection.abnev);
    // An empty folder means the database name was refused, and the start stops rather than work in
    // an unknown place.
    if (r.companyFolder.isEmpty())
        throw StartUpError(QStringLiteral("Érvénytelen adatbázis név az ABNEV.INI fájlban: ") + r.connection.abnev);
    TUniSQLDatabase& db1 = r.formDB->DB1;
    configure(db1, r.connection, r.connection.abnev);
    try {
        db1.setConnected(true);
    } catch (const EDatabaseError& e) {
        return unreachable(QStringLiteral("A(z) \"") + r.connection.abnev + QStringLiteral("\" cégadatbázis nem érhető el: ") +
                           e.message());
    }
    r.ini.readLanguageList(programFolder, &r.warnings);
    r.ini.readCompanySettings(
        programFolder, r.companyFolder,
        [&] {
            r.afak = std::make_unique<TAfak>(vatSettings(r.ini, programFolder, r.companyFolder));
            r.afak->Build();
        },
        &r.warnings);
    // These fields are set after readCompanySettings, so they hold the connection's values
    // whatever that step read.
    r.ini.HOST = r.connection.host;
    r.ini.BEGINABNEV = r.connection.beginAbnev;
    r.ini.workstationNumber = workstationnumber::read();
    return r;
}

// The full start: every step that can create or change something runs only after the server has
// answered and passed the case check.
StartUpResult run(const QString& programFolder) {
    // Every settings file is parsed once in this start, however often it is opened.
    IniFile::ReadCache settingsCache;
    StartUpResult r;
    r.programFolder = programFolder;
    QString error;

    // Handling style, then the program folder as the working directory.
    if (!handlingstyle::read(programFolder, r.style, &error)) throw StartUpError(error);
    r.style.translationFolder = programFolder;
    // From here on, relative paths resolve against the program folder.
    QDir::setCurrent(programFolder);
    QString saveError;
    if (!resizesettings::read(programFolder, r.resize, &error, &saveError)) throw StartUpError(error);
    if (!saveError.isEmpty())
        r.warnings << fileWarning(findFile(programFolder, QString::fromLatin1(resizesettings::kFileName)), saveError);

    // The connection file, written back with all its keys; its password needs a key that only
    // this user can read.
    r.keyWarning = secretstore::secureKeyFile();
    r.formDB = std::make_unique<TFormDB>();
    // saveError is cleared so that a problem with the resize file is not reported a second time
    // against the connection file.
    saveError.clear();
    r.connection = connectionfile::read(programFolder, &saveError);
    if (!saveError.isEmpty())
        r.warnings << fileWarning(findFile(programFolder, QString::fromLatin1(connectionfile::kFileName)), saveError);
    if (r.connection.passwordUnreadable) {
        r.outcome = StartUpResult::Outcome::PasswordUnreadable;
        // This returns before any connection is tried, and nothing has been created yet.
        return r;
    }
    const QString prefixProblem = companydb::prefixProblem(r.connection.beginAbnev);
    // A bad database name prefix stops the start before the server is contacted.
    if (!prefixProblem.isEmpty()) throw StartUpError(prefixProblem);

    // The server must answer before anything is created.
    TUniSQLDatabase& db0 = r.formDB->DB0;
    configure(db0, r.connection, QStringLiteral("mysql"));
    try {
        db0.setConnected(true);
    } catch (const EDatabaseError&) {
        // A refused connection only sets the outcome, and nothing has been created at this point.
        r.outcome = StartUpResult::Outcome::ServerProblem;
        return r;
    }
    // Before anything is created: on a case-sensitive server the first start would create the
    // tables of "create.sql" and then fail on their lower-case names, leaving half a company.
    const QString caseProblem = caseSensitiveServerProblem(db0, r.connection);
    // The check connection is closed before a possible throw, so it does not stay open on the
    // failing path.
    db0.setConnected(false);
    if (!caseProblem.isEmpty()) throw StartUpError(caseProblem);

    // The company folder and the company database (created when it cannot be connected).
    r.formDB->companyDatabase = r.connection.abnev;
    r.companyFolder = companydb::companyFolder(programFolder, r.connection.abnev);
    if (r.companyFolder.isEmpty())
        throw StartUpError(QStringLiteral("Érvénytelen adatbázis név az ABNEV.INI fájlban: ") + r.connection.abnev);
    QDir().mkpath(r.companyFolder);
    TUniSQLDatabase& db1 = r.formDB->DB1;
    configure(db1, r.connection, r.connection.abnev);
    r.database1 = std::make_unique<TUniSQLDatabase>();
    try {
        db1.setConnected(true);
    } catch (const EDatabaseError&) {
        // Any connection failure is taken as a missing database, which is then created, and
        // newDatabase records that it happened.
        companydb::createCompanyDatabase(*r.database1, db1, programFolder);
        r.newDatabase = true;
    }
    // A creation cut short (the program killed) left tables or default rows out: made up here,
    // before anything reads the tables.
    const bool repaired = !companydb::completeSchema(db1, programFolder).isEmpty();

    // The company list, on the main window's own connection.
    configure(*r.database1, r.connection, r.connection.abnev);
    // database1 gets the same settings as DB1 only here, after any creation. It stays open for the
    // company list and the schema steps and is closed once they are done.
    r.database1->setConnected(true);
    r.companies = companydb::companyList(*r.database1, r.connection.beginAbnev);

    companydb::distributeSharedFiles(programFolder, r.connection.beginAbnev, r.companies);
    runNewVersionScript(programFolder, r.companyFolder);
    r.vatNotice = vatNoticeDue(db1);

    // Each company reads and writes back its own copy of the language files: reading the program
    // folder's template would write this company's name into it, and the next new company would
    // copy it onto its invoices.
    r.ini.readLanguageList(programFolder, &r.warnings);
    copyLanguageFiles(programFolder, r.companyFolder, r.ini.languages);

    // The settings record and, between its steps, the VAT key register.
    r.ini.readCompanySettings(
        programFolder, r.companyFolder,
        [&] {
            r.afak = std::make_unique<TAfak>(vatSettings(r.ini, programFolder, r.companyFolder));
            r.afak->Build();
            QString vatError;
            // A failure to store the VAT names is only a warning, and the register built in memory
            // is still used.
            if (!r.afak->SaveNamesToMainIni(&vatError)) r.warnings << fileWarning(r.afak->MainIniPath(), vatError);
        },
        &r.warnings);
    r.ini.HOST = r.connection.host;
    r.ini.BEGINABNEV = r.connection.beginAbnev;
    r.ini.workstationNumber = workstationnumber::read();

    // Schema: the label table, then the upgrade with every VAT column there has been.
    companydb::createLabelTable(db1);
    // BuildUnion runs before Active is read, so the column list passed to upgradeSchema reflects
    // it.
    r.afak->BuildUnion();
    QStringList vatColumns;
    for (const TAfa* a : r.afak->Active()) vatColumns << a->column;
    companydb::upgradeSchema(db1, vatColumns);
    // The index script runs only when completeSchema reported a repair.
    if (repaired) companydb::runScript(db1, programFolder, companydb::kIndexScript);
    r.database1->setConnected(false);

    // The current company is the database name after the prefix. For example, prefix "abc_" and
    // database "abc_ceg1" give "ceg1".
    const QString current = r.connection.abnev.mid(r.connection.beginAbnev.size());
    r.currentCompany = 0;
    // The match ignores case, and when several match, the last one wins. With no match the first
    // company (0) is chosen, and an empty list gives -1.
    for (int i = 0; i < r.companies.size(); ++i)
        if (r.companies[i].compare(current, Qt::CaseInsensitive) == 0) r.currentCompany = i;
    if (r.companies.isEmpty()) r.currentCompany = -1;

    // A second pass after the settings steps. Only files still missing in the company folder are
    // copied, so any language in the list that has no company copy yet gets one.
    copyLanguageFiles(programFolder, r.companyFolder, r.ini.languages);
    r.warnings.removeDuplicates(); // a file read twice fails twice
    return r;
}

} // namespace startup
