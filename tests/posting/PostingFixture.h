/*
 * Gives each test a freshly built company database and helpers that put rows into it. The
 * constructor pins the clock, copies the create and index scripts from the source tree into the
 * temporary home, runs them in that order and inserts the default rows. The add helpers insert
 * rows by formatting values directly into SQL text. write builds a PostingFileWriter over an
 * in-memory buffer, reads each requested invoice back through header, and writes the head, those
 * invoices and the tail in that order.
 */
#pragma once
// A company database made by the schema scripts, with helpers that add invoices, items, rules and
// VAT accounts by plain SQL, and that write invoices into a posting file in memory.
#include "Clock.h"
#include "CompanyDatabases.h"
#include "Dataset.h"
#include "PostingFile.h"
#include "TUniSQLQuery.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace posttest {

struct PostingTest : ::testing::Test {
    // Scratch folder for the copied scripts and, in derived fixtures, the export's output;
    // QTemporaryDir deletes it when the fixture is destroyed.
    QTemporaryDir home;
    testsupport::TestDatabase tdb{QStringLiteral("post")};

    PostingTest() {
        clock_::setFixed(QDateTime(QDate(2024, 3, 2), QTime(10, 0)));
        QDir().mkpath(home.filePath(QStringLiteral("create")));
        // runScript is handed home.path(), so both scripts are first copied under home/create; the
        // create script runs before the index script.
        for (const char* f : {"create.sql", "indexel.sql"})
            QFile::copy(QStringLiteral(BILVORA_SOURCE_DIR "/data/create/") + QLatin1String(f),
                        home.filePath(QStringLiteral("create/")) + QLatin1String(f));
        companydb::runScript(tdb.db(), home.path(), companydb::kCreateScript);
        companydb::runScript(tdb.db(), home.path(), companydb::kIndexScript);
        companydb::insertDefaultRows(tdb.db());
    }
    // Hands setFixed an empty QDateTime once the test is over, replacing the moment pinned in the
    // constructor.
    ~PostingTest() override { clock_::setFixed({}); }

    TUniSQLDatabase& db() { return tdb.db(); }
    void exec(const QString& sql) { tdb.exec(sql); }

    /// An invoice header; `extra` is "COLUMN = value, ..." set after the insert.
    void addInvoice(int number, int method, const QString& currency, double net, double gross,
                    const QString& extra = {}) {
        // The insert fixes every other column: SZLAJEL 1, STORNO and JOVAIRAS 'F', STORNOKOD '0',
        // KAPCSBIZ 0 and empty FLAGS. Tests change these through extra.
        exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD, PNEV1, PNEV2, IRSZ, VAROS, CIM, ADOSZ, "
                            "BANK, FIZMOD, JOVAIRAS, SZLAKELT, SZLAHATI, SZLATELJ, SZNETTO, SZBRUTTO, STORNO, KOZL1, "
                            "KOZL2, KOZL3, MEGJ1, SZKAT, PENZNEM, GEPSZAM, EUADOSZ, PNZBSZ, PNZBSZPER, STORNOKOD, "
                            "KAPCSBIZ, FLAGS) values (1, %1, '123', 'Árvíztűrő \"Tükör\" Kft.', '', '1011', "
                            "'Győr', 'Fő utca 1.', '12345678-2-11', 'OTP', %2, 'F', '2024-02-10', '2024-02-18', "
                            "'2024-02-09', %3, %4, 'F', 'Köszönjük', '', '', '', 0, '%5', 1, '', '', '', '0', 0, '')")
                 .arg(number)
                 .arg(method)
                 .arg(net)
                 .arg(gross)
                 .arg(currency));
        // Runs as a separate update keyed on SZLASZAM, so extra can override any inserted column,
        // SZLAJEL and FLAGS included.
        if (!extra.isEmpty()) exec(QStringLiteral("update SZLAFEJ set %1 where SZLASZAM = %2").arg(extra).arg(number));
    }
    void addItem(int number, int line, const QString& article, double price, double quantity, int key,
                 const QString& text = QStringLiteral("Tétel")) {
        // Price and quantity are written with 17 significant digits, so values such as 10.125 or
        // 0.01 reach the server as given.
        exec(QStringLiteral("insert into SZLATET (SZLAJEL, SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, AFA, MEGN, MSZ) "
                            "values (1, %1, %2, '%3', %4, %5, %6, '%7', '')")
                 .arg(number)
                 .arg(line)
                 .arg(article)
                 .arg(price, 0, 'g', 17)
                 .arg(quantity, 0, 'g', 17)
                 .arg(key)
                 .arg(text));
    }
    void addRule(const QString& article, const QString& kpMode = QStringLiteral("Szla.sorszám")) {
        // kpMode fills the second column. The row pairs 3811/9111 with KP and 311/911 with VE,
        // which EdgeCases shows as the cash accounts and the ordinary accounts.
        exec(QStringLiteral("insert into KONTSZAB values ('%1', '%2', '3811', '9111', 'KP', 'Szla.sorszám', '311', "
                            "'911', 'VE', '', '', '')")
                 .arg(article, kpMode));
    }

    /// The posting file of the invoices, in SZLASZAM order, as bytes.
    QByteArray write(const QList<int>& numbers, posting::WriterOptions options = defaults()) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        posting::PostingFileWriter w(db(), buffer, options);
        w.writeHead();
        // Invoices are written in the order of numbers, and each one is read back from the
        // database through header first.
        for (int n : numbers) w.writeInvoice(header(n));
        w.writeTail();
        return buffer.data();
    }
    posting::InvoiceHeader header(int number) {
        TUniSQLQuery q;
        q.setDatabase(&db());
        // The left outer join keeps an invoice whose PKOD has no PARTNER row.
        q.setSQL(QStringLiteral("select ") + posting::kHeaderColumns +
                 QStringLiteral(" from SZLAFEJ F left outer join PARTNER P on F.PKOD = P.PKOD where F.SZLASZAM = %1")
                     .arg(number));
        q.open();
        // This check does not stop the test: on a missing number the test is marked failed, but
        // headerFromDataset still runs on the empty result.
        EXPECT_FALSE(q.isEmpty()) << number;
        return posting::headerFromDataset(q);
    }
    static posting::WriterOptions defaults() {
        posting::WriterOptions o;
        o.year = QStringLiteral("2024");
        o.charCode = posting::CharCode::Iso8859;
        return o;
    }
};

} // namespace posttest
