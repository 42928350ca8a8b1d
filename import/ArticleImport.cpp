#include "ArticleImport.h"

#include "DatabaseError.h"
#include "IniFile.h"
#include "PostingRules.h"
#include "Spreadsheet.h"
#include "SqlRun.h"
#include "SqlText.h"
#include "TUniSQLDatabase.h"
#include "TUniSQLQuery.h"
#include "Tini.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace articleimport {

namespace {

const QString kErrorCaption = QStringLiteral("HIBA!");
const QString kDoneCaption = QStringLiteral("ÜZENET");
const QString kNotFound = QStringLiteral("Az állomány nem található.");
const QString kWrongVersion = QStringLiteral(
    "A beolvasni kívánt XLS állomány verziószáma nem megfelelő!\r\n\r\n"
    "A program a Microsoft Excel 5.0-ás verziójának fájlformátumát tudja fogadni.");
const QString kCannot = QStringLiteral("Nem lehet feldolgozni az állományt, mert ");
const QString kNoCode = kCannot + QStringLiteral("nincs cikkszám megadva!\r\n\r\n");
const QString kNoPrice = kCannot + QStringLiteral("nincs nettó ár megadva!\r\n\r\n");
const QString kNoVat = kCannot + QStringLiteral("nincs ÁFA százalék megadva!\r\n\r\n");
const QString kBadPrice = kCannot + QStringLiteral("a megadott nettó érték nem megfelelő!\r\n\r\n");
const QString kBadVat = kCannot + QStringLiteral("a megadott ÁFA százalék nem megfelelő!\r\n\r\n");

// The session's own work table: the file's codes with their row numbers, in the column type of
// CIKK.CIKKSZ so that the server matches them exactly as it matches articles.
const QString kCodeTable = QStringLiteral("CIKKIMPORT_KOD");

// Statements of many rows are sent in pieces of about this many characters (well below the
// server's packet limit).
constexpr qsizetype kStatementChars = 512 * 1024;

const QString kArticleColumns = QStringLiteral(
    "CIKKSZ, MEGN, TERMJELZ, MEEGYS, AFA, MSZ, EGYSAR1, EGYSAR2, EGYSAR3, EGYSAR4, EGYSAR5, EGYSAR6, EGYSAR7, "
    "EGYSAR8, EGYSAR9, EGYSAR10, TOL1, TOL2, TOL3, TOL4, TOL5, TOL6, TOL7, TOL8, TOL9, TOL10, IG1, IG2, IG3, IG4, "
    "IG5, IG6, IG7, IG8, IG9, IG10, CIKKJEL, KEREKITES");
const QString kRuleColumns = QStringLiteral(
    "CIKKSZ, KP_BSZMOD, KP_T, KP_K, KP_NAPLO, B_BSZMOD, B_T, B_K, B_NAPLO, TARTALEK1, TARTALEK2, TARTALEK3");

/// One data row as read (trimmed) and, once checked, its numbers.
struct Row {
    int number = 0;  // the sheet's row number
    QString code, statCode, description, price, vat, unit;
    double priceValue = 0;
    int vatValue = 0;
};

Outcome stopped(Outcome::Status status, const QString& message) {
    Outcome o;
    o.status = status;
    o.caption = kErrorCaption;
    o.message = message;
    return o;
}
Outcome refusal(const QString& message) { return stopped(Outcome::Status::Refused, message); }
Outcome failure(const QString& message) { return stopped(Outcome::Status::Failed, message); }

QString switchText(bool on) { return on ? QStringLiteral("I") : QStringLiteral("N"); }

/// Digits with an optional sign and a decimal point; no exponent, no thousands separator, no ",".
bool isDecimal(const QString& text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ++digits;
        else if (c == QLatin1Char('.') && !point) point = true;
        else return false;
    }
    return digits > 0;
}

bool isInteger(const QString& text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return false;
    return true;
}

/// Characters as the server counts them (code points, not UTF-16 units).
qsizetype characters(const QString& text) {
    qsizetype n = text.size();
    for (const QChar c : text)
        if (c.isLowSurrogate()) --n;
    return n;
}

/// The row's part of a refusal: the row number, ". sor  " and the code, then the extras.
QString rowText(const Row& row, const QStringList& extras = {}) {
    QString s = QString::number(row.number) + QStringLiteral(". sor  ") + row.code;
    for (const QString& e : extras) s += QLatin1Char(' ') + e;
    return s;
}

