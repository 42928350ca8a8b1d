/*
 * Keeps the MSZ work-number table. It creates the table on demand, fills an empty table once from
 * a Cp1250 text file in the program folder, answers whether a code exists, builds the texts the
 * article form lists and turns such a text back into its code. Each function runs its own query on
 * the database it is handed, and no state is kept between calls. importFile counts MSZ rows first,
 * so the table must exist before it is called.
 */
#include "WorkNumbers.h"

#include "CodePage.h"
#include "DatabaseError.h"
#include "FileLookup.h"
#include "TUniSQLQuery.h"
#include "TUniSQLTable.h"

#include <QFile>
#include <QFileInfo>

namespace worknumbers {

namespace {

// Widths of KOD and NEV in kCreate; imported texts are cut to them so each value fits its column.
constexpr int kKodWidth = 20;
constexpr int kNevWidth = 60;

// IF NOT EXISTS makes the statement harmless to repeat, which ensureTable and openOrCreate rely
// on.
const QString kCreate = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS MSZ (KOD CHAR(20), NEV CHAR(60)) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci");

void exec(TUniSQLDatabase& db, const QString& sql) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(sql);
    q.ExecSQL();
}

// Reads the single count(*) value from the first column of the one result row.
int rowCount(TUniSQLDatabase& db) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select count(*) from MSZ"));
    q.open();
    return q.field(0)->asInteger();
}

} // namespace

void ensureTable(TUniSQLDatabase& db) { exec(db, kCreate); }

void openOrCreate(TUniSQLTable& table) {
    try {
        table.open();
    } catch (const EDatabaseError&) {
        exec(*table.Database(), kCreate);
        table.open();
    }
}

int importFile(TUniSQLDatabase& db, const QString& programFolder) {
    const QString path = findFile(programFolder, QString::fromLatin1(kImportFile));
    // No file: nothing is imported and nothing is deleted.
    if (!QFileInfo(path).isFile()) return 0;
    int added = 0;
    if (rowCount(db) == 0) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return 0;
        // The whole file is decoded from Cp1250 before splitting, so accented names are kept.
        const QString text = codepage::fromCp1250(f.readAll());
        f.close();
        TUniSQLQuery q;
        q.setDatabase(&db);
        q.setSQL(QStringLiteral("insert into MSZ (KOD, NEV) values (':PKOD', ':PNEV')"));
        for (QString line : text.split(QLatin1Char('\n'))) {
            // Lines ending in CRLF lose their carriage return, e.g. "A12 Raktár\r" gives KOD "A12"
            // and NEV "Raktár".
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            const qsizetype blank = line.indexOf(QLatin1Char(' '));
            // A line without a blank, empty lines included, is skipped and not counted.
            if (blank < 0) continue;
            // The file's names may be up to 100 characters; the columns keep what fits.
            q.SetParam(QStringLiteral("PKOD"), line.left(blank).left(kKodWidth));
            q.SetParam(QStringLiteral("PNEV"), line.mid(blank).trimmed().left(100).left(kNevWidth));
            q.ExecSQL();
            ++added;
        }
    }
    // Removed whether or not rows were added, so a later start does not import it again.
    QFile::remove(path);
    return added;
}

bool codeExists(TUniSQLDatabase& db, const QString& kod) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select count(*) from MSZ where KOD = ':PKOD'"));
    q.SetParam(QStringLiteral("PKOD"), kod);
    q.open();
    return q.field(0)->asInteger() > 0;
}

QStringList listItems(TUniSQLDatabase& db) {
    // The leading empty entry lets the box show no work number.
    QStringList items{QString()};
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select KOD, NEV from MSZ order by KOD"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        items << q.field(0)->asString() + QStringLiteral("  ") + q.field(1)->asString();
    q.close();
    items << kRequiredEntry;
    return items;
}

// E.g. "A12  Raktár" gives "A12" and kRequiredEntry gives "?"; a text without a blank, such as a
// typed code, comes back whole.
QString codeOfListText(const QString& text) {
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

} // namespace worknumbers
