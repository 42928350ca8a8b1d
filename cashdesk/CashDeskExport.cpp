/*
 * Links an invoice to an external cash-desk program. Settings live in one section of the company's
 * main INI: an on/off switch, the chosen payment methods, and a cash-desk database per currency.
 * exportInvoice reads them and then loads the invoice with its items. It goes on only if the
 * invoice's payment method is selected, its currency has a database, and the program file exists.
 * It then writes the command lines (Windows-1250, CRLF) next to the program, runs the program and
 * waits for it, and stores the newest income receipt number into the invoice if the run produced a
 * new one. Each outcome comes back as a Status, most failures with a warning shown to the user.
 */
#include "CashDeskExport.h"

#include "CodePage.h"
#include "Currencies.h"
#include "DatabaseError.h"
#include "FileLookup.h"
#include "IniFile.h"
#include "Launcher.h"
#include "Prompt.h"
#include "SqlSteps.h"
#include "TUniSQLQuery.h"
#include "Tini.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace cashdeskexport {

namespace {

// Shared by readSettings and writeSettings so both use the same section.
const QString kSectionName = QString::fromLatin1(kSection);

/// A database name as an identifier: in backquotes, a backquote doubled.
QString quotedName(const QString& name) {
    // Doubling the backquote keeps the name in a single identifier: a`b becomes `a``b`.
    QString n = name;
    n.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

/// A text field of a command line in double quotes. A double quote inside is doubled and a line
/// break becomes a blank, so no text of an invoice can end its field or its line.
QString quoted(QString text) {
    // Example: He said "x" becomes "He said ""x""".
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

void warn(const QString& text) { prompt::message(QStringLiteral("FIGYELEM!"), text, prompt::Icon::Warning); }

// Each warning about a receipt that was not made starts with this and appends its own reason.
const QString kNotMade = QStringLiteral("A számlához nem készül automatikusan pénztárbizonylat, mert ");

} // namespace

QString settingsPath(const QString& programFolder, const QString& companyFolder) {
    return Tini::mainIniPath(programFolder, companyFolder);
}

// Missing keys fall back to defaults: BEKAPCSOLVA to "N", and the three file and prefix keys to
// the values Settings starts with.
Settings readSettings(const QString& path, const QStringList& currencies) {
    const IniFile ini(path);
    Settings s;
    // Only "I", ignoring case and surrounding blanks, turns the export on.
    s.enabled = ini.readString(kSectionName, QStringLiteral("BEKAPCSOLVA"), QStringLiteral("N")).trimmed().toUpper() ==
                QLatin1String("I");
    s.program = ini.readString(kSectionName, QStringLiteral("PNZPRG")).trimmed();
    const QString methods = ini.readString(kSectionName, QStringLiteral("FIZMODOK"));
    // Entries are split on commas but not trimmed; an empty or blank value leaves the list empty.
    if (!methods.trimmed().isEmpty()) s.methods = methods.split(QLatin1Char(','));
    // A database key is read only for the currencies given, stored under the trimmed uppercase
    // code; with an empty list, databases stays empty.
    for (const QString& c : currencies) {
        const QString code = c.trimmed().toUpper();
        if (!code.isEmpty()) s.databases.insert(code, ini.readString(kSectionName, code).trimmed());
    }
    s.programFile = ini.readString(kSectionName, QStringLiteral("PRGFAJL"), s.programFile);
    s.commandFile = ini.readString(kSectionName, QStringLiteral("PARANCSFAJL"), s.commandFile);
    s.databasePrefix = ini.readString(kSectionName, QStringLiteral("ADATBAZISELOTAG"), s.databasePrefix);
    return s;
}

// Writes the program, the switch, the methods and one key per database; programFile, commandFile
// and databasePrefix are never written here. error may be null and is set only on failure.
bool writeSettings(const QString& path, const Settings& s, QString* error) {
    IniFile ini(path);
    ini.writeString(kSectionName, QStringLiteral("PNZPRG"), s.program.trimmed());
    ini.writeString(kSectionName, QStringLiteral("BEKAPCSOLVA"), s.enabled ? QStringLiteral("I") : QStringLiteral("N"));
    ini.writeString(kSectionName, QStringLiteral("FIZMODOK"), s.methods.join(QLatin1Char(',')));
    // Uppercase keys match the lookups in readSettings.
    for (auto it = s.databases.cbegin(); it != s.databases.cend(); ++it)
        ini.writeString(kSectionName, it.key().toUpper(), it.value());
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

QStringList currencyList(const QString& programFolder) {
    bool exists = false;
    QStringList lines = currencies::read(programFolder, &exists);
    // A missing currency file falls back to HUF, EUR and USD. Writing them is attempted, but its
    // result is ignored.
    if (!exists) {
        lines = {QStringLiteral("HUF"), QStringLiteral("EUR"), QStringLiteral("USD")};
        currencies::write(programFolder, lines); // the list stands even when the file cannot be written
    }
    QStringList out;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty()) out << l.trimmed().toUpper();
    return out;
}

QList<CashDeskDatabase> cashDeskDatabases(TUniSQLDatabase& db, const QString& prefix) {
    QList<CashDeskDatabase> out;
    const QStringList names = invsql::column(db, QStringLiteral("SHOW DATABASES"));
    for (const QString& name : names) {
        // The prefix match ignores case, and an empty prefix lets every database through.
        if (!name.startsWith(prefix, Qt::CaseInsensitive)) continue;
        try {
            // Whether PNZBEALL has a PENZNEM column decides whether the label gets a currency:
            // with CEGNEV "Alfa" and PENZNEM "EUR", database pnz_eur is shown as "Alfa EUR
            // (pnz_eur)".
            const bool hasCurrency =
                !invsql::column(db, QStringLiteral("SHOW FIELDS FROM %1.PNZBEALL LIKE 'PENZNEM'").arg(quotedName(name)))
                     .isEmpty();
            TUniSQLQuery q;
            q.setDatabase(&db);
            q.setSQL(QStringLiteral("select CEGNEV%1 from %2.PNZBEALL")
                         .arg(hasCurrency ? QStringLiteral(", PENZNEM") : QString(), quotedName(name)));
            q.open();
            // A settings table with no rows leaves the database out of the list.
            if (q.eof()) continue;
            QString text = q.field(0)->asString();
            if (hasCurrency) text += QLatin1Char(' ') + q.field(1)->asString();
            out << CashDeskDatabase{name, text + QStringLiteral(" (") + name + QLatin1Char(')')};
        } catch (const EDatabaseError&) {
            // Not a cash-desk database after all (no settings table, or no row to read).
        }
    }
    return out;
}

// Example: unit price 100, quantity 3 and VAT 27 give 300 × 1.27 = 381; a VAT of zero or less
// gives the net 300.
double itemGross(const Item& item) {
    const double net = item.unitPrice * item.quantity;
    return item.vat > 0 ? net * (1 + item.vat / 100) : net;
}

// Up to 15 significant digits, so 381 prints as "381"; a value whose exponent reaches 15 switches
// to exponent form, such as "1e+15".
QString numberText(double value) { return QString::number(value, 'g', 15); }

bool methodSelected(const QString& methodName, const QStringList& methods) {
    // Wrapping both sides in commas matches whole entries only: with methods KP,ATUTALAS, "kp "
    // matches ",KP," but "K" does not.
    const QString list = QLatin1Char(',') + methods.join(QLatin1Char(',')).toUpper() + QLatin1Char(',');
    return list.contains(QLatin1Char(',') + methodName.trimmed().toUpper() + QLatin1Char(','));
}

QStringList commandLines(const Invoice& invoice, const QString& database) {
    // The trailing empty element makes the comma joins below leave an empty unquoted field after
    // the name. The two name parts are joined with no separator.
    const QString head = QStringList{quoted(database), quoted({}),
                                     quoted(invoice.supplyDate.toString(QStringLiteral("yyyy.MM.dd"))),
                                     quoted(invoice.name1 + invoice.name2), QString()}
                             .join(QLatin1Char(','));
    const QString emptySlot = QStringLiteral("\"\",\"\",0");
    QStringList lines;
    // Three items per line, so four items give two lines, the second with one item and two empty
    // slots. An invoice with no items gives no lines.
    for (qsizetype first = 0; first < invoice.items.size(); first += 3) {
        QStringList fields{head};
        for (qsizetype i = first; i < first + 3; ++i) {
            // An item with a zero unit price takes an empty slot, just like a position past the
            // last item.
            if (i >= invoice.items.size() || invoice.items[i].unitPrice == 0) {
                fields << emptySlot;
                continue;
            }
            const Item& item = invoice.items[i];
            fields << quoted(QString::number(invoice.number)) << quoted(item.text) << numberText(itemGross(item));
        }
        // Every line ends with the invoice's gross total, whatever items it carries.
        fields << numberText(invoice.gross);
        lines << QStringLiteral("SZLA ") + fields.join(QLatin1Char(','));
    }
    return lines;
}

bool readInvoice(TUniSQLDatabase& db, qint64 number, Invoice* out) {
    try {
        TUniSQLQuery q;
        q.setDatabase(&db);
        // The inner joins return no row for an invoice without items or with an unknown payment
        // method, so such an invoice is reported as missing.
        q.setSQL(QStringLiteral(
            "select F.SZLASZAM, F.PENZNEM, F.SZLATELJ, F.PNEV1, F.PNEV2, F.SZBRUTTO, T.EGYSAR, T.AFA, T.MENNYIS, T.MEGN, "
            "FM.MEGN as FMNEV from SZLAFEJ F inner join SZLATET T on (F.SZLASZAM = T.SZLASZAM) inner join FIZMOD FM "
            "on (FM.FIZKOD = F.FIZMOD) where F.SZLASZAM = :PSZLASZAM"));
        q.SetParam(QStringLiteral("PSZLASZAM"), number);
        q.open();
        if (q.eof()) return false;
        Invoice inv;
        inv.number = q.fieldByName(QStringLiteral("SZLASZAM"))->asInteger();
        inv.currency = q.fieldByName(QStringLiteral("PENZNEM"))->asString().trimmed().toUpper();
        inv.supplyDate = q.fieldByName(QStringLiteral("SZLATELJ"))->asDate();
        inv.name1 = q.fieldByName(QStringLiteral("PNEV1"))->asString();
        inv.name2 = q.fieldByName(QStringLiteral("PNEV2"))->asString();
        inv.gross = q.fieldByName(QStringLiteral("SZBRUTTO"))->asFloat();
        inv.methodName = q.fieldByName(QStringLiteral("FMNEV"))->asString();
        // The header fields come from the first row; rewinding then collects one item per joined
        // row.
        for (q.first(); !q.eof(); q.next())
            inv.items << Item{q.fieldByName(QStringLiteral("MEGN"))->asString(),
                              q.fieldByName(QStringLiteral("EGYSAR"))->asFloat(),
                              q.fieldByName(QStringLiteral("AFA"))->asFloat(),
                              q.fieldByName(QStringLiteral("MENNYIS"))->asFloat()};
        q.close();
        *out = inv;
        return true;
    } catch (const EDatabaseError&) {
        return false;
    }
}

// Any database error gives an empty text, which exportInvoice treats as no receipt.
QString lastReceipt(TUniSQLDatabase& db, const QString& database) {
    try {
        return invsql::scalar(
            db, QStringLiteral("select max(BIZSZAM) PNZBIZSZAM from %1.PENZTAR where KIBE='Bevétel'").arg(quotedName(database)));
    } catch (const EDatabaseError&) {
        return {};
    }
}

Status exportInvoice(TUniSQLDatabase& db, const QString& programFolder, const QString& companyFolder, qint64 number) {
    const QString path = settingsPath(programFolder, companyFolder);
    // The first read, with no currencies, only decides the switch and the methods; the database
    // key is read once the invoice's currency is known.
    Settings s = readSettings(path, {});
    if (!s.enabled) return Status::Off;
    Invoice inv;
    if (!readInvoice(db, number, &inv)) {
        warn(kNotMade + QStringLiteral("a számla adatai nem elérhetőek: ") + QString::number(number));
        return Status::NoInvoice;
    }
    if (!methodSelected(inv.methodName, s.methods)) return Status::NotSelected;
    s = readSettings(path, {inv.currency});
    const QString database = s.databases.value(inv.currency);
    // A currency with no cash-desk database is skipped without a warning.
    if (database.isEmpty()) return Status::NotSelected;
    if (!QFileInfo(s.program).isFile()) {
        warn(kNotMade + QStringLiteral("a pénztárexport beállításoknál megadott pénztárprogram nem elérhető: ") + s.program);
        return Status::NoProgram;
    }

    const QString folder = QFileInfo(s.program).absolutePath();
    // QSaveFile replaces the command file only on commit, so the program never sees a half-written
    // file.
    QSaveFile file(findFile(folder, s.commandFile));
    QByteArray bytes;
    for (const QString& line : commandLines(inv, database)) bytes += codepage::toCp1250(line) + "\r\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        warn(kNotMade + QStringLiteral("a pénztárprogram parancsfájlja nem írható: ") + file.fileName() +
             QStringLiteral(" (") + file.errorString() + QLatin1Char(')'));
        return Status::NotStarted;
    }

