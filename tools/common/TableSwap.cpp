/*
 * Prepares, checks and installs a set of tables built in a scratch database, using plain SQL
 * statements on a single connection. createScratch clears leftovers and creates the scratch
 * database, which the caller then fills. verifyAndSwap compares table names and row counts and
 * then builds a single RENAME TABLE, while dropScratch clears up after a run that gives up.
 * Statement failures propagate as EDatabaseError everywhere except in dropScratch and in the final
 * cleanup of verifyAndSwap.
 */
#include "TableSwap.h"

#include "DatabaseError.h"
#include "SqlText.h"
#include "SqlRun.h"
#include "TUniSQLQuery.h"

namespace tableswap {

namespace {

using sqlrun::exec;

using sqlrun::firstColumn;

// Wraps a name in backticks and doubles any backtick inside it: a`b becomes `a``b`.
QString quoted(const QString& name) {
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) +
           QLatin1Char('`');
}

// The dropped callback hears only of statements that ran without throwing.
void dropDatabase(TUniSQLDatabase& db, const QString& name, const Options& options) {
    const QString sql = QStringLiteral("drop database if exists ") + quoted(name);
    exec(db, sql);
    if (options.dropped) options.dropped(sql);
}

void line(const Options& options, const QString& text) {
    if (options.progressLine) options.progressLine(text);
}

QString createText(TUniSQLDatabase& db, const QString& database, const QString& table) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringList{QStringLiteral("show create table ") + quoted(database) + QLatin1Char('.') +
                         quoted(table)});
    q.open();
    // The create statement is the second column of the result. A missing row gives an empty
    // string, so two missing tables compare as equal.
    return q.isEmpty() ? QString() : q.field(1)->asString();
}

} // namespace

QMap<QString, qint64> rowCounts(TUniSQLDatabase& db, const QStringList& tables, const QString& database) {
    QMap<QString, qint64> out;
    const QString prefix = database.isEmpty() ? QString() : quoted(database) + QLatin1Char('.');
    for (const QString& t : tables)
        out.insert(t, firstColumn(db, QStringLiteral("select count(*) from ") + prefix + quoted(t))
                          .value(0)
                          .toLongLong());
    return out;
}

QStringList baseTables(TUniSQLDatabase& db, const QString& database) {
    return firstColumn(db, QStringLiteral("show full tables from ") + quoted(database) +
                               QStringLiteral(" where Table_type = 'BASE TABLE'"));
}

void dropLeftovers(TUniSQLDatabase& db, const Databases& names, const Options& options) {
    dropDatabase(db, names.scratch, options);
    dropDatabase(db, names.old, options);
}

void createScratch(TUniSQLDatabase& db, const Databases& names, const Options& options) {
    dropLeftovers(db, names, options);
    // The scratch database takes the character set and collation of the live database.
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringList{QStringLiteral("select default_character_set_name, default_collation_name from "
                                        "information_schema.schemata where schema_name = '") +
                         sqltext::escape(names.live) + QLatin1Char('\'')});
    q.open();
    // When the live database has no schemata row, fixed defaults are used for both the character
    // set and the collation.
    const QString charset = q.isEmpty() ? QStringLiteral("utf8mb4") : q.field(0)->asString();
    const QString collation = q.isEmpty() ? QStringLiteral("utf8mb4_hungarian_ci") : q.field(1)->asString();
    q.close();
    exec(db, QStringLiteral("create database %1 character set %2 collate %3")
                 .arg(quoted(names.scratch), charset, collation));
}

void dropScratch(TUniSQLDatabase& db, const Databases& names, const Options& options) noexcept {
    try {
        dropDatabase(db, names.scratch, options);
    } catch (...) {
        // dropped by the next run
    }
}

void verifyAndSwap(TUniSQLDatabase& db, const Databases& names, const QStringList& tables,
                   const QMap<QString, qint64>& rows, const Options& options) {
    line(options, QStringLiteral("Visszatöltött táblák ellenőrzése.."));
    QStringList loaded;
    // Table names are compared in lower case here and below, so a table whose name differs only in
    // case counts as present.
    for (const QString& t : firstColumn(db, QStringLiteral("show tables from ") + quoted(names.scratch)))
        loaded << t.toLower();
    QStringList missing;
    for (const QString& t : tables)
        if (!loaded.contains(t.toLower())) missing << t;
    if (!missing.isEmpty())
        throw Error{QStringLiteral("A visszatöltött adatok hiányosak, az adatbázis nem változott."),
                    QStringLiteral("Hiányzó táblák: ") + missing.join(QStringLiteral(", "))};
    const auto counts = rowCounts(db, tables, names.scratch);
    QStringList wrong;
    // Only tables with a recorded count are checked. An entry of rows whose table is not in tables
    // finds no count and is reported with -1. A mismatch reads as scratch count over recorded
    // count, for example "orders (998 / 1000)".
    for (auto it = rows.begin(); it != rows.end(); ++it)
        if (counts.value(it.key(), -1) != it.value())
            wrong << it.key() + QStringLiteral(" (") + QString::number(counts.value(it.key(), -1)) +
                         QStringLiteral(" / ") + QString::number(it.value()) + QLatin1Char(')');
    if (!wrong.isEmpty())
        throw Error{QStringLiteral("A visszatöltött adatok hiányosak, az adatbázis nem változott."),
                    QStringLiteral("Eltérő sorszám: ") + wrong.join(QStringLiteral(", "))};

    // One RENAME moves the current tables aside and the new ones in: the server does it as one
    // step, so the database never holds a mixture. The replaced tables are dropped only after it.
    line(options, QStringLiteral("Táblák cseréje.."));
    const QStringList currentNames = baseTables(db, names.live);
    QStringList current;
    for (const QString& t : currentNames)
        current << t.toLower();
    // The old database is created empty just before the RENAME, so the moved tables land in a
    // database that holds nothing else.
    dropDatabase(db, names.old, options);
    exec(db, QStringLiteral("create database ") + quoted(names.old));
    const QString live = quoted(names.live), scratch = quoted(names.scratch), old = quoted(names.old);
    QStringList pairs;
    QStringList newOnes;
    for (const QString& t : tables) {
        newOnes << t.toLower();
        // An empty table whose structure the new set gives unchanged stays where it is: moving it
        // would change nothing, and every rename costs the server a synchronous step.
        if (current.contains(t.toLower()) && rows.value(t, -1) == 0 &&
            rowCounts(db, {t}, names.live).value(t, -1) == 0 &&
            createText(db, names.live, t) == createText(db, names.scratch, t))
            continue;
        if (current.contains(t.toLower()))
            pairs << QStringLiteral("%1.%2 TO %3.%2").arg(live, quoted(t), old);
        pairs << QStringLiteral("%1.%2 TO %3.%2").arg(scratch, quoted(t), live);
    }
    if (options.replaceWholeDatabase)
        for (const QString& t : currentNames)
            if (!newOnes.contains(t.toLower()))
                pairs << QStringLiteral("%1.%2 TO %3.%2").arg(live, quoted(t), old);
    // With no pairs, for instance when every table was skipped, no RENAME is sent and the live
    // database is left untouched.
    if (!pairs.isEmpty()) exec(db, QStringLiteral("RENAME TABLE ") + pairs.join(QStringLiteral(", ")));
    line(options, QStringLiteral("Régi táblák törlése.."));
    try {
        dropDatabase(db, names.old, options);
        dropDatabase(db, names.scratch, options);
    } catch (const EDatabaseError&) {
        // The swap is done; the leftovers are dropped by the next run.
    }
}

} // namespace tableswap
