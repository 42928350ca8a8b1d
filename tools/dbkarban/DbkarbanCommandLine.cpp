/*
 * Parses the command line of Dbkarban into a DbkarbanArguments record and copies its database
 * choice into the settings. It also checks that the SQL server can be reached: it tries one
 * connection and, on Windows, runs the start script from the program folder and tries again.
 * runSqlLoad turns the outcome into an exit code and an error report.
 */
#include "DbkarbanCommandLine.h"

#include "DatabaseError.h"
#include "Launcher.h"
#include "Prompt.h"
#include "TUniSQLDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace dbkarbanargs {

DbkarbanArguments parse(const QStringList& args) {
    DbkarbanArguments out;
    if (args.isEmpty()) return out;
    // The word is matched case-insensitively; an empty list leaves Word at its default and no
    // error.
    const QString word = args[0].toUpper();
    if (word == QLatin1String("BACKUP"))
        out.word = DbkarbanArguments::Word::Backup;
    else if (word == QLatin1String("RESTORE"))
        out.word = DbkarbanArguments::Word::Restore;
    else if (word == QLatin1String("SQLLOAD"))
        out.word = DbkarbanArguments::Word::SqlLoad;
    else {
        out.error = QStringLiteral("Ismeretlen parancssori szó: \"%1\" (BACKUP, RESTORE vagy SQLLOAD lehet).")
                        .arg(args[0]);
        return out;
    }
    // At most three arguments are allowed: the word, the database and a folder.
    if (args.size() > 3) {
        out.error = QStringLiteral("Túl sok parancssori paraméter.");
        return out;
    }
    const QString target = args.value(1).trimmed();
    if (!target.isEmpty()) {
        const qsizetype slash = target.indexOf(QLatin1Char('/'));
        out.host = slash < 0 ? QString() : target.left(slash).trimmed();
        // "srv/konyv" gives host "srv" and database "konyv"; "konyv" alone leaves the host empty.
        // "/konyv" (empty host) and "a/b/c" (a slash left in the database) are rejected.
        out.database = slash < 0 ? target : target.mid(slash + 1).trimmed();
        if (out.database.isEmpty() || out.database.contains(QLatin1Char('/')) ||
            (slash >= 0 && out.host.isEmpty())) {
            out.error =
                QStringLiteral("Hibás adatbázis megadás: \"%1\" (adatbázis vagy gép/adatbázis).").arg(target);
            return out;
        }
    }
    out.folder = args.value(2);
    if (!out.folder.isEmpty() && !QFileInfo(out.folder).isDir()) {
        out.error = QStringLiteral("A megadott mappa nem létezik: %1").arg(out.folder);
        return out;
    }
    // The folder is stored as an absolute path, so later changes of the current folder do not
    // change its meaning.
    if (!out.folder.isEmpty()) out.folder = QFileInfo(out.folder).absoluteFilePath();
    return out;
}

void apply(const DbkarbanArguments& args, DbkarbanSettings& settings) {
    // Only values given on the command line override the settings.
    if (!args.host.isEmpty()) settings.host = args.host;
    if (!args.database.isEmpty()) settings.dbName = args.database;
}

QString usage() {
    return QStringLiteral("Használat: Dbkarban [BACKUP | RESTORE | SQLLOAD [[gép/]adatbázis [mappa]]]");
}

namespace {

bool tryConnect(const DbkarbanSettings& s, QString* error) {
    TUniSQLDatabase db;
    db.Host = s.host.trimmed();
    db.Port = s.port.trimmed();
    db.User = s.user;
    db.password = s.password;
    // information_schema is used so that the check does not depend on the target database
    // existing; the connection is closed at once.
    db.Databasename = QStringLiteral("information_schema");
    db.ConnectTimeout = 5;
    try {
        db.setConnected(true);
        db.setConnected(false);
        return true;
    } catch (const EDatabaseError& e) {
        if (error) *error = e.message();
        return false;
    }
}

/// The server's start script of this platform; none outside Windows.
QString startScript() {
#ifdef Q_OS_WIN
    return QStringLiteral("Mysqlstart-nt.bat");
#else
    return QString();
#endif
}

} // namespace

bool reachServer(const DbkarbanSettings& settings, const QString& programFolder, QString* error) {
    if (tryConnect(settings, error)) return true;
    const QString script = startScript();
    if (script.isEmpty()) return false;
    const QString path = QDir(programFolder).filePath(script);
    if (!QFileInfo::exists(path)) return false;
    // The script runs from the program folder, and the call waits for it to finish before the
    // second attempt.
    launcher::runAndWait(path, {}, programFolder);
    return tryConnect(settings, error);
}

int runSqlLoad(const DbkarbanSettings& settings, const QString& programFolder) {
    QString why;
    if (reachServer(settings, programFolder, &why)) return 0;
    const QString text = QStringLiteral("nem sikerült az SQL servert elérni");
    // The reason goes to stderr with the host and port, while the dialog shows only the short
    // text.
    QTextStream(stderr) << "Dbkarban: " << text << " (" << settings.host << ':' << settings.port
                        << "): " << why << '\n';
    prompt::error(QStringLiteral("SQL server elérési hiba"), text);
    return 1;
}

} // namespace dbkarbanargs
