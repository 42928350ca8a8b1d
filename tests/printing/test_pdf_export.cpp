// "Bilvora --pdf NUMBER --out FILE.pdf" run as a program against a company database on the test
// server: the PDF read back with pdftotext and pdfinfo, and the refusals with their messages.
#include "CodePage.h"
#include "CompanyDatabases.h"
#include "ConnectionFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ProcessRun = testsupport::ProgramRun;
using testsupport::runProgram;

/// A program folder with the shipped layouts and a connection file naming a company database of
/// this test on the test server, its own secret key and workstation number files.
struct PdfExportTest : ::testing::Test {
    // Runs the built program's --pdf export as a separate process against a per-test company
    // database and checks the PDF it writes, the exit status and error text of its refusals, and
    // what it leaves in the database and the output folder. The fixture fills a temporary program
    // folder with the create scripts, layouts and MAGYAR.INI, builds the schema and default rows,
    // and writes a connection file and the issuer's BLV.INI. Each test then inserts invoices with
    // addInvoice or its own SQL before calling exportPdf. The PDF is read back through the
    // external pdftotext and pdfinfo tools, so both must be runnable.
    QTemporaryDir program;
    QTemporaryDir config;
    QTemporaryDir outDir;
    testsupport::TestDatabase tdb{QStringLiteral("pdf")};

    PdfExportTest() {
        // Both variables are pointed at the temporary config folder and set before any export is
        // started.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("BILVORA_MACHINE_CONFIG", config.filePath(QStringLiteral("gepszam.ini")).toUtf8());
        QDir().mkpath(program.filePath(QStringLiteral("create")));
        // Copied from the source tree's data folder; the scripts run next are given the program
        // folder, so they must be in place first.
        for (const char* f : {"create/create.sql", "create/indexel.sql", "SZLA.FRM", "BORI.FRM", "MAGYAR.INI"})
            QFile::copy(QStringLiteral(BILVORA_SOURCE_DIR "/data/") + QLatin1String(f), program.filePath(QLatin1String(f)));
        companydb::runScript(tdb.db(), program.path(), companydb::kCreateScript);
        companydb::runScript(tdb.db(), program.path(), companydb::kIndexScript);
        companydb::insertDefaultRows(tdb.db());
        const testsupport::ServerSettings srv = testsupport::server();
        ConnectionSettings s;
        s.beginAbnev = QStringLiteral("pdf");
        s.abnev = tdb.name();
        s.host = srv.host;
        s.port = srv.port;
        s.user = srv.user;
        s.password = srv.password;
        // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a constructor; a
        // failure still fails the test.
        EXPECT_TRUE(connectionfile::write(program.path(), s));
        // The company folder is named after the database and holds the issuer data the invoice
        // prints; BLV.INI is written in code page 1250 with CRLF line ends.
        const QString company = program.filePath(tdb.name());
        QDir().mkpath(company);
        testsupport::writeFile(company + QStringLiteral("/BLV.INI"),
                               codepage::toCp1250(QStringLiteral("[INI]\r\nSZNEV1=Őrség Ültetvény Kft.\r\nSZNEV2=9941 Őriszentpéter, Fő út 1.\r\n")));
    }

    /// A final bank-transfer HUF invoice with `lines` lines of 2 x 5000 at 27%.
    void addInvoice(int number, int lines) {
        // Each line is 2 x 5000 = 10000 net, so one line gives 10000 net and 12700 gross, and 100
        // lines give 1000000 net and 1270000 gross; SZN27 takes the whole net as the 27% base.
        const double net = lines * 10000.0;
        tdb.exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD, PNEV1, IRSZ, VAROS, CIM, FIZMOD, JOVAIRAS, "
                                "SZLAKELT, SZLAHATI, SZLATELJ, SZNETTO, SZBRUTTO, SZN27, STORNO, SZKAT, PENZNEM, GEPSZAM, "
                                "STORNOKOD, KAPCSBIZ, FLAGS) values (1, %1, 'P1', 'Kovács és Fiai Bt.', '7621', 'Pécs', "
                                "'Széchenyi tér 5.', 0, 'F', '2026-02-20', '2026-03-05', '2026-02-20', %2, %3, %2, 'F', 0, "
                                "'HUF', 3, '0', 0, 'K')")
                     .arg(number)
                     .arg(net)
                     .arg(net * 1.27));
        // Line numbers run from 1 and each description ends in its number, so the last line of a
        // long invoice can be found in the text.
        for (int t = 1; t <= lines; ++t)
            tdb.exec(QStringLiteral("insert into SZLATET (SZLAJEL, SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, AFA, MEGN, MEEGYS) "
                                    "values (1, %1, %2, 'C%2', 5000, 2, 27, 'Őszibarack-ültetvény gondozása %2', 'óra')")
                         .arg(number)
                         .arg(t));
    }

    ProcessRun exportPdf(const QString& number, const QString& out) {
        return runProgram(QStringLiteral(BILVORA_EXE), {QStringLiteral("--pdf"), number, QStringLiteral("--out"), out},
                          program.path());
    }

    static QString pdfText(const QString& pdf) {
        // -layout keeps the columns in place, and the - target sends the text to standard output,
        // read from the run's out.
        return runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, {}).out;
    }
    /// With BILVORA_LOOK_DIR set, a copy of the PDF is left there to be looked at.
    static void keepForLooking(const QString& pdf) {
        const QByteArray look = qgetenv("BILVORA_LOOK_DIR");
        if (!look.isEmpty()) QFile::copy(pdf, QDir(QString::fromLocal8Bit(look)).filePath(QFileInfo(pdf).fileName()));
    }
    static int pdfPages(const QString& pdf) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(runProgram(QStringLiteral("pdfinfo"), {pdf}, {}).out);
        // -1 when no Pages line is found, for example when pdfinfo failed, so the page expectation
        // fails instead of reading a wrong count.
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
};

