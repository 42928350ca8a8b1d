// The automatic cash-desk export against cash-desk databases made on the test server: the command
// file's lines, the run of the program, the receipt number read back, and the cases that stop it.
#include "CashDeskFixture.h"

#include "CashDeskExport.h"
#include "CodePage.h"
#include "IniFile.h"
#include "SqlSteps.h"

using namespace cashdeskexport;

namespace {

// Each item's gross is unit price × quantity × (1 + rate/100): Alma gives 100 × 10 × 1.27 = 1270
// and Könyv gives 200 × 1 × 1.05 = 210. The line total 3270.5 is the invoice gross, not the sum of
// the items shown on that line.
TEST(CashDeskCommandLines, ItemsGoThreeToALine) {
    Invoice inv;
    inv.number = 1234;
    inv.supplyDate = QDate(2026, 3, 2);
    inv.name1 = QStringLiteral("Kovács \"Kis\"");
    inv.name2 = QStringLiteral(" Kft.");
    inv.gross = 3270.5;
    // A zero-price item still uses up one of the three slots on a line. That is why Mentes, the
    // fourth item, starts a second line rather than filling the third slot of the first.
    inv.items = {{QStringLiteral("Alma"), 100, 27, 10},    // 1270
                 {QStringLiteral("Könyv"), 200, 5, 1},     // 210
                 {QStringLiteral("Ingyen"), 0, 27, 1},     // takes its slot, left empty
                 {QStringLiteral("Mentes"), 1790.5, -1, 1}}; // negative key: net passed as gross
    // The database name given here becomes the first quoted field of every line's head.
    const QStringList lines = commandLines(inv, QStringLiteral("penztar_a"));
    // The head joins name1 and name2 without a separator and doubles the inner double quotes. It
    // writes the supply date as yyyy.MM.dd, and the invoice number field stays empty.
    const QString head = QStringLiteral("SZLA \"penztar_a\",\"\",\"2026.03.02\",\"Kovács \"\"Kis\"\" Kft.\",,");
    // An empty slot is written as "","",0, with its invoice number left empty as well. The second
    // line pads Mentes with two such slots, and both lines end with the same gross.
    EXPECT_EQ(lines, (QStringList{head + "\"1234\",\"Alma\",1270,\"1234\",\"Könyv\",210,\"\",\"\",0,3270.5",
                                  head + "\"1234\",\"Mentes\",1790.5,\"\",\"\",0,\"\",\"\",0,3270.5"}));
    // In a double, 0.1 + 0.2 is not exactly 0.3, so this checks that numberText prints the short
    // decimal rather than the binary error.
    EXPECT_EQ(numberText(0.1 + 0.2), QStringLiteral("0.3"));
    // The match ignores surrounding spaces and letter case, accented capitals included, but it
    // still needs the whole configured entry.
    EXPECT_TRUE(methodSelected(QStringLiteral(" kézpénz/cash "), {QStringLiteral("Átutalás"), QStringLiteral("Kézpénz/Cash")}));
    // A prefix of an entry is no match: "Kézpénz" alone does not select "Kézpénz/Cash".
    EXPECT_FALSE(methodSelected(QStringLiteral("Kézpénz"), {QStringLiteral("Kézpénz/Cash")}));
}

/// Stands in for the cash-desk program: reads its command file and records a receipt in the
/// database named on the first line, as the program does.
class CashDeskProgram : public testsupport::RecordingLauncher {
public:
    // This is the connection used to write the receipt rows. With nullptr, nothing is recorded.
    TUniSQLDatabase* db = nullptr;
    QString commandFile;
    // Holds the raw bytes of the command file as it stood when the program was run. They are still
    // in Windows-1250.
    QByteArray seen;
    // When false, the run records no receipt, as a program that was cancelled would.
    bool records = true;
    // First records the call through the base launcher, then reads the command file. It inserts
    // into the schema named between the file's first pair of double quotes, and it always reports
    // exit code 0.
    int runAndWait(const launcher::Command& c) override {
        RecordingLauncher::runAndWait(c);
        seen = testsupport::readFile(commandFile);
        // section(..., 1, 1) takes the text after the first double quote up to the second, which
        // is the database name at the start of the head.
        const QString first = codepage::fromCp1250(seen).section(QLatin1Char('"'), 1, 1);
        if (records && db)
            invsql::exec(*db, QStringLiteral("insert into `%1`.PENZTAR values ('B0007', 'Bevétel', 1), ('K0099', 'Kiadás', 1)")
                                  .arg(first));
        return 0;
    }
};

struct ExportTest : cdtest::CashDeskTest {
    // This is the HUF cash-desk database named Bolt. The configuration below names it for the HUF
    // currency.
    cdtest::CashDeskDb huf{QStringLiteral("Bolt"), QStringLiteral("HUF")};
    QString programDir = home.filePath(QStringLiteral("penztar"));
    QString program = programDir + QStringLiteral("/PENZTAR.EXE");
    CashDeskProgram launcher;

