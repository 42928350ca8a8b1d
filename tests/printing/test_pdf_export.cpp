// "Bilvora --pdf NUMBER --out FILE.pdf" run as a program against a company database on the test
// server: the PDF read back with pdftotext and pdfinfo, and the refusals with their messages.
#include "CodePage.h"
#include "CompanyDatabases.h"
#include "ConnectionFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ProcessRun {
    int status = -1;
    QString out;
    QString err;
};

ProcessRun runProgram(const QString& program, const QStringList& args, const QString& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!home.isEmpty()) env.insert(QStringLiteral("BILVORA_HOME"), home);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProcessRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("<timeout>");
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

/// A program folder with the shipped layouts and a connection file naming a company database of
/// this test on the test server, its own secret key and workstation number files.
struct PdfExportTest : ::testing::Test {
    QTemporaryDir program;
    QTemporaryDir config;
    QTemporaryDir outDir;
    testsupport::TestDatabase tdb{QStringLiteral("pdf")};

    PdfExportTest() {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("BILVORA_MACHINE_CONFIG", config.filePath(QStringLiteral("gepszam.ini")).toUtf8());
        QDir().mkpath(program.filePath(QStringLiteral("create")));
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
        EXPECT_TRUE(connectionfile::write(program.path(), s));
        const QString company = program.filePath(tdb.name());
        QDir().mkpath(company);
        testsupport::writeFile(company + QStringLiteral("/BLV.INI"),
                               codepage::toCp1250(QStringLiteral("[INI]\r\nSZNEV1=Őrség Ültetvény Kft.\r\nSZNEV2=9941 Őriszentpéter, Fő út 1.\r\n")));
    }

    /// A final bank-transfer HUF invoice with `lines` lines of 2 x 5000 at 27%.
    void addInvoice(int number, int lines) {
        const double net = lines * 10000.0;
        tdb.exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD, PNEV1, IRSZ, VAROS, CIM, FIZMOD, JOVAIRAS, "
                                "SZLAKELT, SZLAHATI, SZLATELJ, SZNETTO, SZBRUTTO, SZN27, STORNO, SZKAT, PENZNEM, GEPSZAM, "
                                "STORNOKOD, KAPCSBIZ, FLAGS) values (1, %1, 'P1', 'Kovács és Fiai Bt.', '7621', 'Pécs', "
                                "'Széchenyi tér 5.', 0, 'F', '2026-02-20', '2026-03-05', '2026-02-20', %2, %3, %2, 'F', 0, "
                                "'HUF', 3, '0', 0, 'K')")
                     .arg(number)
                     .arg(net)
                     .arg(net * 1.27));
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
        return runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, {}).out;
    }
    static int pdfPages(const QString& pdf) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(runProgram(QStringLiteral("pdfinfo"), {pdf}, {}).out);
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
    for (const QString& expected :
         {QStringLiteral("Őrség Ültetvény Kft."), QStringLiteral("Kovács és Fiai Bt."), QStringLiteral("Széchenyi tér 5."),
          QStringLiteral("Őszibarack-ültetvény gondozása 1"), QStringLiteral("12.700,00"), QStringLiteral("10.000,00"),
          QStringLiteral("2.700,00"), QStringLiteral("Tizenkettőezer-hétszáz"), QStringLiteral("ELSÖ, EREDETI PÉLDÁNY"),
          QStringLiteral("0001001")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // Nothing counted, nothing recorded: the next print is still the original.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from SZLAPLD")), QStringLiteral("0"));
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from ETIKET")), QStringLiteral("0"));
    EXPECT_EQ(QDir(outDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("szamla 1001.pdf")});

    // Once printed twice, the archive copy is the third: a numbered duplicate with PRNPLD 2.
    tdb.exec(QStringLiteral("insert into SZLAPLD (SZMSZAM, PLD) values ('0000001001', 2)"));
    ASSERT_EQ(exportPdf(QStringLiteral("1001"), pdf).status, 0);
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("1. Másolat")));
}

TEST_F(PdfExportTest, AHundredLinesGiveThreePages) {
    addInvoice(1002, 100);
    const QString pdf = outDir.filePath(QStringLiteral("hosszu.pdf"));
    const ProcessRun r = exportPdf(QStringLiteral("1002"), pdf);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(pdfPages(pdf), 3);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Őszibarack-ültetvény gondozása 100")));
    EXPECT_TRUE(text.contains(QStringLiteral("1.270.000,00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Egymillió-kettőszázhetvenezer"))) << text.toStdString();
}

TEST_F(PdfExportTest, RefusalsLeaveTheOldFileAlone) {
    addInvoice(1001, 1);
    const QString pdf = outDir.filePath(QStringLiteral("regi.pdf"));
    testsupport::writeFile(pdf, "old archive");
    struct Case {
        const char* what;
        QString number;
        QString out;
        QString message;
        int status;
    };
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
    EXPECT_EQ(testsupport::readFile(pdf), QByteArray("old archive"));

    // Without a layout file the export refuses rather than writing empty pages.
    ASSERT_TRUE(QFile::remove(program.filePath(QStringLiteral("SZLA.FRM"))));
    const ProcessRun r = exportPdf(QStringLiteral("1001"), pdf);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("A számla nyomtatási formátuma nem található"))) << r.err.toStdString();
    EXPECT_EQ(testsupport::readFile(pdf), QByteArray("old archive"));
    EXPECT_EQ(QDir(outDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("regi.pdf")});
}

TEST_F(PdfExportTest, AMissingCompanyDatabaseIsNotCreated) {
    // The archive export reads only: a company database that does not exist is reported, not made.
    const QString missing = tdb.name() + QStringLiteral("x");
    ConnectionSettings s = connectionfile::read(program.path());
    s.abnev = missing;
    ASSERT_TRUE(connectionfile::write(program.path(), s));
    const ProcessRun r = exportPdf(QStringLiteral("1001"), outDir.filePath(QStringLiteral("x.pdf")));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("cégadatbázis nem érhető el"))) << r.err.toStdString();
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from information_schema.schemata where schema_name = '%1'").arg(missing)),
              QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(outDir.filePath(QStringLiteral("x.pdf"))));
}

} // namespace
