// The article import of N articles from an .xlsx and from a .csv written by the benchmark, against
// a bare loop in the same run that inserts the same article rows (every CIKK column as the import
// writes it) through the client API, one INSERT per row in one transaction. Each run starts on an
// emptied CIKK of a company database made by the schema scripts. Prints
//   import: rows=N xlsx_ratio=R1 csv_ratio=R2
// (ratios: import time / baseline time, the best of --reps runs of each, interleaved).
//   bench_import [--rows=N] [--reps=N] [--smoke]
#include "ArticleImport.h"
#include "BenchSupport.h"
#include "CompanyDatabases.h"
#include "DatabaseError.h"
#include "SqlText.h"
#include "ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

using bench::seconds;

// Times the article import from an .xlsx and a .csv of the same generated articles against a bare
// loop of one INSERT per article in one transaction, and prints the ratios of the best times. main
// builds the article list once with makeArticle, writes it out through writeXlsx and writeCsv, and
// turns it into INSERT texts with insertStatements. Each repetition times the baseline, then the
// two imports, on an emptied CIKK. digest reduces CIKK to one text; the first baseline fixes the
// wanted text, and every later run must reproduce it, or the run throws.
struct Article {
    QString code, statCode, description, price, vat, unit;
};

/// Article `i`: the same on every run; accents, a ";", a "\" and a "'" that the import cleans.
Article makeArticle(int i) {
    // Units and VAT keys repeat every five articles: article 7 gets "m" and 18.
    static const char* const units[] = {"db", "csomag", "m", "óra", "kg"};
    static const int vats[] = {27, 5, 18, 27, 0};
    Article a;
    // Six digits, zero-padded: article 42 is C000042, and from a million on the code simply grows
    // longer.
    a.code = QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
    // Every third article, from 0 on, has an empty statCode; article 1 gets 8401.
    a.statCode = i % 3 == 0 ? QString() : QString::number(8400 + i % 97);
    a.description = QStringLiteral("Tükörfúrógép %1; őrült 'ütvefúró' 3\\4").arg(i);
    // Article 7 costs 100 + 8.75 + 0 = 108.75 and article 8 costs 100 + 10 + 0.1 = 110.1. With 15
    // significant digits these print without an exponent or binary noise.
    a.price = QString::number(100 + (i % 5000) * 1.25 + (i % 7) * 0.1, 'g', 15);
    a.vat = QString::number(vats[i % 5]);
    a.unit = QString::fromUtf8(units[i % 5]);
    return a;
}

