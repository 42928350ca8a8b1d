// The daily summary and the article list against the real server: the query with its filters and
// negated old-type credit notes, the per-workstation and grand totals in the data file, the empty
// result that writes nothing, "penzek.ini", the window driven offscreen and the command line.
#include "ArticleList.h"
#include "DailySummary.h"
#include "Scripted.h"
#include "TFormCikkLista.h"
#include "TFormNapiOssz.h"
#include "TdateEdit.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reports;
using testsupport::readFile;

namespace {

// The day fillDay puts its invoices on, all but invoice 203, which falls on the day before so the
// date filter has one row to drop.
const QDate kDay(2026, 12, 16);

/// A company database with the invoice heads, payment methods and articles, a program folder.
struct Company : ::testing::Test {
    // Each test of the fixture gets its own database and an empty temporary folder that serves as
    // the program folder, so written() sees only what the test itself produced.
    testsupport::TestDatabase db{QStringLiteral("napi")};
    QTemporaryDir folder;
    // A fixture member, so every prompt of the test is caught, those raised by the windows
    // included; tests that expect no message check that asked stays empty.
    testsupport::ScriptedPrompts prompts;

    void SetUp() override {
        // Creates the three tables and fills the payment methods with codes 0, 1 and 2; cashHuf
        // picks code 1, and code 0 is what puts invoice 204 outside the filter.
        db.exec(testsupport::createStatement(QStringLiteral("SZLAFEJ")) + testsupport::createStatement(QStringLiteral("FIZMOD")) +
                testsupport::createStatement(QStringLiteral("CIKK")) +
                QStringLiteral("insert into FIZMOD values ('0', 'Átutalás'), ('1', 'Készpénz'), ('2', 'Utánvét')"));
    }
    // Inserts one invoice head with SZLAJEL fixed at 1; the flag, code, date and currency texts go
    // in quoted, while the amounts go in bare, so they must be numeric text such as "-500.00".
    void invoice(int ws, int number, int method, const char* credit, const char* cancelCode, const char* cancelled,
                 const char* date, const char* currency, const char* net, const char* gross) {
        db.exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, GEPSZAM, FIZMOD, JOVAIRAS, STORNOKOD, STORNO, "
                               "SZLAKELT, PENZNEM, SZNETTO, SZBRUTTO) values (1, %1, %2, %3, '%4', '%5', '%6', '%7', "
                               "'%8', %9, %10)")
                    .arg(number).arg(ws).arg(method)
                    .arg(QLatin1String(credit), QLatin1String(cancelCode), QLatin1String(cancelled), QLatin1String(date),
                         QLatin1String(currency), QLatin1String(net), QLatin1String(gross)));
    }
    /// The day of two workstations with one of each kind the query must tell apart.
    void fillDay() {
        // The expected sums follow from these eight rows: workstation 1 keeps 101 and the negated
        // 102 (1000 − 200 = 800 net, 1270 − 254 = 1016 gross) and drops 103; workstation 2 keeps
        // 201 and 202 as stored (3000 − 500 = 2500, 3810 − 635 = 3175); 203, 204 and 205 fail the
        // date, payment and currency filters, leaving a grand total of 3300 and 4191.
        invoice(1, 101, 1, "F", "", "F", "2026-12-16", "HUF", "1000.00", "1270.00");
        invoice(1, 102, 1, "T", "1", "F", "2026-12-16", "HUF", "200.00", "254.00");     // old-type credit note
        invoice(1, 103, 1, "F", "", "T", "2026-12-16", "HUF", "5000.00", "6350.00");    // cancelled
        invoice(2, 201, 1, "F", "", "F", "2026-12-16", "HUF", "3000.00", "3810.00");
        invoice(2, 202, 1, "T", "3", "F", "2026-12-16", "HUF", "-500.00", "-635.00");   // new-type cancelling
        invoice(2, 203, 1, "F", "", "F", "2026-12-15", "HUF", "7.00", "7.00");          // another day
        invoice(2, 204, 0, "F", "", "F", "2026-12-16", "HUF", "8.00", "8.00");          // transfer
        invoice(2, 205, 1, "F", "", "F", "2026-12-16", "EUR", "9.00", "9.00");          // euro
    }
    // The options every daily test starts from: cash, forints, the listed day, and a made-on date
    // one day later so the header's WFKeszult and WDatum can be told apart.
    DailySummaryOptions cashHuf() const {
        DailySummaryOptions o;
        o.date = kDay;
        o.paymentMethod = 1;
        o.paymentName = QStringLiteral("Készpénz");
        o.currency = QStringLiteral("HUF");
        o.madeOn = QDate(2026, 12, 17);
        return o;
    }
    // Plain files only, sorted by name, so the expected lists are alphabetical whatever order the
    // report writes its files in.
    QStringList written() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(Company, DailySummaryListsTheDayWithSubtotalsPerWorkstationAndCreditNotesNegated) {
    fillDay();
    TUniSQLQuery q;
    // The loop below starts without first(), so the query must come back already standing on its
    // first row.
    openDailySummary(q, db.db(), cashHuf());
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << q.fieldByName(QStringLiteral("SZLASZAM"))->asString() + QLatin1Char('|') +
                    q.fieldByName(QStringLiteral("SZNETTO"))->asString() + QLatin1Char('|') +
                    q.fieldByName(QStringLiteral("SZBRUTTO"))->asString();
    // Rows come by workstation and then by number; 102 is stored positive and read back negated,
    // while 202 is already negative in the table and stays so; the query gives the amounts without
    // trailing zero decimals, unlike the data file.
    EXPECT_EQ(rows, (QStringList{"101|1000|1270", "102|-200|-254", "201|3000|3810", "202|-500|-635"}));

    const ListRun run = writeDailySummary(db.db(), cashHuf(), folder.path());
    ASSERT_EQ(run.status, ListRun::Status::Written) << run.message.toStdString();
    // The returned name, with a capital L, is the one handed to the previewer in the window test,
    // while written() shows the files on disk with a lower-case l.
    EXPECT_EQ(run.dataFile, QString("Napi_Lista.xml"));
    EXPECT_EQ(written(), (QStringList{"Napi_lista.def", "Napi_lista.frm", "Napi_lista.xml"}));
    const QByteArray data = readFile(folder.filePath(QStringLiteral("Napi_lista.xml")));
    // One WGroup2 block per workstation that has rows: two workstations, two groups.
    EXPECT_EQ(data.count("<GROUP ID=\"WGroup2\">"), 2);
    // Each workstation's own sums, then the grand total (Windows-1250 bytes).
    EXPECT_TRUE(data.contains("<FOOTER ID=\"WFooter2\">\r\nWField9=800.00\r\nWField10=1 016.00\r\n</FOOTER>")) << data.constData();
    // Workstation 2's footer: 3000 − 500 = 2500 net and 3810 − 635 = 3175 gross, with a space as
    // thousands separator once the value reaches four digits.
    EXPECT_TRUE(data.contains("<FOOTER ID=\"WFooter2\">\r\nWField9=2 500.00\r\nWField10=3 175.00\r\n</FOOTER>"));
    // WFooter1 is the grand total, the sum of both workstation footers: 800 + 2500 = 3300 and 1016
    // + 3175 = 4191.
    EXPECT_TRUE(data.contains("<FOOTER ID=\"WFooter1\">\r\nWField1=3 300.00\r\nWField2=4 191.00\r\n</FOOTER>"));
    // The header holds the made-on date and the listed day in yyyy.MM.dd form, the payment name as
    // given in the options, and the currency code.
    EXPECT_TRUE(data.contains("WFKeszult=2026.12.17\r\nWDatum=2026.12.16\r\nWFizmod=K\xE9szp\xE9nz\r\nWPenznem=HUF\r\n"));
    // The old-type credit note's detail line carries the negated amounts with two decimals.
    EXPECT_TRUE(data.contains("WField6=102\r\nWField7=-200.00\r\nWField8=-254.00\r\n"));
    const QByteArray layout = readFile(folder.filePath(QStringLiteral("Napi_lista.frm")));
    // Each caption must stand on a line of its own in the layout, hence the CRLF on both sides;
    // the texts are compared as Windows-1250 bytes.
    for (const char* text : {"Napi \xD6sszes\xEDt\xF5", "G\xE9psz\xE1m \xF6sszesen::", "V\xE9g\xF6sszesen:", "[WField10]"})
        EXPECT_TRUE(layout.contains(QByteArray("\r\n") + text + "\r\n")) << text;
}