    ExportTest() {
        QDir().mkpath(programDir);
        // The program only has to exist. An empty file is enough, and the "program missing" case
        // removes it to get NoProgram.
        testsupport::writeFile(program, "");
        // Receipts are written through the invoice connection, into the schema named in the
        // command file.
        launcher.db = &db();
        launcher.commandFile = programDir + QStringLiteral("/PARANCS.TXT");
        // B0006 is a receipt that was already there before the export ran. A run that records
        // nothing must not hand it to invoice 301.
        huf.tdb.exec(QStringLiteral("insert into PENZTAR values ('B0006', 'Bevétel', 5)"));
        // Invoice 301's gross of 1270 closes its command line in the test below.
        addHeader(301, 1270, 2, 1);
        // The one item, 100 × 10 at 27%, gives the 1270 in the first slot.
        tdb.exec("insert into SZLATET (SZLASZAM, TETEL, EGYSAR, MENNYIS, AFA, MEGN) values (301, 1, 100, 10, 27, 'Alma')");
        configure("I", "Átutalás/Bank,Kézpénz/Cash", huf.name());
    }
    // Writes the export section of the company's BLV.INI. An empty hufDatabase means no cash desk
    // for HUF, and "I" in BEKAPCSOLVA switches the export on.
    void configure(const QString& on, const QString& methods, const QString& hufDatabase) {
        IniFile ini(companyFolder + QStringLiteral("/BLV.INI"));
        ini.writeString("PENZTAREXPORT", "BEKAPCSOLVA", on);
        ini.writeString("PENZTAREXPORT", "PNZPRG", program);
        ini.writeString("PENZTAREXPORT", "FIZMODOK", methods);
        ini.writeString("PENZTAREXPORT", "HUF", hufDatabase);
        ini.writeString("PENZTAREXPORT", "ADATBAZISELOTAG", cdtest::cashDeskPrefix());
        ASSERT_TRUE(ini.save());
    }
    // Exports the given invoice, by default invoice 301, with the fixture's folders.
    Status run(qint64 number = 301) { return exportInvoice(db(), programFolder, companyFolder, number); }
};

TEST_F(ExportTest, WritesTheCommandFileRunsTheProgramAndStoresTheReceipt) {
    // The whole path succeeds: settings read, method matched, command file written, program run,
    // and receipt read back.
    EXPECT_EQ(run(), Status::Stored);
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_TRUE(launcher.calls[0].waited);
    // The program gets a single COMMANDFILE argument and is started in its own folder, which holds
    // PARANCS.TXT.
    EXPECT_EQ(launcher.commandLines(), QStringList{program + QStringLiteral(" COMMANDFILE")});
    EXPECT_EQ(launcher.calls[0].command.workingDir, programDir);
    // One item fills only the first slot of a single line. The line ends with the gross and CRLF
    // and is compared after decoding from Windows-1250.
    EXPECT_EQ(codepage::fromCp1250(launcher.seen),
              QStringLiteral("SZLA \"%1\",\"\",\"2026.03.02\",\"Kovács Kft.\",,\"301\",\"Alma\",1270,\"\",\"\",0,\"\",\"\",0,"
                             "1270\r\n")
                  .arg(huf.name()));
    // The receipt that was added during the run lands in MEGJ1, and the older B0006 does not.
    EXPECT_EQ(scalar("select MEGJ1 from SZLAFEJ where SZLASZAM = 301"), "B0007");
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(ExportTest, StopsSilentlyOrWithTheMessage) {
    struct Case {
        const char* name;
        std::function<void(ExportTest&)> arrange;
        Status status;
        QString message; // part of the one message expected, empty: none
    };
    // Every case stops before the program is run and leaves MEGJ1 empty. Only the two cases that
    // have a message show a prompt.
    const Case cases[] = {
        {"switched off", [](ExportTest& t) { t.configure("N", "Kézpénz/Cash", t.huf.name()); }, Status::Off, {}},
        {"method not chosen", [](ExportTest& t) { t.configure("I", "Átutalás/Bank", t.huf.name()); }, Status::NotSelected, {}},
        {"no cash desk for the currency", [](ExportTest& t) { t.configure("I", "Kézpénz/Cash", ""); }, Status::NotSelected, {}},
        {"program missing", [](ExportTest& t) { QFile::remove(t.program); }, Status::NoProgram,
         "megadott pénztárprogram nem elérhető: "},
        {"invoice without items",
         [](ExportTest& t) { t.tdb.exec("delete from SZLATET where SZLASZAM = 301"); }, Status::NoInvoice,
         "a számla adatai nem elérhetőek: 301"},
    };
    // All cases share one fixture, so each case arranges its change on top of the set-up that the
    // previous iteration restored.
    for (const Case& c : cases) {
        ExportTest& t = *this;
        c.arrange(t);
        prompts.asked.clear();
        launcher.calls.clear();
        EXPECT_EQ(run(), c.status) << c.name;
        // Even the cases that report a problem never reach the launcher.
        EXPECT_TRUE(launcher.calls.isEmpty()) << c.name;
        if (c.message.isEmpty()) EXPECT_TRUE(prompts.asked.isEmpty()) << c.name;
        else {
            ASSERT_EQ(prompts.asked.size(), 1) << c.name;
            EXPECT_TRUE(prompts.asked[0].text.contains(c.message)) << c.name;
            EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("FIGYELEM!")) << c.name;
        }
        // coalesce makes a NULL MEGJ1 and an empty one compare the same.
        EXPECT_EQ(scalar("select coalesce(MEGJ1, '') from SZLAFEJ where SZLASZAM = 301"), "") << c.name;
        // Back to the working set-up for the next case.
        testsupport::writeFile(program, "");
        configure("I", "Kézpénz/Cash", huf.name());
        // The item is inserted again only if it is absent, so it comes back after the "invoice
        // without items" case and is not doubled after the others.
        tdb.exec("insert into SZLATET (SZLASZAM, TETEL, EGYSAR, MENNYIS, AFA, MEGN) select 301, 1, 100, 10, 27, 'Alma' "
                 "from dual where not exists (select 1 from SZLATET where SZLASZAM = 301)");
    }
}

// A run of the program that records no receipt must not give this invoice the receipt of an
// earlier one.
TEST_F(ExportTest, ARunWithoutNewReceiptLeavesTheInvoiceAlone) {
    // A marker value shows whether the export overwrites MEGJ1.
    tdb.exec("update SZLAFEJ set MEGJ1 = 'Felrakó' where SZLASZAM = 301");
    launcher.records = false;
    // The program is still run once, but the cash-desk database keeps only its old B0006.
    // NoReceipt follows, and the marker stays.
    EXPECT_EQ(run(), Status::NoReceipt);
    EXPECT_EQ(launcher.calls.size(), 1);
    EXPECT_EQ(scalar("select MEGJ1 from SZLAFEJ where SZLASZAM = 301"), "Felrakó");
}

TEST_F(ExportTest, ListsTheCashDeskDatabasesOfThePrefix) {
    // The third constructor argument makes this database list without a currency, as "Régi
    // (name)".
    cdtest::CashDeskDb old{QStringLiteral("Régi"), {}, true};
    cdtest::CashDeskDb empty{QStringLiteral("Üres"), QStringLiteral("EUR")};
    // With its PNZBEALL rows deleted, this database drops out of the list.
    empty.tdb.exec("delete from PNZBEALL");
    // A database of another name and with no settings table is not listed either.
    testsupport::TestDatabase other{QStringLiteral("pnzt")}; // no settings table
    QStringList got;
    // The prefix is passed upper-cased. The order of the result is not checked, which is why it is
    // sorted first.
    for (const CashDeskDatabase& d : cashDeskDatabases(db(), cdtest::cashDeskPrefix().toUpper())) got << d.text;
    got.sort();
    // Each entry reads as name, currency and then the database in brackets.
    EXPECT_EQ(got, (QStringList{QStringLiteral("Bolt HUF (%1)").arg(huf.name()), QStringLiteral("Régi (%1)").arg(old.name())}));
}

TEST_F(ExportTest, SettingsAndCurrencyList) {
    // The currency list is also found in Penzek.ini, written as CRLF-ended lines in the same
    // order.
    EXPECT_EQ(currencyList(programFolder), (QStringList{"HUF", "EUR", "USD"}));
    EXPECT_EQ(testsupport::readFile(home.filePath("Penzek.ini")), QByteArray("HUF\r\nEUR\r\nUSD\r\n"));
    // The currencies asked for are given in mixed case, yet the HUF database is found under "HUF".
    Settings s = readSettings(settingsPath(programFolder, companyFolder), {"huf", "EUR"});
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.program, program);
    EXPECT_EQ(s.methods, (QStringList{"Átutalás/Bank", "Kézpénz/Cash"}));
    EXPECT_EQ(s.databases.value("HUF"), huf.name());
    // A currency with no key in the INI reads as an empty database name.
    EXPECT_EQ(s.databases.value("EUR"), QString());
    s.enabled = false;
    s.methods = {"Kézpénz/Cash"};
    s.databases["EUR"] = "penztar_eur";
    // Written settings must read back the same: switched off, one method, and EUR now set.
    ASSERT_TRUE(writeSettings(settingsPath(programFolder, companyFolder), s));
    const Settings back = readSettings(settingsPath(programFolder, companyFolder), {"HUF", "EUR"});
    EXPECT_FALSE(back.enabled);
    EXPECT_EQ(back.methods, QStringList{"Kézpénz/Cash"});
    EXPECT_EQ(back.databases.value("EUR"), "penztar_eur");
}

} // namespace