QString xmlText(QString s) {
    // The ampersand is replaced first, or the & of the entities added after it would be escaped
    // again.
    return s.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // Creates the parent folders first; a short write counts as a failure.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Gives single letters only, A to Z; the sheet uses columns 0 to 5, A to F.
QString columnName(int c) { return QString(QChar(char16_t(u'A' + c))); }

/// A minimal workbook: content types, relationships, the workbook and one sheet with inline
/// strings and number cells (price and VAT key).
void writeXlsx(const QString& path, const QList<Article>& articles, const QString& folder) {
    QString sheet;
    sheet.reserve(articles.size() * 400);
    sheet += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    auto text = [&](int c, int r, const QString& v) {
        // An empty value writes no cell at all, so an article with an empty statCode has no B cell
        // in its row.
        if (v.isEmpty()) return;
        sheet += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>").arg(columnName(c)).arg(r) + xmlText(v) +
                 QStringLiteral("</t></is></c>");
    };
    auto number = [&](int c, int r, const QString& v) {
        // No type attribute, so the value is stored as a number.
        sheet += QStringLiteral("<c r=\"%1%2\"><v>%3</v></c>").arg(columnName(c)).arg(r).arg(v);
    };
    sheet += QStringLiteral("<row r=\"1\">");
    const QStringList heading{QStringLiteral("Cikkszám"), QStringLiteral("Statisztikai szám"), QStringLiteral("Megnevezés"),
                              QStringLiteral("Nettó egységár"), QStringLiteral("ÁFA"), QStringLiteral("Mennyiségi egység")};
    for (int c = 0; c < heading.size(); ++c) text(c, 1, heading[c]);
    sheet += QStringLiteral("</row>");
    for (int i = 0; i < articles.size(); ++i) {
        const Article& a = articles[i];
        // Row 1 holds the heading, so article i goes to row i + 2.
        const int r = i + 2;
        sheet += QStringLiteral("<row r=\"%1\">").arg(r);
        text(0, r, a.code);
        text(1, r, a.statCode);
        text(2, r, a.description);
        number(3, r, a.price);
        number(4, r, a.vat);
        text(5, r, a.unit);
        sheet += QStringLiteral("</row>");
    }
    sheet += QStringLiteral("</sheetData></worksheet>");

    // The parts are written as files under folder/xlsx and then zipped from there, each entry
    // pairing the part's name in the archive with its file.
    const QString parts = folder + QStringLiteral("/xlsx");
    const QList<QPair<QString, QByteArray>> files{
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/></Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"Cikkek\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet.toUtf8()},
    };
    QList<ziparchive::FileEntry> entries;
    for (const auto& [name, bytes] : files) {
        writeFile(parts + QLatin1Char('/') + name, bytes);
        entries.append({name, parts + QLatin1Char('/') + name});
    }
    QString error;
    if (!ziparchive::writeFiles(path, entries, &error)) throw std::runtime_error("xlsx: " + error.toStdString());
}

QString csvField(const QString& v) {
    // Quotes only fields holding ';' or '"', doubling inner quotes: a;"b becomes "a;""b". Every
    // description holds a ';' and so is quoted.
    if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('"'))) return v;
    return QLatin1Char('"') + QString(v).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void writeCsv(const QString& path, const QList<Article>& articles) {
    QString text = QStringLiteral("Cikkszám;Statisztikai szám;Megnevezés;Nettó egységár;ÁFA;Mennyiségi egység\r\n");
    for (const Article& a : articles)
        text += QStringList{csvField(a.code), csvField(a.statCode), csvField(a.description), a.price, a.vat,
                            csvField(a.unit)}
                    .join(QLatin1Char(';')) +
                QStringLiteral("\r\n");
    // The file is UTF-8 with CRLF line ends.
    writeFile(path, text.toUtf8());
}

/// What the baseline sends: one INSERT of every CIKK column per article, values as the import
/// stores them (cleaned texts, the tiers of a new article, rounding 0).
std::vector<std::string> insertStatements(const QList<Article>& articles) {
    std::vector<std::string> out;
    out.reserve(articles.size());
    for (const Article& a : articles) {
        // MEGN, TERMJELZ and MEEGYS get the cleaned texts, and CIKKSZ the code uncleaned, all
        // escaped. AFA and EGYSAR1 get VAT and price as bare numbers. TOL1 is 1, IG1 999999, MSZ
        // empty, and every other column 0. One arg call fills all six places in one pass, so a '%'
        // inside a value is never substituted again.
        const QString sql =
            QStringLiteral("INSERT INTO CIKK (CIKKSZ, MEGN, TERMJELZ, MEEGYS, AFA, MSZ, EGYSAR1, EGYSAR2, EGYSAR3, EGYSAR4, "
                           "EGYSAR5, EGYSAR6, EGYSAR7, EGYSAR8, EGYSAR9, EGYSAR10, TOL1, TOL2, TOL3, TOL4, TOL5, TOL6, "
                           "TOL7, TOL8, TOL9, TOL10, IG1, IG2, IG3, IG4, IG5, IG6, IG7, IG8, IG9, IG10, CIKKJEL, "
                           "KEREKITES) VALUES ('%1', '%2', '%3', '%4', %5, '', %6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, "
                           "0, 0, 0, 0, 0, 0, 0, 0, 999999, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)")
                .arg(sqltext::escape(a.code), sqltext::escape(articleimport::cleanText(a.description)),
                     sqltext::escape(articleimport::cleanText(a.statCode)),
                     sqltext::escape(articleimport::cleanText(a.unit)), a.vat, a.price);
        out.push_back(sql.toStdString());
    }
    return out;
}