TEST_F(Company, AnEmptyListWritesNothing) {
    fillDay();
    DailySummaryOptions o = cashHuf();
    // No invoice is in dollars, so the query finds nothing.
    o.currency = QStringLiteral("USD");
    // A currency text is a value, never SQL.
    DailySummaryOptions quoted = cashHuf();
    // Spliced into the SQL, this text would make the condition true for every row and a report
    // would be written; expecting NoRows shows it is only compared as a currency value.
    quoted.currency = QStringLiteral("' or '1'='1");
    for (const DailySummaryOptions& options : {o, quoted}) {
        const ListRun run = writeDailySummary(db.db(), options, folder.path());
        EXPECT_EQ(run.status, ListRun::Status::NoRows);
        EXPECT_EQ(run.message, QString("Nincs listázandó adat!"));
    }
    // CIKK is still empty here, so the article list has nothing either.
    const ListRun articles = writeArticleList(db.db(), folder.path());
    EXPECT_EQ(articles.status, ListRun::Status::NoRows);
    EXPECT_EQ(articles.message, QString("Nincs listázandó adat!"));
    // Neither report leaves its layout or field list behind when there are no rows.
    EXPECT_TRUE(written().isEmpty()) << written().join(' ').toStdString();
}

TEST_F(Company, ArticleListHoldsEveryArticleInArticleNumberOrder) {
    // B2 is inserted first, so finding A1 before it in the file shows the list is sorted by
    // article number and not by insertion.
    db.exec(QStringLiteral("insert into CIKK (CIKKSZ, MEGN, TERMJELZ, MEEGYS, AFA, MSZ, EGYSAR1, KEREKITES) values "
                           "('B2', 'Tükörfúrógép', '8467', 'db', 27, 'M1', 12500.5, 0),"
                           "('A1', 'Árvíztűrő csavar', '7318', 'kg', 27, '', 990, 1)"));
    // The third argument sets the made-on date that appears as WFKeszult.
    const ListRun run = writeArticleList(db.db(), folder.path(), QDate(2026, 12, 17));
    ASSERT_EQ(run.status, ListRun::Status::Written) << run.message.toStdString();
    EXPECT_EQ(run.dataFile, QString("Cikk_Lista.xml"));
    EXPECT_EQ(written(), (QStringList{"Cikk_lista.def", "Cikk_lista.frm", "Cikk_lista.xml"}));
    const QByteArray data = readFile(folder.filePath(QStringLiteral("Cikk_lista.xml")));
    // The name is matched as Windows-1250 bytes, so the data file is written in that code page.
    const qsizetype a1 = data.indexOf("WField2=A1\r\nWField3=\xC1rv\xEDzt\xFBr\xF5 csavar\r\nWField4=7318\r\nWField5=kg\r\n");
    const qsizetype b2 = data.indexOf("WField2=B2\r\n");
    EXPECT_GE(a1, 0) << data.constData();
    EXPECT_GT(b2, a1);
    EXPECT_EQ(data.count("<DETAIL ID=\"WDetail1\""), 2);
    EXPECT_TRUE(data.contains("WFKeszult=2026.12.17\r\n"));
    // The field list is the whole file: an XML declaration, then every field name in brackets
    // followed by a comma, the last one included, on a single line.
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("Cikk_lista.def"))),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<MEZOK>\r\n[WFKeszult],[WField2],[WField3],[WField4],"
              "[WField5],[WField6],[WField7],[WField8],[WField9],\r\n</MEZOK>\r\n");
    EXPECT_TRUE(readFile(folder.filePath(QStringLiteral("Cikk_lista.frm"))).contains("\r\nEgys\xE9g\xE1r  Kerek\xEDt\xE9s\r\n"));
}