/// The widths (in characters) of the text columns of `table`, by upper-case column name.
QHash<QString, int> columnWidths(TUniSQLDatabase& db, const QString& table) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select upper(COLUMN_NAME), CHARACTER_MAXIMUM_LENGTH from information_schema.COLUMNS "
                            "where TABLE_SCHEMA = database() and upper(TABLE_NAME) = ':PTABLE' "
                            "and CHARACTER_MAXIMUM_LENGTH is not null"));
    q.SetParam(QStringLiteral("PTABLE"), table.toUpper());
    q.open();
    QHash<QString, int> out;
    for (q.first(); !q.eof(); q.next()) {
        const qint64 width = q.field(1)->asString().toLongLong();
        out.insert(q.field(0)->asString(), int(std::min<qint64>(width, 1 << 30)));
    }
    return out;
}

/// The message of the first check `row` fails, empty when it passes.
QString checkRow(Row& row, const QHash<QString, int>& widths) {
    if (row.code.isEmpty()) return kNoCode + rowText(row);
    if (row.price.isEmpty()) return kNoPrice + rowText(row);
    if (row.vat.isEmpty()) return kNoVat + rowText(row);
    bool ok = false;
    row.priceValue = row.price.toDouble(&ok);
    if (!isDecimal(row.price) || !ok || !std::isfinite(row.priceValue))
        return kBadPrice + rowText(row, {row.description, row.price});
    row.vatValue = row.vat.toInt(&ok);
    if (!isInteger(row.vat) || !ok) return kBadVat + rowText(row, {row.description, row.vat});

    // A text wider than its column would only come back as the server's refusal of the whole
    // import; the row and the field are what the user needs to know.
    struct Text {
        const char* column;
        const QString* value;
        const char* name;
    };
    const Text texts[] = {{"CIKKSZ", &row.code, "a cikkszám"},
                          {"MEGN", &row.description, "a megnevezés"},
                          {"TERMJELZ", &row.statCode, "a VTSZ/SZJ kód"},
                          {"MEEGYS", &row.unit, "a mennyiségi egység"}};
    for (const Text& t : texts) {
        const auto width = widths.constFind(QLatin1String(t.column));
        if (width == widths.cend() || t.value->size() <= *width || characters(*t.value) <= *width) continue;
        const QString message = kCannot + QString::fromUtf8(t.name) +
                                QStringLiteral(" hosszabb %1 karakternél!\r\n\r\n").arg(*width);
        if (t.value == &row.code) return message + rowText(row);
        if (t.value == &row.description) return message + rowText(row, {row.description});
        return message + rowText(row, {row.description, *t.value});
    }
    return {};
}

/// Runs one statement and returns the rows it changed.
qint64 run(TUniSQLDatabase& db, const QString& sql) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringList{sql});
    q.ExecSQL();
    return q.RowsAffected();
}

/// Sends "head" followed by the value lists in statements of bounded size; each statement must
/// add exactly its rows.
void insertRows(TUniSQLDatabase& db, const QString& head, const QStringList& values, const QString& what) {
    QString sql;
    qint64 pending = 0;
    auto flush = [&] {
        if (pending == 0) return;
        const qint64 added = run(db, sql);
        if (added != pending)
            throw EDatabaseError(QStringLiteral("MySQL Error %1: %2 sor helyett %3 került be.").arg(what).arg(pending).arg(added));
        sql.clear();
        pending = 0;
    };
    for (const QString& v : values) {
        if (pending > 0 && sql.size() + v.size() > kStatementChars) flush();
        if (pending == 0) {
            sql.reserve(kStatementChars + v.size() + head.size() + 16);
            sql += head;
        } else {
            sql += QLatin1Char(',');
        }
        sql += v;
        ++pending;
    }
    flush();
}

void appendText(QString& out, const QString& value) {
    out += QLatin1Char('\'');
    sqltext::appendEscaped(out, value);
    out += QLatin1Char('\'');
}