/// The stored articles in a few sums: both ways must leave the same table.
std::string digest(MYSQL* h) {
    // One text joining the row count, the sums of EGYSAR1 and AFA, the sum of CRC32s over the text
    // columns joined with '|', and the sum of TOL1, IG1, EGYSAR10 and KEREKITES.
    return bench::scalar(h, "SELECT CONCAT(COUNT(*), '/', SUM(EGYSAR1), '/', SUM(AFA), '/', SUM(CRC32(CONCAT_WS('|', "
                            "CIKKSZ, MEGN, TERMJELZ, MEEGYS, MSZ))), '/', SUM(TOL1 + IG1 + EGYSAR10 + KEREKITES)) "
                            "FROM CIKK");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::Settings settings;
    // Defaults are set before parse, so command-line values replace them; --smoke then forces 500
    // rows and one repetition whatever was given.
    settings.rows = 10000;
    settings.repetitions = 3;
    if (!settings.parse(argc, argv)) return 2;
    const int rows = settings.smoke ? 500 : settings.rows;
    const int reps = settings.smoke ? 1 : settings.repetitions;
    try {
        bench::BenchDatabase bdb;
        QTemporaryDir work;
        QDir().mkpath(work.filePath(QStringLiteral("create")));
        // The two schema scripts are copied into work/create and run from the work folder, the
        // create script before the index script.
        for (const char* f : {"create/create.sql", "create/indexel.sql"})
            if (!QFile::copy(QStringLiteral(BILVORA_SOURCE_DIR "/data/") + QLatin1String(f), work.filePath(QLatin1String(f))))
                throw std::runtime_error("cannot copy the schema scripts");
        companydb::runScript(bdb.db(), work.path(), companydb::kCreateScript);
        companydb::runScript(bdb.db(), work.path(), companydb::kIndexScript);

        QList<Article> articles;
        articles.reserve(rows);
        for (int i = 0; i < rows; ++i) articles << makeArticle(i);
        const QString xlsx = work.filePath(QStringLiteral("cikkek.xlsx"));
        const QString csv = work.filePath(QStringLiteral("cikkek.csv"));
        writeXlsx(xlsx, articles, work.path());
        writeCsv(csv, articles);
        const std::vector<std::string> inserts = insertStatements(articles);

        MYSQL* h = bdb.handle();
        // DELETE empties CIKK between runs, always outside the timed part.
        auto emptied = [&] { bench::exec(h, "DELETE FROM CIKK"); };
        // Stays empty until the first baseline fills it.
        std::string want;
        double bare = 1e9, fromXlsx = 1e9, fromCsv = 1e9;
        auto importOnce = [&](const QString& file, double& best, const char* what) {
            emptied();
            articleimport::Settings s;
            s.file = file;
            articleimport::Outcome o;
            // Only importFile is timed; emptying and the checks are not.
            best = std::min(best, seconds([&] { o = articleimport::importFile(bdb.db(), s); }));
            // The import must finish as Done and report exactly rows added articles.
            if (o.status != articleimport::Outcome::Status::Done || o.added != rows)
                throw std::runtime_error(std::string(what) + " import: " + o.message.toStdString());
            if (digest(h) != want) throw std::runtime_error(std::string(what) + " import stored other values: " + digest(h));
        };
        for (int r = 0; r < reps; ++r) {
            emptied();
            // One transaction around all the INSERTs, one statement per article.
            bare = std::min(bare, seconds([&] {
                                bench::exec(h, "START TRANSACTION");
                                for (const std::string& sql : inserts) bench::exec(h, sql);
                                bench::exec(h, "COMMIT");
                            }));
            // The first baseline fixes the wanted digest; later baselines must match it.
            if (want.empty()) want = digest(h);
            else if (digest(h) != want) throw std::runtime_error("the baseline stored other values");
            importOnce(xlsx, fromXlsx, "xlsx");
            importOnce(csv, fromCsv, "csv");
            // The times shown are the best so far, not this repetition's.
            std::fprintf(stderr, "rep %d: bare %.3fs, xlsx %.3fs, csv %.3fs\n", r + 1, bare, fromXlsx, fromCsv);
        }
        // Each ratio is the import's best time over the baseline's best; above 1 means slower than
        // the bare loop.
        std::printf("import: rows=%d xlsx_ratio=%.3f csv_ratio=%.3f\n", rows, fromXlsx / bare, fromCsv / bare);
        return 0;
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    // Reached only after an exception, so scripts still get a line to parse, with n/a ratios and
    // exit code 1.
    std::printf("import: rows=%d xlsx_ratio=n/a csv_ratio=n/a\n", rows);
    return 1;
}
