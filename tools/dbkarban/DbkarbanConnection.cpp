/*
 * Connects Dbkarban to the server and keeps the statement log that goes with the open database.
 * connect opens the log first and only then the connection, and closes the log again if the server
 * refuses, so a refused attempt leaves neither open. databases works with or without a connection,
 * while tables and the loggers use the one connection object. Every database error is caught here
 * and handed back as text, so callers get a false result instead of an exception.
 */
#include "DbkarbanConnection.h"

#include "DatabaseError.h"
#include "SqlRun.h"
#include "TUniSQLQuery.h"

namespace {

/// Every login may open this one, whatever its rights.
const QString kSystemDatabase = QStringLiteral("information_schema");

using sqlrun::firstColumn;

} // namespace

// The position in this list is the SQLMOD value: there are 9 entries, so index 0 is "MySQL", 1 to
// 7 are plain numbers and 8 is "TIBSQL".
QStringList DbkarbanConnection::modeNames() {
    return {QStringLiteral("MySQL"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("3"),     QStringLiteral("4"), QStringLiteral("5"),
            QStringLiteral("6"),     QStringLiteral("7"), QStringLiteral("TIBSQL")};
}

// A mode outside 0..8 is shown as its own number, so mode 12 gives "A(z) „12” …".
QString DbkarbanConnection::noDriverMessage(int mode) {
    const QString name = modeNames().value(mode, QString::number(mode));
    return QStringLiteral("A(z) „%1” kapcsolati módhoz ezen a rendszeren nincs adatbázis-meghajtó. "
                          "Válassza a „MySQL” módot.")
        .arg(name);
}

void DbkarbanConnection::applySettings(TUniSQLDatabase& db, const DbkarbanSettings& s) const {
    db.Host = s.host.trimmed();
    db.Port = s.port.trimmed();
    db.User = s.user;
    db.password = s.password;
}

bool DbkarbanConnection::connect(const DbkarbanSettings& settings, const QString& logDir, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // When a connection is already open, the name of the open database wins over the settings, so
    // the log opened below always matches what is connected.
    const QString dbName = connected() ? db_.Databasename : settings.dbName.trimmed();
    if (!connected()) {
        // These checks apply only before connecting; once connected, only the log is reopened.
        if (!hasDriver(settings.sqlMode)) return fail(noDriverMessage(settings.sqlMode));
        if (dbName.isEmpty()) return fail(QStringLiteral("Adja meg az adatbázis nevét (Database:)."));
        if (settings.passwordUnreadable)
            return fail(QStringLiteral(
                "A \"Dbkarban.ini\" tárolt jelszava ezen a gépen nem olvasható; adja meg újra."));
    }
    QString logError;
    // The log is opened on every call, connected or not, and before the server is asked, so a log
    // folder that cannot be used stops the connection from being made.
    if (!log_.open(logDir, dbName, &logError)) return fail(logError);
    if (connected()) return true;
    applySettings(db_, settings);
    db_.Databasename = dbName;
    try {
        db_.setConnected(true);
    } catch (const EDatabaseError& e) {
        // The log was opened for a database that never connected, so it is closed again before the
        // refusal is reported.
        log_.close();
        return fail(e.message());
    }
    return true;
}

void DbkarbanConnection::disconnect() {
    db_.setConnected(false);
    log_.close();
}

bool DbkarbanConnection::databases(const DbkarbanSettings& settings, QStringList* names, QString* error) {
    try {
        if (connected()) {
            *names = firstColumn(db_, QStringLiteral("SHOW DATABASES"));
            return true;
        }
        if (!hasDriver(settings.sqlMode)) {
            if (error) *error = noDriverMessage(settings.sqlMode);
            return false;
        }
        // A connection of its own, made from the same settings, to the system database that any
        // login may open. It is closed right after the list is read, and db_ stays untouched.
        TUniSQLDatabase shortLived;
        applySettings(shortLived, settings);
        shortLived.Databasename = kSystemDatabase;
        shortLived.setConnected(true);
        *names = firstColumn(shortLived, QStringLiteral("SHOW DATABASES"));
        shortLived.setConnected(false);
        return true;
    } catch (const EDatabaseError& e) {
        if (error) *error = e.message();
        return false;
    }
}

bool DbkarbanConnection::tables(QStringList* names, QString* error) {
    try {
        *names = firstColumn(db_, QStringLiteral("SHOW TABLES"));
        return true;
    } catch (const EDatabaseError& e) {
        if (error) *error = e.message();
        return false;
    }
}

bool DbkarbanConnection::logStatement(const QString& statement, QString* error) {
    return log_.write(statement, error);
}

std::function<void(const QString&)>
DbkarbanConnection::commandLogger(std::function<void(const QString&)> onError) {
    // The returned function holds `this`, so it must not be called after this connection object is
    // gone. A log failure goes only to `onError` and is dropped when there is none.
    return [this, onError = std::move(onError)](const QString& statement) {
        QString why;
        if (!log_.write(statement, &why) && onError) onError(why);
    };
}