TEST_F(Company, PenzekIniIsCreatedWithTheDefaultsAndAnExistingOneIsKept) {
    // The folder starts empty, so the call creates penzek.ini with the four defaults and returns
    // them in that order.
    EXPECT_EQ(dailyCurrencies(folder.path()), (QStringList{"HUF", "EUR", "DEM", "USD"}));
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("penzek.ini"))), QByteArray("HUF\r\nEUR\r\nDEM\r\nUSD\r\n"));
    EXPECT_EQ(written(), QStringList{"penzek.ini"});

    QTemporaryDir other;
    // An existing list under a differently cased name, with mixed line ends and trailing blank
    // lines.
    testsupport::writeFile(other.filePath(QStringLiteral("Penzek.ini")), "CHF\r\nHUF\n\n");
    // Blank lines are dropped and the bare LF accepted, giving two currencies.
    EXPECT_EQ(dailyCurrencies(other.path()), (QStringList{"CHF", "HUF"}));
    EXPECT_EQ(readFile(other.filePath(QStringLiteral("Penzek.ini"))), QByteArray("CHF\r\nHUF\n\n"));
    // The existing file is used and left byte for byte as it was; no lower-case penzek.ini is
    // added beside it.
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files), QStringList{"Penzek.ini"});
}

TEST_F(Company, TheWindowWritesTheSummaryAndStartsThePreviewer) {
    fillDay();
    // The previewer as the program finds it in the program folder; the launcher records the start.
    testsupport::writeFile(folder.filePath(QStringLiteral("LISTERV")), "#!/bin/sh\n");
    // Owner read, write and execute, so the file can be run as the previewer.
    QFile::setPermissions(folder.filePath(QStringLiteral("LISTERV")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    testsupport::RecordingLauncher launcher;
    {
        // The window lives in its own scope so it is destroyed before the launcher and file checks
        // that follow.
        TFormNapiOssz w(db.db(), folder.path());
        EXPECT_EQ(w.windowTitle(), QString("Napi összesítő"));
        // The date box starts at today's date, the one value in this test that depends on the
        // clock.
        EXPECT_EQ(w.dateEdit()->value(), QDate::currentDate());
        // The three payment methods of FIZMOD, with the cash one, code 1, preselected.
        ASSERT_EQ(w.paymentBox()->count(), 3);
        EXPECT_EQ(w.paymentBox()->currentText(), QString("Készpénz"));
        EXPECT_EQ(w.currencyBox()->currentText(), QString("HUF"));
        // The four currencies are the same defaults dailyCurrencies gives for an empty folder.
        EXPECT_EQ(w.currencyBox()->count(), 4);
        w.dateEdit()->setValue(kDay);
        w.show();
        // The OK button is found by its object name; clicking it writes the summary, starts the
        // previewer and closes the window.
        w.findChild<QPushButton*>(QStringLiteral("BitBtnOK"))->click();
        EXPECT_FALSE(w.isVisible());
    }
    ASSERT_EQ(launcher.calls.size(), 1);
    // The previewer is waited for and gets the data file name as its only argument.
    EXPECT_TRUE(launcher.calls[0].waited);
    EXPECT_EQ(launcher.calls[0].command.args, QStringList{"Napi_Lista.xml"});
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("Napi_lista.xml"))));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join('|').toStdString();

    // Another currency: the message, nothing started, the window closes all the same.
    QFile::remove(folder.filePath(QStringLiteral("Napi_lista.xml")));
    // A second window on the same folder, where penzek.ini now already exists.
    TFormNapiOssz w(db.db(), folder.path());
    w.dateEdit()->setValue(kDay);
    // Index 3 is the fourth default currency, in which fillDay has no invoice.
    w.currencyBox()->setCurrentIndex(3);
    w.show();
    w.findChild<QPushButton*>(QStringLiteral("BitBtnOK"))->click();
    // This window closes even when there is nothing to list, unlike the invoice list windows,
    // which stay open.
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QString("Üzenet"));
    EXPECT_EQ(prompts.asked[0].text, QString("Nincs listázandó adat!"));
    // The count from the first run is unchanged: nothing was started this time.
    EXPECT_EQ(launcher.calls.size(), 1);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("Napi_lista.xml"))));
}

