/*
 * Keeps the FELADNAPLO record of posting exports and finishes the runs a killed export left open.
 * A record's ranges are stored as "key=value" lines and its marks as "invoice TAB old FLAGS"
 * lines; entryOf parses both back. insertEntry writes a record in the open state, and
 * setEntryState or undoEntry later closes it as done or undone. finishInterrupted loads the open
 * records of one workstation in AZON order. For each, it compares the SHA-256 of the temporary
 * file and of the target with the stored checksum, and from that decides whether to rename, accept
 * the file already in place, or take the marks back.
 */
#include "PostingJournal.h"

#include "Clock.h"
#include "DatabaseError.h"
#include "FileReplace.h"
#include "PostingExport.h"
#include "Prompt.h"
#include "SqlSteps.h"
#include "SqlTransaction.h"
#include "TUniSQLQuery.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace postingexport {

namespace {

// Section of the settings file that receives the record's ranges (see storeRanges).
const QString kIni = QStringLiteral("INI");

// One "key=value" line per range; for example ("SZLA", "120") gives "SZLA=120\n". entryOf splits
// at the first '=', so a value may contain '=' but a key may not.
QString rangesText(const JournalEntry& e) {
    QString out;
    for (const auto& r : e.ranges) out += r.first + QLatin1Char('=') + r.second + QLatin1Char('\n');
    return out;
}

// One "number TAB flags" line per mark; for example (1045, "A") gives "1045\tA\n". entryOf takes
// everything after the first tab as the flags, so the flags may be empty or contain tabs.
QString marksText(const JournalEntry& e) {
    QString out;
    for (const auto& m : e.marks) out += QString::number(m.first) + QLatin1Char('\t') + m.second + QLatin1Char('\n');
    return out;
}

// Reads the current row of a query that selects the FELADNAPLO columns. Empty lines are skipped,
// and a mark line whose number does not parse yields invoice 0.
JournalEntry entryOf(const TUniSQLQuery& q) {
    JournalEntry e;
    e.id = q.fieldByName(QStringLiteral("AZON"))->asString().toLongLong();
    e.workstation = q.fieldByName(QStringLiteral("GEPSZAM"))->asInteger();
    e.target = q.fieldByName(QStringLiteral("FAJL"))->asString();
    e.temporary = q.fieldByName(QStringLiteral("IDEIGLENES"))->asString();
    e.checksum = q.fieldByName(QStringLiteral("ELLSZAM"))->asString();
    for (const QString& line : q.fieldByName(QStringLiteral("TARTOMANY"))->asString().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 drops lines with no '=' and lines whose key would be empty.
        if (eq > 0) e.ranges << qMakePair(line.left(eq), line.mid(eq + 1));
    }
    for (const QString& line : q.fieldByName(QStringLiteral("SZAMLAK"))->asString().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        e.marks << qMakePair(line.section(QLatin1Char('\t'), 0, 0).toInt(), line.section(QLatin1Char('\t'), 1));
    return e;
}

// Invoice numbers for the user messages, or the text "nincs" when the record marked no invoice.
QString invoiceList(const JournalEntry& e) {
    QStringList numbers;
    for (const auto& m : e.marks) numbers << QString::number(m.first);
    return numbers.isEmpty() ? QStringLiteral("nincs") : numbers.join(QStringLiteral(", "));
}

} // namespace

// IF NOT EXISTS lets every export call this before it writes a record. InnoDB lets the insert take
// part in the export's transaction.
void ensureJournalTable(TUniSQLDatabase& db) {
    invsql::exec(db, QStringLiteral(
        "CREATE TABLE IF NOT EXISTS FELADNAPLO (AZON INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY, "
        "GEPSZAM INTEGER NOT NULL, IDO DATETIME, FAJL VARCHAR(1024) NOT NULL, IDEIGLENES VARCHAR(1024) NOT NULL, "
        "TARTOMANY TEXT NOT NULL, ELLSZAM CHAR(64) NOT NULL, SZAMLAK MEDIUMTEXT NOT NULL, ALLAPOT CHAR(1) NOT NULL) "
        "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci"));
}

// Hashes the file as a stream rather than loading it into memory. Returns an empty string when the
// file cannot be opened or read.
QString fileChecksum(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

// Values are substituted into quoted placeholders. IDO is the local time from clock_::now(). The
// state is always kOpen, because only finishInterrupted or the export closes a record.
qint64 insertEntry(TUniSQLDatabase& db, const JournalEntry& e) {
    invsql::exec(db,
                 QStringLiteral("insert into FELADNAPLO (GEPSZAM, IDO, FAJL, IDEIGLENES, TARTOMANY, ELLSZAM, SZAMLAK, "
                                "ALLAPOT) values (:PGEPSZAM, ':PIDO', ':PFAJL', ':PIDEIGLENES', ':PTARTOMANY', "
                                "':PELLSZAM', ':PSZAMLAK', ':PALLAPOT')"),
                 {{QStringLiteral("PGEPSZAM"), QString::number(e.workstation)},
                  {QStringLiteral("PIDO"), clock_::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                  {QStringLiteral("PFAJL"), e.target},
                  {QStringLiteral("PIDEIGLENES"), e.temporary},
                  {QStringLiteral("PTARTOMANY"), rangesText(e)},
                  {QStringLiteral("PELLSZAM"), e.checksum},
                  {QStringLiteral("PSZAMLAK"), marksText(e)},
                  {QStringLiteral("PALLAPOT"), QString(QLatin1Char(kOpen))}});
    // last_insert_id() is per connection, so on the same connection, right after the insert, it
    // gives this row's AUTO_INCREMENT id.
    return invsql::scalar(db, QStringLiteral("select last_insert_id()")).toLongLong();
}

// exec returns the number of affected rows; zero is reported as a missing record and throws.
void setEntryState(TUniSQLDatabase& db, qint64 id, char state) {
    const qint64 n = invsql::exec(db, QStringLiteral("update FELADNAPLO set ALLAPOT = ':PALLAPOT' where AZON = :PAZON"),
                                  {{QStringLiteral("PALLAPOT"), QString(QLatin1Char(state))},
                                   {QStringLiteral("PAZON"), QString::number(id)}});
    if (n == 0) throw EDatabaseError(QStringLiteral("A könyvelési feladás %1. naplósora nem található.").arg(id));
}

// The FLAGS restores and the state change are committed together by t.commit(), so the invoices
// cannot count as unposted while the record stays open.
void undoEntry(TUniSQLDatabase& db, const JournalEntry& e) {
    invsql::Transaction t(db);
    for (const auto& m : e.marks)
        invsql::exec(db, QStringLiteral("update SZLAFEJ set FLAGS = ':PFLAGS' where SZLASZAM = :PSZLASZAM"),
                     {{QStringLiteral("PFLAGS"), m.second}, {QStringLiteral("PSZLASZAM"), QString::number(m.first)}});
    setEntryState(db, e.id, kUndone);
    t.commit();
}

// Writes each range under [INI] and then saves. The "file: reason" text is filled only when
// `error` is given.
bool storeRanges(IniFile& settings, const JournalEntry& e, QString* error) {
    for (const auto& r : e.ranges) settings.writeString(kIni, r.first, r.second);
    if (settings.save()) return true;
    if (error) *error = settings.fileName() + QStringLiteral(": ") + settings.errorString();
    return false;
}

int finishInterrupted(TUniSQLDatabase& db, int workstation, IniFile& settings) {
    // No record table: no export has run in this database yet.
    if (invsql::scalar(db, QStringLiteral("select count(*) from information_schema.TABLES where TABLE_SCHEMA = database() "
                                          "and lower(TABLE_NAME) = 'feladnaplo'"))
            .toInt() == 0)
        return 0;
    // All open records are read first, inside their own block, so the query is finished before
    // undoEntry and setEntryState run their updates.
    QList<JournalEntry> open;
    {
        TUniSQLQuery q;
        q.setDatabase(&db);
        q.setSQL(QStringLiteral("select AZON, GEPSZAM, FAJL, IDEIGLENES, TARTOMANY, ELLSZAM, SZAMLAK from FELADNAPLO "
                                "where ALLAPOT = ':PALLAPOT' and GEPSZAM = :PGEPSZAM order by AZON"));
        q.SetParam(QStringLiteral("PALLAPOT"), QString(QLatin1Char(kOpen)));
        q.SetParam(QStringLiteral("PGEPSZAM"), workstation);
        q.open();
        for (q.first(); !q.eof(); q.next()) open << entryOf(q);
    }
    for (const JournalEntry& e : open) {
        const QString target = QDir::toNativeSeparators(e.target);
        // The temporary file is checked first. If it matches, it is the complete file and still
        // has to be renamed. If it does not match but the target matches, the rename already
        // happened and only the closing steps remain.
        if (fileChecksum(e.temporary) == e.checksum) {
            QString error;
            if (!filereplace::moveReplacing(e.temporary, e.target, &error)) {
                // Kept open: the complete file waits beside its name for the next try.
                prompt::error(QStringLiteral("HIBA!"),
                              QStringLiteral("A félbeszakadt könyvelési feladás fájlja nem nevezhető át: %1\n%2")
                                  .arg(target, error));
                continue;
            }
        } else if (fileChecksum(e.target) != e.checksum) {
            // The complete file is nowhere: the invoices go back to not posted, so that the next
            // export takes them again.
            undoEntry(db, e);
            prompt::message(QStringLiteral("FIGYELEM!"),
                            QStringLiteral("A legutóbbi könyvelési feladás félbeszakadt, és a fájlja (%1) nem található. "
                                           "A számlák könyvelési jelzése visszaállt, a következő feladásba újra "
                                           "bekerülnek. Számlák: %2")
                                .arg(target, invoiceList(e)),
                            prompt::Icon::Warning);
            continue;
        }
        // Reached both after a successful rename and when the target already matched.
        QString error;
        // A failed save is only reported. The record is still closed as done on the next line, so
        // the ranges are not tried again.
        if (!settings.fileName().isEmpty() && !storeRanges(settings, e, &error)) prompt::error(QStringLiteral("HIBA!"), error);
        setEntryState(db, e.id, kDone);
        prompt::message(QStringLiteral("FIGYELEM!"),
                        QStringLiteral("A legutóbbi könyvelési feladás félbeszakadt; most befejeződött, a fájl elkészült: "
                                       "%1\nA feladás után futtatandó parancs nem futott le. Számlák: %2")
                            .arg(target, invoiceList(e)),
                        prompt::Icon::Warning);
    }
    // Counts every open record read, including those left open after a failed rename.
    return int(open.size());
}

} // namespace postingexport

namespace postingexport {

// Any error text from openSettings is shown, but the settings are still passed on. Settings
// without a file name then store no ranges. Only EDatabaseError is caught here.
void finishInterrupted(TUniSQLDatabase& db, int workstation, const QString& companyFolder, const QString& programFolder) {
    try {
        QString error;
        IniFile settings = openSettings(companyFolder, programFolder, &error);
        if (!error.isEmpty()) prompt::error(QStringLiteral("HIBA!"), error);
        finishInterrupted(db, workstation, settings);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
}

} // namespace postingexport