TEST_F(PdfExportTest, WritesTheInvoiceAsItsNextCopyWouldPrint) {
    addInvoice(1001, 1);
    const QString pdf = outDir.filePath(QStringLiteral("szamla 1001.pdf"));
    const ProcessRun r = exportPdf(QStringLiteral("1001"), pdf);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(pdfPages(pdf), 1);
    const QString text = pdfText(pdf);
    // 10.000,00 net, 2.700,00 VAT and 12.700,00 gross follow from one 2 x 5000 line at 27%;
    // 0001001 is the invoice number padded to seven digits.
    for (const QString& expected :
         {QStringLiteral("Őrség Ültetvény Kft."), QStringLiteral("Kovács és Fiai Bt."), QStringLiteral("Széchenyi tér 5."),
          QStringLiteral("Őszibarack-ültetvény gondozása 1"), QStringLiteral("12.700,00"), QStringLiteral("10.000,00"),
          QStringLiteral("2.700,00"), QStringLiteral("Tizenkettőezer-hétszáz"), QStringLiteral("ELSÖ, EREDETI PÉLDÁNY"),
          QStringLiteral("0001001")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // Nothing counted, nothing recorded: the next print is still the original.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from SZLAPLD")), QStringLiteral("0"));
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from ETIKET")), QStringLiteral("0"));
    // Hidden files are listed too, so a leftover temporary file of the export would show up here.
    EXPECT_EQ(QDir(outDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("szamla 1001.pdf")});

    // Once printed twice, the archive copy is the third: a numbered duplicate with PRNPLD 2.
    tdb.exec(QStringLiteral("insert into SZLAPLD (SZMSZAM, PLD) values ('0000001001', 2)"));
    // The same target again: the file is replaced by an export carrying the copy text.
    ASSERT_EQ(exportPdf(QStringLiteral("1001"), pdf).status, 0);
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("1. Másolat")));
}

TEST_F(PdfExportTest, AHundredLinesGiveThreePages) {
    addInvoice(1002, 100);
    const QString pdf = outDir.filePath(QStringLiteral("hosszu.pdf"));
    const ProcessRun r = exportPdf(QStringLiteral("1002"), pdf);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(pdfPages(pdf), 3);
    keepForLooking(pdf);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Őszibarack-ültetvény gondozása 100")));
    // 100 lines of 10000 net at 27% give 1.270.000,00 gross.
    EXPECT_TRUE(text.contains(QStringLiteral("1.270.000,00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Egymillió-kettőszázhetvenezer"))) << text.toStdString();
}