TEST_F(Company, CikkListaPreviewsAtOnceOrSaysThereIsNothing) {
    testsupport::writeFile(folder.filePath(QStringLiteral("listerv")), "#!/bin/sh\n");
    QFile::setPermissions(folder.filePath(QStringLiteral("listerv")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    testsupport::RecordingLauncher launcher;
    // The article list has no window of its own: it writes and previews at once, or only shows the
    // message.
    reportscreens::openArticleList(db.db(), folder.path());
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QString("Üzenet"));
    EXPECT_EQ(prompts.asked[0].text, QString("Nincs listázandó adat!"));
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("Cikk_lista.xml"))));

    db.exec(QStringLiteral("insert into CIKK (CIKKSZ, MEGN) values ('A1', 'Csavar')"));
    reportscreens::openArticleList(db.db(), folder.path());
    // Still the one prompt from the empty run; a successful run asks nothing.
    EXPECT_EQ(prompts.asked.size(), 1);
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_TRUE(launcher.calls[0].waited);
    EXPECT_EQ(launcher.calls[0].command.args, QStringList{"Cikk_Lista.xml"});
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("Cikk_lista.xml"))));
}

/// "--key value" pairs as the command line gives them.
QMap<QString, QString> options(const QStringList& pairs) {
    // Consecutive items are paired as key and value; an odd last item is dropped by the i + 1
    // bound, and a repeated key keeps its last value since QMap::insert replaces. For example
    // {"--a", "1", "--b"} gives only --a with 1.
    QMap<QString, QString> o;
    for (int i = 0; i + 1 < pairs.size(); i += 2) o.insert(pairs[i], pairs[i + 1]);
    return o;
}