QString number(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

/// The value list of the article row as the import writes it.
QString articleValues(const Row& row, int rounding) {
    QString v;
    v.reserve(256);
    v += QLatin1Char('(');
    appendText(v, row.code);
    v += QLatin1Char(',');
    appendText(v, row.description);
    v += QLatin1Char(',');
    appendText(v, row.statCode);
    v += QLatin1Char(',');
    appendText(v, row.unit);
    v += QLatin1Char(',') + QString::number(row.vatValue) + QStringLiteral(",'',") + number(row.priceValue);
    // EGYSAR2..10 0, TOL1 1 and TOL2..10 0, IG1 999999 and IG2..10 0, CIKKJEL 0.
    v += QStringLiteral(",0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,999999,0,0,0,0,0,0,0,0,0,0,");
    v += QString::number(rounding) + QLatin1Char(')');
    return v;
}

/// Settings of the posting rule as they are stored: cleaned, journals upper-cased, the modes as
/// their list texts.
QString ruleValuesTail(const Settings& s) {
    const QStringList modes = numberingModes();
    QString v;
    for (const QString& value : {modes.value(s.kpMode), cleanText(s.kpDebit), cleanText(s.kpCredit),
                                 cleanText(s.kpJournal).toUpper(), modes.value(s.bMode), cleanText(s.bDebit),
                                 cleanText(s.bCredit), cleanText(s.bJournal).toUpper()}) {
        v += QLatin1Char(',');
        appendText(v, value);
    }
    v += QStringLiteral(",'','','')");
    return v;
}

bool tableExists(TUniSQLDatabase& db, const QString& table) {
    return sqlrun::firstColumn(db, QStringLiteral("select count(*) from information_schema.TABLES where TABLE_SCHEMA = "
                                                  "database() and upper(TABLE_NAME) = '") +
                                       table + QLatin1Char('\''))
               .value(0)
               .toInt() > 0;
}

/// Drops the session's code table when the import ends, however it ends.
struct CodeTableGuard {
    TUniSQLDatabase& db;
    ~CodeTableGuard() {
        try {
            sqlrun::exec(db, QStringLiteral("drop temporary table if exists ") + kCodeTable);
        } catch (...) {
            // A broken connection takes the temporary table with it.
        }
    }
};

/// The import's transaction: rolled back unless committed (before the code table goes).
struct Transaction {
    TUniSQLDatabase& db;
    bool committed = false;
    explicit Transaction(TUniSQLDatabase& d) : db(d) { sqlrun::exec(db, QStringLiteral("start transaction")); }
    ~Transaction() {
        if (committed) return;
        try {
            sqlrun::exec(db, QStringLiteral("rollback"));
        } catch (...) {
            // A lost connection: the server has rolled back with it.
        }
    }
    void commit() {
        sqlrun::exec(db, QStringLiteral("commit"));
        committed = true;
    }
};

/// Which rows are written and how they count: the server groups the file's codes (as it compares
/// them) and tells which groups name an existing article.
struct Plan {
    std::vector<int> written;  // indexes into the rows, in file order
    int added = 0;
    int changed = 0;
    int existingCodes = 0;     // groups whose code names an existing article
};

Plan plan(TUniSQLDatabase& db, const QList<Row>& rows, bool overwrite) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select SOR, dense_rank() over (order by CIKKSZ), LETEZIK from ") + kCodeTable +
             QStringLiteral(" order by SOR"));
    q.open();
    struct Group {
        int first = -1, last = -1;
        bool existed = false;
    };
    QHash<int, Group> groups;
    QHash<int, int> indexOfRow;
    for (int i = 0; i < rows.size(); ++i) indexOfRow.insert(rows[i].number, i);
    int seen = 0;
    for (q.first(); !q.eof(); q.next(), ++seen) {
        const int index = indexOfRow.value(q.field(0)->asInteger(), -1);
        if (index < 0) throw EDatabaseError(QStringLiteral("MySQL Error ismeretlen sor a cikkszámok között"));
        Group& g = groups[q.field(1)->asInteger()];
        if (g.first < 0) g.first = index;
        g.last = index;
        g.existed = q.field(2)->asInteger() != 0;
    }
    if (seen != rows.size()) throw EDatabaseError(QStringLiteral("MySQL Error hiányzó sorok a cikkszámok között"));

    Plan p;
    std::vector<bool> write(rows.size(), false);
    for (const Group& g : std::as_const(groups)) {
        if (g.existed) ++p.existingCodes;
        else ++p.added;
        // Row by row, the first row of a new code inserts it and every later row of the code
        // finds it existing: without overwriting such a row is skipped, with overwriting it
        // replaces the article, so the last row wins.
        if (overwrite) write[g.last] = true;
        else if (!g.existed) write[g.first] = true;
    }
    p.changed = overwrite ? int(rows.size()) - p.added : 0;
    for (int i = 0; i < int(rows.size()); ++i)
        if (write[i]) p.written.push_back(i);
    return p;
}