    // The receipt recorded by this run is the one that was not there before it: a run that
    // records nothing must not hand an earlier invoice's receipt to this one.
    const QString before = lastReceipt(db, database);
    // A return of -1 means the program could not be started; any other exit code lets the receipt
    // check go ahead.
    if (launcher::runAndWait(s.program, {QStringLiteral("COMMANDFILE")}, folder) == -1) {
        warn(kNotMade + QStringLiteral("a pénztárprogram nem indítható el: ") + s.program);
        return Status::NotStarted;
    }
    const QString receipt = lastReceipt(db, database);
    // A run that records no new receipt leaves the same maximum as before, so the earlier receipt
    // is never stored.
    if (receipt.isEmpty() || receipt == before) return Status::NoReceipt;
    try {
        const qint64 n = invsql::exec(db, QStringLiteral("update SZLAFEJ set MEGJ1 = ':PNZBIZSZAM' where SZLASZAM = :PSZLASZAM"),
                                      {{QStringLiteral("PNZBIZSZAM"), receipt},
                                       {QStringLiteral("PSZLASZAM"), QString::number(number)}});
        // The count of changed rows is zero when the invoice is gone by now, and this is reported
        // apart from a database error.
        if (n == 0) {
            warn(QStringLiteral("A pénztárbizonylat száma (%1) nem írható a számlába: a(z) %2 számú számla nincs meg.")
                     .arg(receipt)
                     .arg(number));
            return Status::NoReceipt;
        }
    } catch (const EDatabaseError& e) {
        warn(QStringLiteral("A pénztárbizonylat száma (%1) nem írható a számlába: ").arg(receipt) + e.message());
        return Status::NoReceipt;
    }
    // Stored only after the receipt number has been written into at least one invoice row.
    return Status::Stored;
}

} // namespace cashdeskexport