// Status 0 means written, 1 nothing to list and 2 bad or missing input, as the cases and later
// calls show.
TEST_F(Company, CommandLineStatusesAndMessages) {
    fillDay();
    // Each case differs from a valid call in one way: no dollar invoices, a dotted date, a
    // non-numeric or unknown payment code, a currency containing a quote, a missing --fizmod, and
    // an option the daily summary does not take.
    const struct {
        QStringList args;
        int status;
        const char* message;
    } cases[] = {
        {{"--date", "2026-12-16", "--fizmod", "1", "--currency", "USD"}, 1, "Nincs listázandó adat!"},
        {{"--date", "2026.12.16", "--fizmod", "1", "--currency", "HUF"}, 2, "Hibás dátum: 2026.12.16"},
        {{"--date", "2026-12-16", "--fizmod", "x", "--currency", "HUF"}, 2, "Hibás fizetési mód: x"},
        {{"--date", "2026-12-16", "--fizmod", "7", "--currency", "HUF"}, 2, "Nincs ilyen fizetési mód: 7"},
        {{"--date", "2026-12-16", "--fizmod", "1", "--currency", "H'UF"}, 2, "Hibás pénznem: H'UF"},
        {{"--date", "2026-12-16", "--currency", "HUF"}, 2, "Hiányzó paraméter: --fizmod"},
        {{"--date", "2026-12-16", "--fizmod", "1", "--currency", "HUF", "--from", "1"}, 2, "Hibás paraméter: --from"},
    };
    for (const auto& c : cases) {
        const CommandResult r = dailySummaryCommand(options(c.args), db.db(), folder.path());
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
        // Only the start of the message is compared, so more text may follow the quoted value.
        EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.message))) << r.message.toStdString();
    }
    // No failing or empty run writes a file.
    EXPECT_TRUE(written().isEmpty());
    // An empty option map is a valid call; status 1 comes only from CIKK being empty.
    const CommandResult empty = articleListCommand({}, db.db(), folder.path());
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.message, QString("Nincs listázandó adat!"));
    // --date is not an option of the article list, so the call fails with status 2.
    EXPECT_EQ(articleListCommand(options({"--date", "2026-12-16"}), db.db(), folder.path()).status, 2);
    EXPECT_TRUE(written().isEmpty());

    // Options come in any order and the currency is accepted in lower case; the grand total is the
    // same 3300 and 4191 as with HUF.
    const CommandResult day =
        dailySummaryCommand(options({"--currency", "huf", "--fizmod", "1", "--date", "2026-12-16"}), db.db(), folder.path());
    EXPECT_EQ(day.status, 0) << day.message.toStdString();
    EXPECT_TRUE(readFile(folder.filePath(QStringLiteral("Napi_lista.xml"))).contains("WField1=3 300.00\r\nWField2=4 191.00\r\n"));
    db.exec(QStringLiteral("insert into CIKK (CIKKSZ, MEGN) values ('A1', 'Csavar')"));
    EXPECT_EQ(articleListCommand({}, db.db(), folder.path()).status, 0);
    // Both reports stand side by side in the folder, each with its three files.
    EXPECT_EQ(written(), (QStringList{"Cikk_lista.def", "Cikk_lista.frm", "Cikk_lista.xml", "Napi_lista.def", "Napi_lista.frm",
                                      "Napi_lista.xml"}));
    // The command line never starts the previewer nor asks anything.
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join('|').toStdString();
}

} // namespace