/// Writes the checked rows in one transaction; throws EDatabaseError with nothing written.
void write(TUniSQLDatabase& db, const QList<Row>& rows, const Settings& s, Outcome& out) {
    const bool rulesExist = s.posting || tableExists(db, QStringLiteral("KONTSZAB"));

    sqlrun::exec(db, QStringLiteral("drop temporary table if exists ") + kCodeTable);
    sqlrun::exec(db, QStringLiteral("create temporary table ") + kCodeTable +
                         QStringLiteral(" (SOR integer not null default 0 primary key, LETEZIK tinyint not null default 0, "
                                        "key (CIKKSZ)) select CIKKSZ from CIKK where 1 = 0"));
    CodeTableGuard guard{db};

    Transaction transaction(db);
    QStringList codes;
    codes.reserve(rows.size());
    for (const Row& r : rows) {
        QString v = QLatin1Char('(') + QString::number(r.number) + QLatin1Char(',');
        appendText(v, r.code);
        codes << v + QLatin1Char(')');
    }
    insertRows(db, QStringLiteral("insert into ") + kCodeTable + QStringLiteral(" (SOR, CIKKSZ) values "), codes,
               QStringLiteral("cikkszámok"));
    run(db, QStringLiteral("update ") + kCodeTable +
                QStringLiteral(" set LETEZIK = 1 where CIKKSZ in (select CIKKSZ from CIKK)"));
    const Plan p = plan(db, rows, s.overwrite);

    if (s.overwrite && p.existingCodes > 0) {
        const qint64 deleted =
            run(db, QStringLiteral("delete from CIKK where CIKKSZ in (select CIKKSZ from ") + kCodeTable + QLatin1Char(')'));
        // Fewer than the codes found a moment ago: another workstation deleted some meanwhile.
        if (deleted < p.existingCodes)
            throw EDatabaseError(QStringLiteral("MySQL Error A cikkeket időközben egy másik munkahely módosította; "
                                                "indítsa újra az importálást."));
    }
    if (rulesExist && !p.written.empty())
        run(db, QStringLiteral("delete from KONTSZAB where CIKKSZ in (select CIKKSZ from ") + kCodeTable +
                    (s.overwrite ? QString() : QStringLiteral(" where LETEZIK = 0")) + QLatin1Char(')'));

    QStringList articles, rules;
    articles.reserve(qsizetype(p.written.size()));
    const QString ruleTail = s.posting ? ruleValuesTail(s) : QString();
    for (const int i : p.written) {
        articles << articleValues(rows[i], s.rounding);
        if (s.posting) {
            QString v = QStringLiteral("(");
            appendText(v, rows[i].code);
            rules << v + ruleTail;
        }
    }
    insertRows(db, QStringLiteral("insert into CIKK (") + kArticleColumns + QStringLiteral(") values "), articles,
               QStringLiteral("cikkek"));
    if (s.posting)
        insertRows(db, QStringLiteral("insert into KONTSZAB (") + kRuleColumns + QStringLiteral(") values "), rules,
                   QStringLiteral("könyvelési szabályok"));
    transaction.commit();
    out.added = p.added;
    out.changed = p.changed;
}

} // namespace

QStringList numberingModes() { return {postingrules::kInvoiceNumbering, postingrules::kVoucherNumbering}; }

QString settingsPath(const QString& programFolder, const QString& companyFolder) {
    return Tini::mainIniPath(programFolder, companyFolder);
}

Settings readSettings(const QString& path) {
    const IniFile ini(path);
    const QString section = QLatin1String(kSection);
    auto text = [&](const char* key) { return ini.readString(section, QLatin1String(key)).trimmed(); };
    // A list position the list does not have is no choice at all (the check asks for one).
    auto mode = [&](const char* key) {
        const int m = ini.readInteger(section, QLatin1String(key), 0);
        return m >= 0 && m < numberingModes().size() ? m : -1;
    };
    Settings s;
    s.file = text("IMPFILE");
    s.overwrite = ini.readBool(section, QStringLiteral("FELULIR"), false);
    s.rounding = ini.readInteger(section, QStringLiteral("KEREKITES"), 0);
    if (s.rounding < 0 || s.rounding > 2) s.rounding = 0;
    s.posting = ini.readBool(section, QStringLiteral("FELADAS"), false);
    s.kpJournal = text("KP_NAPLO");
    s.kpDebit = text("KP_T");
    s.kpCredit = text("KP_K");
    s.kpMode = mode("KP_BSZMOD");
    s.bJournal = text("B_NAPLO");
    s.bDebit = text("B_T");
    s.bCredit = text("B_K");
    s.bMode = mode("B_BSZMOD");
    return s;
}

