// "Bilvora --nav-xml NUMBER --out FILE" run as a program against a company database on the test
// server: the document validated against the schema, the refusals with their messages and exit
// statuses, and a refused run leaving the file that was there.
#include "NavFixture.h"

#include "CodePage.h"
#include "ConnectionFile.h"

#include <QFileInfo>

namespace {

// Runs the built program as a separate process. It uses a connection file and a company folder
// under the fixture's home folder, both pointing at this test's database.
struct NavXmlCommandTest : navtest::NavTest {
    QTemporaryDir config;
    QTemporaryDir outDir;

    NavXmlCommandTest() {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // The per-machine settings file also lives in the throw-away folder, so the run reads
        // nothing from the real machine.
        qputenv("BILVORA_MACHINE_CONFIG", config.filePath(QStringLiteral("gepszam.ini")).toUtf8());
        const testsupport::ServerSettings srv = testsupport::server();
        ConnectionSettings s;
        s.beginAbnev = QStringLiteral("nav");
        s.abnev = tdb.name();
        s.host = srv.host;
        s.port = srv.port;
        s.user = srv.user;
        s.password = srv.password;
        // The connection file points the program at the test database with the test server's
        // credentials.
        EXPECT_TRUE(connectionfile::write(home.path(), s));
        const QString companyFolder = home.filePath(tdb.name());
        QDir().mkpath(companyFolder);
        // Written in code page 1250 with CRLF line ends. The accented supplier name and city must
        // come out intact in the XML. From the [INI] values, the tax number gives taxpayerId
        // "11223344", and the bank line gives the account "50400113-11111111" without the bank
        // name.
        testsupport::writeFile(companyFolder + QStringLiteral("/BLV.INI"),
                               codepage::toCp1250(QStringLiteral(
                                   "[INI]\r\nSZNEV1=Őrség Ültetvény Kft.\r\nADOSZ=11223344-2-18\r\n"
                                   "BANK=Takarékbank 50400113-11111111\r\n"
                                   "[NAV]\r\nIRSZ=9941\r\nTELEPULES=Őriszentpéter\r\nCIM=Fő út 1.\r\n")));
    }

    testsupport::ProgramRun run(const QStringList& args) {
        // Every run uses the fixture's home folder, where the connection file and company folder
        // were written.
        return testsupport::runProgram(QStringLiteral(BILVORA_EXE), args, home.path());
    }
};

} // namespace

TEST_F(NavXmlCommandTest, WritesTheDocumentOfAnInvoice) {
    // One line of 4 × 6000 at 27%: 24000 net + 6480 VAT = 30480.00 gross, as checked in the
    // summary below.
    addInvoice(1001, QStringLiteral("HUF"), {{QStringLiteral("Metszés"), 4, QStringLiteral("óra"), 6000, 27}});
    // A file name with a space and an accented letter, so the output path is handled as given.
    const QString out = outDir.filePath(QStringLiteral("számla 1001.xml"));
    const testsupport::ProgramRun r = run({QStringLiteral("--nav-xml"), QStringLiteral("1001"), QStringLiteral("--out"), out});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray xml = testsupport::readFile(out);
    // An empty error text means the document passed the schema.
    ASSERT_EQ(navtest::schemaErrors(xml), QString());
    const navtest::Document d(xml);
    // Invoice 1001 appears zero-padded to seven digits.
    EXPECT_EQ(d.one(QStringLiteral("InvoiceData/invoiceNumber")), QStringLiteral("0001001"));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceHead/supplierInfo/supplierName")), QStringLiteral("Őrség Ültetvény Kft."));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceHead/supplierInfo/supplierTaxNumber/taxpayerId")), QStringLiteral("11223344"));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceHead/supplierInfo/supplierAddress/simpleAddress/city")),
              QStringLiteral("Őriszentpéter"));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceHead/supplierInfo/supplierBankAccountNumber")),
              QStringLiteral("50400113-11111111"));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceHead/invoiceDetail/invoiceAppearance")), QStringLiteral("PAPER"));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceSummary/summaryGrossData/invoiceGrossAmount")), QStringLiteral("30480.00"));
    // Hidden files are listed too, so a leftover temporary file next to the output would fail this
    // check.
    EXPECT_EQ(QDir(outDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("számla 1001.xml")});

    // Without `--elektronikus` the appearance is PAPER. With it, the same invoice is written as
    // ELECTRONIC.
    ASSERT_EQ(run({QStringLiteral("--nav-xml"), QStringLiteral("1001"), QStringLiteral("--elektronikus"),
                   QStringLiteral("--out"), out})
                  .status,
              0);
    EXPECT_EQ(navtest::Document(testsupport::readFile(out)).one(QStringLiteral("@invoiceHead/invoiceDetail/invoiceAppearance")),
              QStringLiteral("ELECTRONIC"));
}

TEST_F(NavXmlCommandTest, RefusalsLeaveTheFileThatWasThere) {
    addInvoice(1002, QStringLiteral("HUF"), {{QStringLiteral("Metszés"), 1, QStringLiteral("óra"), 6000, 27}},
               QStringLiteral("SZLAJEL = 0"));
    const QString out = outDir.filePath(QStringLiteral("meglevo.xml"));
    testsupport::writeFile(out, "régi tartalom");
    struct Case {
        const char* what;
        QStringList args;
        int status;
        const char* message;
    };
    // Exit status 1 for refusals about the data or the output folder, and 2 for a wrong command
    // line. Each case must also leave the existing file's content and the folder's file list
    // untouched.
    const QList<Case> cases = {
        {"draft", {QStringLiteral("--nav-xml"), QStringLiteral("1002"), QStringLiteral("--out"), out}, 1, "nincs véglegesítve"},
        {"no such invoice", {QStringLiteral("--nav-xml"), QStringLiteral("77"), QStringLiteral("--out"), out}, 1, "Nincs 77"},
        {"folder missing", {QStringLiteral("--nav-xml"), QStringLiteral("1002"), QStringLiteral("--out"),
                            outDir.filePath(QStringLiteral("nincs/x.xml"))}, 1, "könyvtára nem elérhető"},
        {"no output file", {QStringLiteral("--nav-xml"), QStringLiteral("1002")}, 2, "Hiányzik az XML állomány neve"},
        {"not a number", {QStringLiteral("--nav-xml"), QStringLiteral("abc"), QStringLiteral("--out"), out}, 2,
         "Érvénytelen számlaszám"},
        {"unknown option", {QStringLiteral("--nav-xml"), QStringLiteral("1002"), QStringLiteral("--out"), out,
                            QStringLiteral("--gyorsan")}, 2, "Ismeretlen"},
    };
    for (const Case& c : cases) {
        // Labels any failure in the loop with the case name.
        SCOPED_TRACE(c.what);
        const testsupport::ProgramRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_EQ(testsupport::readFile(out), QByteArray("régi tartalom"));
        EXPECT_EQ(QDir(outDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("meglevo.xml")});
    }
}