// A forint, a euro and a storno invoice through the shipped layout: the texts a bookkeeper checks
// come out of the PDF whole (nothing cut at the page edge, no amount run into the next column).
TEST_F(PdfExportTest, TheShippedLayoutPrintsEveryKindOfInvoice) {
    const QString issuer = QStringLiteral(
        "[INI]\r\nSZNEV1=Őrség Ültetvény- és Gyümölcsfeldolgozó Kft.\r\nSZNEV2=9941 Őriszentpéter, Űrhajós utca 12.\r\n"
        "SZNEV3=Telefon: +36 94 428 123, e-mail: iroda@orseg.hu\r\nBANK=OTP Bank 11747006-20123456-00000000\r\n"
        "ADOSZ=12345678-2-18\r\n");
    // Overwrites the fixture's shorter BLV.INI with longer issuer texts for this test only.
    testsupport::writeFile(program.filePath(tdb.name()) + QStringLiteral("/BLV.INI"), codepage::toCp1250(issuer));
    struct Line {
        double price, quantity;
        int vat;
    };
    struct Case {
        const char* what;
        int number;
        const char* currency;
        double rate;
        bool storno;
        std::vector<Line> lines;
        QStringList expected;
    };
    // forint: 45990 x 3 = 137970 at 27% gives 175221.90, 1250 x 12 = 15000 at 5% gives 15750, and
    // 98000 under key -1 adds no VAT, so net is 250970 and gross 288971.90. euro: 1200 x 2 = 2400
    // EUR with 648 VAT and 3048 gross; the VAT in forints is 648 x 390.12 = 252797.76, expected as
    // 252.798,00.
    const Case cases[] = {
        {"forint", 2001, "HUF", 0, false, {{45990, 3, 27}, {1250, 12, 5}, {98000, 1, -1}},
         {QStringLiteral("137.970,00"), QStringLiteral("3,00"), QStringLiteral("175.221,90"), QStringLiteral("15.000,00"),
          QStringLiteral("15.750,00"), QStringLiteral("Tárgyi mentes"), QStringLiteral("250.970,00"),
          QStringLiteral("Kettőszáznyolcvannyolcezer-kilencszázhetvenkettő"), QStringLiteral("Fizetendő:")}},
        {"euro", 2002, "EUR", 390.12, false, {{1200, 2, 27}},
         {QStringLiteral("2.400,00"), QStringLiteral("648,00"), QStringLiteral("3.048,00"), QStringLiteral("252.798,00"),
          QStringLiteral("(1 EUR = 390.12 HUF)"), QStringLiteral("252.798,00 HUF (1 EUR = 390.12 HUF)"),
          QStringLiteral("Háromezer-negyvennyolc")}},
        {"storno", 2003, "HUF", 0, true, {{45990, -3, 27}},
         {QStringLiteral("-137.970,00"), QStringLiteral("-37.251,90"), QStringLiteral("-175.221,90"), QStringLiteral("STORNO")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double net = 0, gross = 0;
        // Net per VAT key, filling the 27%, 5% and key -1 base columns of the header; a key that
        // no line uses gives 0 from value().
        QMap<int, double> perKey;
        for (const Line& l : c.lines) {
            const double n = l.price * l.quantity;
            net += n;
            // A negative key stands for a line without VAT, whose gross is its net. In the storno
            // case the quantity -3 makes net, VAT and gross negative alike: -137970, -37251.90 and
            // -175221.90.
            gross += l.vat < 0 ? n : n * (100 + l.vat) / 100.0;
            perKey[l.vat] += n;
        }
        // Each arg call fills the lowest-numbered placeholder still left, so the eleven calls
        // below must stay in the order %1 to %11; Qt reads %10 and %11 as two-digit placeholders.
        tdb.exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD, PNEV1, PNEV2, IRSZ, VAROS, CIM, ADOSZ, FIZMOD, "
                                "JOVAIRAS, SZLAKELT, SZLAHATI, SZLATELJ, SZNETTO, SZBRUTTO, SZN27, SZN5, SZTM, STORNO, SZKAT, "
                                "PENZNEM, ARFOLYAM, GEPSZAM, STORNOKOD, KAPCSBIZ, FLAGS) values (1, %1, 'P00123', "
                                "'Hűtőgép- és Űrtechnikai Gyártó Zrt. Győr', 'Beszerzési osztály', '9700', "
                                "'Szombathely', 'Fő utca 112. II. emelet 4.', '87654321-2-18', 0, '%2', '2026-02-20', "
                                "'2026-03-05', '2026-02-20', %3, %4, %5, %6, %7, '%8', 0, '%9', %10, 3, '%11', 0, 'K')")
                     .arg(c.number)
                     .arg(c.storno ? "T" : "F")
                     .arg(net)
                     .arg(gross)
                     .arg(perKey.value(27))
                     .arg(perKey.value(5))
                     .arg(perKey.value(-1))
                     .arg(c.storno ? "T" : "F")
                     .arg(QLatin1String(c.currency))
                     .arg(c.rate)
                     .arg(c.storno ? "3" : "0"));
        int t = 0;
        for (const Line& l : c.lines) {
            ++t;
            // Article codes follow the line number t, which starts at 1, so the codes read ŐSZ-1,
            // ŐSZ-2 and so on.
            tdb.exec(QStringLiteral("insert into SZLATET (SZLAJEL, SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, AFA, MEGN, MEEGYS, "
                                    "TERMJELZ) values (1, %1, %2, 'ŐSZ-%2', %3, %4, %5, "
                                    "'Őszibarack-ültetvény gondozása, metszés permetezés', 'óra', '0113 10')")
                         .arg(c.number)
                         .arg(t)
                         .arg(l.price)
                         .arg(l.quantity)
                         .arg(l.vat));
        }
        // Each case writes its own file, named after the case, so the kept copies do not overwrite
        // each other.
        const QString pdf = outDir.filePath(QStringLiteral("%1.pdf").arg(c.what));
        const ProcessRun r = exportPdf(QString::number(c.number), pdf);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(pdfPages(pdf), 1);
        const QString text = pdfText(pdf);
        QStringList wanted = c.expected;
        // Texts every case shares: buyer and issuer names from the SQL and BLV.INI, the line
        // description and a column title.
        wanted << QStringLiteral("Hűtőgép- és Űrtechnikai Gyártó Zrt. Győr") << QStringLiteral("Fő utca 112. II. emelet 4.")
               << QStringLiteral("Őrség Ültetvény- és Gyümölcsfeldolgozó Kft.") << QStringLiteral("9941 Őriszentpéter, Űrhajós utca 12.")
               << QStringLiteral("Őszibarack-ültetvény gondozása, metszés permetezés") << QStringLiteral("Bruttó érték");
        for (const QString& expected : wanted)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        // No amount glued to the next column: every amount is followed by a blank or the line end.
        const QRegularExpression glued(QStringLiteral("\\d,\\d\\d[^\\s\\d)H]"));
        EXPECT_FALSE(text.contains(glued)) << text.toStdString();
        keepForLooking(pdf);
    }
}