bool writeSettings(const QString& path, const Settings& s, QString* error) {
    IniFile ini(path);
    const QString section = QLatin1String(kSection);
    ini.writeString(section, QStringLiteral("IMPFILE"), s.file.trimmed());
    ini.writeString(section, QStringLiteral("FELULIR"), switchText(s.overwrite));
    ini.writeInteger(section, QStringLiteral("KEREKITES"), s.rounding);
    ini.writeString(section, QStringLiteral("FELADAS"), switchText(s.posting));
    ini.writeString(section, QStringLiteral("KP_NAPLO"), s.kpJournal.trimmed());
    ini.writeString(section, QStringLiteral("KP_T"), s.kpDebit.trimmed());
    ini.writeString(section, QStringLiteral("KP_K"), s.kpCredit.trimmed());
    ini.writeInteger(section, QStringLiteral("KP_BSZMOD"), s.kpMode);
    ini.writeString(section, QStringLiteral("B_NAPLO"), s.bJournal.trimmed());
    ini.writeString(section, QStringLiteral("B_T"), s.bDebit.trimmed());
    ini.writeString(section, QStringLiteral("B_K"), s.bCredit.trimmed());
    ini.writeInteger(section, QStringLiteral("B_BSZMOD"), s.bMode);
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

QString cleanText(const QString& text) {
    QString s = text.trimmed();
    s.replace(QLatin1Char(';'), QLatin1Char(','));
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    s.replace(QLatin1Char('\''), QLatin1Char('"'));
    return s;
}

QString checkSettings(const Settings& s) {
    if (s.file.trimmed().isEmpty()) return kNotFound;
    if (!s.posting) return {};
    if (s.kpJournal.trimmed().isEmpty() || s.bJournal.trimmed().isEmpty()) return QStringLiteral("Naplót adjon meg!");
    for (const QString* account : {&s.kpDebit, &s.kpCredit, &s.bDebit, &s.bCredit})
        if (account->trimmed().isEmpty()) return QStringLiteral("Tartozik és Követel kontírszámot adjon meg!");
    const int modes = int(numberingModes().size());
    if (s.kpMode < 0 || s.kpMode >= modes || s.bMode < 0 || s.bMode >= modes)
        return QStringLiteral("Biz.számozási módot adjon meg!");
    return {};
}

Outcome importFile(TUniSQLDatabase& db, const Settings& settings) {
    const QString refusedSettings = checkSettings(settings);
    if (!refusedSettings.isEmpty()) return refusal(refusedSettings);

    const spreadsheet::OpenResult opened = spreadsheet::open(settings.file.trimmed());
    switch (opened.status) {
    case spreadsheet::OpenResult::Status::Ok: break;
    case spreadsheet::OpenResult::Status::NotFound: return refusal(kNotFound);
    case spreadsheet::OpenResult::Status::WrongFormat: return refusal(kWrongVersion);
    case spreadsheet::OpenResult::Status::ReadError:
        return refusal(QStringLiteral("Az állomány nem olvasható: ") + opened.detail);
    }
    const spreadsheet::Reader& sheet = *opened.reader;

    // Data rows from row 2 up to the first row whose A, C, D and E are all empty.
    QList<Row> rows;
    for (int r = 2;; ++r) {
        Row row;
        row.number = r;
        row.code = sheet.cellText(0, r).trimmed();
        row.statCode = cleanText(sheet.cellText(1, r));
        row.description = cleanText(sheet.cellText(2, r));
        row.price = sheet.cellText(3, r).trimmed();
        row.vat = sheet.cellText(4, r).trimmed();
        row.unit = cleanText(sheet.cellText(5, r));
        if (row.code.isEmpty() && row.description.isEmpty() && row.price.isEmpty() && row.vat.isEmpty()) break;
        rows << row;
    }

    Outcome out;
    out.rows = int(rows.size());
    try {
        if (!rows.isEmpty()) {
            const QHash<QString, int> widths = columnWidths(db, QStringLiteral("CIKK"));
            for (Row& row : rows) {
                const QString refused = checkRow(row, widths);
                if (!refused.isEmpty()) return refusal(refused);
            }
            // Creating a table ends any transaction: before the import's own begins.
            if (settings.posting) postingrules::ensureRuleTable(db);
            write(db, rows, settings, out);
        }
    } catch (const EDatabaseError& e) {
        return failure(e.message());
    }
    out.status = Outcome::Status::Done;
    out.caption = kDoneCaption;
    out.message = QStringLiteral("A cikklista frissítése megtörtént.\r\n\r\n  Feldolgozott sorok száma:  ") +
                  QString::number(out.rows) + QStringLiteral("db\r\n") + QStringLiteral("  Rögzített új cikkek száma: ") +
                  QString::number(out.added) + QStringLiteral("db\r\n") + QStringLiteral("  Módosított cikkek száma:   ") +
                  QString::number(out.changed) + QStringLiteral("db");
    return out;
}

} // namespace articleimport