TEST_F(PdfExportTest, RefusalsLeaveTheOldFileAlone) {
    addInvoice(1001, 1);
    const QString pdf = outDir.filePath(QStringLiteral("regi.pdf"));
    // A file already at the target, whose contents must survive each refusal below.
    testsupport::writeFile(pdf, "old archive");
    struct Case {
        const char* what;
        QString number;
        QString out;
        QString message;
        int status;
    };
    // Invoice 4242 is never inserted and the nincs folder is never created; status 2 goes only
    // with the non-numeric number and its usage text, 1 with the others.
    const Case cases[] = {
        {"missing invoice", QStringLiteral("4242"), pdf, QStringLiteral("Nem létezik a(z) 4242 számú számla."), 1},
        {"missing folder", QStringLiteral("1001"), outDir.filePath(QStringLiteral("nincs/x.pdf")),
         QStringLiteral("A PDF állomány mentési könyvtára nem elérhető"), 1},
        {"a folder as the file", QStringLiteral("1001"), outDir.path(), QStringLiteral("könyvtárat jelöl"), 1},
        {"no number", QStringLiteral("abc"), pdf, QStringLiteral("Használat: Bilvora --pdf"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessRun r = exportPdf(c.number, c.out);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    // Checked once after all four cases: none of them may have replaced or truncated the file.
    EXPECT_EQ(testsupport::readFile(pdf), QByteArray("old archive"));

    // Without a layout file the export refuses rather than writing empty pages.
    ASSERT_TRUE(QFile::remove(program.filePath(QStringLiteral("SZLA.FRM"))));
    const ProcessRun r = exportPdf(QStringLiteral("1001"), pdf);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("A számla nyomtatási formátuma nem található"))) << r.err.toStdString();
    EXPECT_EQ(testsupport::readFile(pdf), QByteArray("old archive"));
    // Only the old file remains: no partial or temporary PDF is left beside it.
    EXPECT_EQ(QDir(outDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("regi.pdf")});
}

TEST_F(PdfExportTest, AMissingCompanyDatabaseIsNotCreated) {
    // The archive export reads only: a company database that does not exist is reported, not made.
    const QString missing = tdb.name() + QStringLiteral("x");
    // Reads back the connection file the fixture wrote and changes only the database name, to one
    // this test never creates.
    ConnectionSettings s = connectionfile::read(program.path());
    s.abnev = missing;
    ASSERT_TRUE(connectionfile::write(program.path(), s));
    const ProcessRun r = exportPdf(QStringLiteral("1001"), outDir.filePath(QStringLiteral("x.pdf")));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("cégadatbázis nem érhető el"))) << r.err.toStdString();
    // The server's schema list shows whether the export created the missing database.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from information_schema.schemata where schema_name = '%1'").arg(missing)),
              QStringLiteral("0"));
    // Invoice 1001 is never inserted in this test, and no output file may appear.
    EXPECT_FALSE(QFile::exists(outDir.filePath(QStringLiteral("x.pdf"))));
}

} // namespace
