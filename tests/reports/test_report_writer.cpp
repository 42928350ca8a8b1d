// The report writer: the field list, layout and data files of a small report with a group break
// against golden files, values with line breaks kept on one line, the structure-rule messages,
// and the guard that a failed run leaves the previous report in place.
#include "ReportWriter.h"
#include "Scripted.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reports;
using testsupport::readFile;

namespace {

// Golden files live in the source tree, not the build tree, so updating them changes the
// checked-in copies.
const QString kGolden = QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/reports/");

/// Rows of two workstations: 1 has two invoices (one a credit note), 2 has one.
struct ListRows {
    // Each ListRows opens its own test database named "rep".
    testsupport::TestDatabase db{QStringLiteral("rep")};
    TUniSQLQuery query;
    DataSource source;

    // extraRow is appended to the script as is, so it must begin with ';' to be a statement of its
    // own.
    explicit ListRows(const QString& extraRow = {}) {
        db.exec(QStringLiteral("create table LISTA (GEPSZAM int, SZLASZAM int, PNEV1 varchar(60), SZBRUTTO decimal(14,2));"
                               "insert into LISTA values (1, 101, 'Árvíztűrő tükörfúrógép', 1000.00),"
                               " (1, 102, 'Kovács Kft.', -234.50), (2, 201, 'Szép Bt.', 1234567.25)") +
                extraRow);
        query.setDatabase(&db.db());
        // Sorted by workstation, then invoice: WGroup2 breaks when GEPSZAM changes, so unsorted
        // rows would give more groups.
        query.setSQL(QStringLiteral("select GEPSZAM, SZLASZAM, PNEV1, SZBRUTTO from LISTA order by GEPSZAM, SZLASZAM"));
        query.open();
        source.dataset = &query;
        // SZBRUTTO is formatted as an amount (see currencyText); the other fields are written as
        // they come.
        source.currencyFields = {QStringLiteral("SZBRUTTO")};
    }
};

/// The daily-summary shape: a main group with the grand total holding a group per workstation.
/// Elements are created out of their top/left order on purpose.
void buildSmallReport(Report& r, const DataSource& src) {
    // The outer group has no dataField and so never breaks: its footer is written once, after all
    // the rows.
    Component& main = r.root().add(Tag::Group, QStringLiteral("WGroup1"));
    main.dataSource = &src;
    Component& total = main.add(Tag::Footer, QStringLiteral("WFooter1"));
    // The comma operator sets both members in one statement.
    total.width = 700, total.height = 20;
    total.addLabel(QStringLiteral("WLabel9"), QStringLiteral("Végösszesen:"), 10, 2, 120, 16).font.bold = true;
    Component& sum = total.addField(QStringLiteral("WField1"), &src, QStringLiteral("SZBRUTTO"), 500, 2, 120, 16);
    sum.alignment = Alignment::Right;

    Component& ws = main.add(Tag::Group, QStringLiteral("WGroup2"));
    ws.dataSource = &src;
    // WGroup2 starts a new group each time GEPSZAM changes.
    ws.dataField = QStringLiteral("GEPSZAM");
    Component& head = ws.add(Tag::Header, QStringLiteral("WHeader2"));
    head.width = 700, head.height = 40, head.minSpaceInPage = 60;
    // add returns the new component, so its position can be set in the same statement.
    head.add(Tag::PageNo, QStringLiteral("WPageNo1")).left = 640;
    // A hint field carries fixed text instead of a dataset column.
    head.addHintField(QStringLiteral("WFKeszult"), QStringLiteral("2026.12.17"), 80, 2, 80, 16);
    Component& title = head.addLabel(QStringLiteral("WLabel1"), QStringLiteral("Árvíztűrő"), 250, 2, 200, 18);
    title.font = Font{QStringLiteral("MS Sans Serif"), 12, true, true, true};
    title.alignment = Alignment::Center;
    head.addLabel(QStringLiteral("WLabel2"), QStringLiteral("0"), 10, 22, 40, 16);
    head.addLabel(QStringLiteral("WLabel3"), QStringLiteral("Készült:"), 10, 2, 60, 16);

    Component& detail = ws.add(Tag::Detail, QStringLiteral("WDetail1"));
    detail.width = 700, detail.height = 33;
    // Fields are added right to left and bottom to top, so the golden files pin the order the
    // writer sorts them into, not the order they were added in.
    detail.addField(QStringLiteral("WField8"), &src, QStringLiteral("SZBRUTTO"), 500, 0, 120, 16).alignment = Alignment::Right;
    detail.addField(QStringLiteral("WField7"), &src, QStringLiteral("PNEV1"), 10, 16, 300, 16);
    detail.addField(QStringLiteral("WField6"), &src, QStringLiteral("SZLASZAM"), 80, 0, 80, 16);
    detail.addField(QStringLiteral("WField5"), &src, QStringLiteral("GEPSZAM"), 10, 0, 60, 16).border = true;

    Component& foot = ws.add(Tag::Footer, QStringLiteral("WFooter2"));
    foot.width = 700, foot.height = 20, foot.repeatNewPage = false;
    foot.addLabel(QStringLiteral("WLabel4"), QStringLiteral("Gépszám összesen::"), 10, 2, 150, 16);
    foot.addField(QStringLiteral("WField9"), &src, QStringLiteral("SZBRUTTO"), 500, 2, 120, 16).alignment = Alignment::Right;
    // SZLASZAM in a footer is summed like an amount: 101 + 102 gives 203 below.
    foot.addField(QStringLiteral("WField10"), &src, QStringLiteral("SZLASZAM"), 300, 2, 80, 16);
    foot.addField(QStringLiteral("WField11"), &src, QStringLiteral("PNEV1"), 400, 2, 80, 16);
}

// Splits on LF only, so each element except the last keeps its trailing CR.
QList<QByteArray> lines(const QByteArray& file) { return file.split('\n'); }

TEST(ReportWriter, SmallReportWithAGroupBreakMatchesTheGoldenFiles) {
    ListRows rows;
    Report report(QStringLiteral("Proba"), &rows.source);
    buildSmallReport(report, rows.source);
    QTemporaryDir dir;
    testsupport::ScriptedPrompts prompts;
    ReportWriter writer(report);
    QString error;
    ASSERT_TRUE(writer.writeLayout(dir.path(), &error)) << error.toStdString();
    ASSERT_TRUE(writer.writeData(dir.path(), &error)) << error.toStdString();
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();

    for (const char* ext : {".def", ".frm", ".xml"}) {
        const QByteArray written = readFile(dir.filePath(QStringLiteral("Proba") + QLatin1String(ext)));
        const QString golden = kGolden + QStringLiteral("Proba") + QLatin1String(ext);
        // With BILVORA_UPDATE_GOLDEN set, the written bytes are stored after
        // withPageSequenceToken, and the golden bytes are compared after withPageSequence. The
        // case passes only if the two helpers undo each other.
        if (qEnvironmentVariableIsSet("BILVORA_UPDATE_GOLDEN")) testsupport::writeFile(golden, testsupport::withPageSequenceToken(written));
        EXPECT_EQ(written, testsupport::withPageSequence(readFile(golden))) << ext;
        // CR LF everywhere, the declaration first.
        EXPECT_EQ(written.count('\n'), written.count("\r\n")) << ext;
        // Each of the three files starts with this declaration, followed by CR LF.
        EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n")) << ext;
    }

    // What the golden data file holds, spelled out: two workstation groups, each footer with the
    // sums of its own rows only, then the grand total.
    const QByteArray data = readFile(dir.filePath(QStringLiteral("Proba.xml")));
    // Two workstations give two WGroup2 blocks inside the single WGroup1.
    EXPECT_EQ(data.count("<GROUP ID=\"WGroup2\">"), 2);
    EXPECT_EQ(data.count("<GROUP ID=\"WGroup1\">"), 1);
    // Workstation 1: 1000.00 + (-234.50) = 765.50, and the invoice numbers 101 + 102 = 203.
    EXPECT_TRUE(data.contains("WField9=765.50\r\nWField10=203\r\n"));
    // Workstation 2 has a single row, so its sums are that row's values.
    EXPECT_TRUE(data.contains("WField9=1 234 567.25\r\nWField10=201\r\n"));
    // The grand total is 765.50 + 1 234 567.25 = 1 235 332.75, with blanks between thousands.
    EXPECT_TRUE(data.contains("<FOOTER ID=\"WFooter1\">\r\nWField1=1 235 332.75\r\n</FOOTER>"));
    // A text field in a footer shows the current row, not a sum.
    EXPECT_TRUE(data.contains("WField11=Sz\xE9p Bt.\r\n"));
    // The band height is written with three digits: 33 becomes "033".
    EXPECT_TRUE(data.contains("<DETAIL ID=\"WDetail1\" height=\"033\">"));
    EXPECT_TRUE(data.contains("WField7=\xC1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p\r\n"));
    const QByteArray layout = readFile(dir.filePath(QStringLiteral("Proba.frm")));
    // A label's text sits on a line of its own in the layout file, as single bytes rather than
    // UTF-8.
    EXPECT_TRUE(layout.contains("\r\n\xC1rv\xEDzt\xFBr\xF5\r\n"));
    EXPECT_TRUE(layout.contains("text-align=\"left\">\r\na\r\n"));
}

TEST(ReportWriter, ValuesWithLineBreaksStayOnOneLine) {
    // The doubled backslashes reach the server as \r, \n and \t string escapes, so the stored name
    // holds real CR LF, LF, CR and tab. The second row adds U+2028, U+2029, U+0085 and a check
    // mark.
    ListRows rows(QStringLiteral(";insert into LISTA values (3, 301, 'Első\\r\\nMásodik\\nHarmadik\\rNegyedik\\tvég \"<&>\"', 5),"
                                 " (3, 302, 'a\u2028b\u2029c\u0085d ✓', 6)"));
    Report report(QStringLiteral("Sorok"), &rows.source);
    Component& group = report.root().add(Tag::Group, QStringLiteral("WGroup1"));
    Component& detail = group.add(Tag::Detail, QStringLiteral("WDetail1"));
    detail.height = 16;
    detail.addField(QStringLiteral("WField1"), &rows.source, QStringLiteral("PNEV1"), 0, 0, 100, 16);
    // Line and paragraph separators, form feed and vertical tab in fixed text are handled like
    // those in data.
    detail.addHintField(QStringLiteral("WField2"), QStringLiteral("Egy\u2028kettő\u2029három\fnégy\vöt ✓"), 100, 0, 100, 16);
    QTemporaryDir dir;
    ASSERT_TRUE(ReportWriter(report).writeData(dir.path()));
    const QByteArray data = readFile(dir.filePath(QStringLiteral("Sorok.xml")));
    const auto all = lines(data);
    // CR LF, a lone LF and a lone CR each become one blank. The tab, the quotes and < & > are
    // written unchanged, not escaped.
    EXPECT_TRUE(all.contains("WField1=Els\xF5 M\xE1sodik Harmadik Negyedik\tv\xE9g \"<&>\"\r"));
    // A character the code page lacks becomes '?'; every other byte stays.
    EXPECT_TRUE(all.contains("WField2=Egy kett\xF5 h\xE1rom n\xE9gy \xF6t ?\r"));
    // U+2028, U+2029 and U+0085 become blanks too, and the check mark becomes '?'.
    EXPECT_TRUE(all.contains("WField1=a b c d ?\r"));
    // Five rows, each DETAIL with its two value lines and nothing else.
    EXPECT_EQ(data.count("<DETAIL ID=\"WDetail1\" height=\"016\">\r\nWField1="), 5);
    // No bare LF is left anywhere, even with the line breaks in the data.
    EXPECT_EQ(data.count('\n'), data.count("\r\n"));
    // 5 head lines, 5 details of 4 lines each (open, two values, close), 2 tail lines and the
    // empty piece after the final LF: 28.
    EXPECT_EQ(all.size(), 5 + 5 * 4 + 2 + 1);  // head, details, tail, after the last CR LF
}

TEST(ReportWriter, StructureRulesAreReportedAndWritingGoesOnWithTheFirstOfEachKind) {
    Report report(QStringLiteral("Rossz"));
    Component& r = report.root();
    // Gx is a group placed inside a page header, which is not allowed there.
    r.add(Tag::PageHeader, QStringLiteral("PH1")).add(Tag::Group, QStringLiteral("Gx"));
    r.add(Tag::PageHeader, QStringLiteral("PH2"));
    r.add(Tag::PageFooter, QStringLiteral("PF1"));
    r.add(Tag::PageFooter, QStringLiteral("PF2"));
    Component& g1 = r.add(Tag::Group, QStringLiteral("G1"));
    r.add(Tag::Group, QStringLiteral("G2"));
    r.add(Tag::Label, QStringLiteral("L0"));
    g1.add(Tag::Header, QStringLiteral("H1")).addHintField(QStringLiteral("WF1"), QStringLiteral("első"), 0, 0, 10, 10);
    g1.add(Tag::Header, QStringLiteral("H2"));
    g1.add(Tag::Footer, QStringLiteral("F1"));
    g1.add(Tag::Footer, QStringLiteral("F2"));
    g1.add(Tag::Detail, QStringLiteral("D1")).add(Tag::PageNo, QStringLiteral("PN"));
    g1.add(Tag::Detail, QStringLiteral("D2"));
    g1.add(Tag::Group, QStringLiteral("S1"));
    g1.add(Tag::Group, QStringLiteral("S2"));
    g1.add(Tag::Field, QStringLiteral("Fx"));

    testsupport::ScriptedPrompts prompts;
    QTemporaryDir dir;
    // Rule breaks only prompt; the data file is still written and the call succeeds.
    ASSERT_TRUE(ReportWriter(report).writeData(dir.path()));

    // Prompts come in the order of the walk: each child of the root with its own content (Gx
    // inside PH1 first), then the children of G1, where PN inside D1 is reported when D1 is
    // reached. The SubGroup-with-Detail clash comes last.
    const QList<std::pair<QString, QString>> expected = {
        {"ReportHeader Hiba", "Nem megengedett elem: Gx"},
        {"Report Hiba", "Több PageHeader van!"},
        {"Report Hiba", "Több PageFooter van!"},
        {"Report Hiba", "Több MainGroup van!"},
        {"Report Hiba", "Nem megengedett elem: L0"},
        {"Hiba", "Több group header!"},
        {"Hiba", "Több group Footer!"},
        {"ReportHeader Hiba", "Nem megengedett elem: PN"},
        {"Hiba", "Több Detail!"},
        {"Hiba", "Több SubGroup!"},
        {"Group Hiba", "Nem megengedett elem: Fx"},
        {"Group Hiba", "nem lehet SubGroup és Detail együtt!"},
    };
    ASSERT_EQ(prompts.asked.size(), expected.size()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(prompts.asked[i].caption, expected[i].first) << i;
        EXPECT_EQ(prompts.asked[i].text, expected[i].second) << i;
    }
    const QByteArray data = readFile(dir.filePath(QStringLiteral("Rossz.xml")));
    // Only the first of each kind remains: G1 with H1, S1 and F1. D1 is dropped because G1 also
    // has a subgroup. Header, subgroup and footer come out in that order whatever order they were
    // added in. With no data source the info attributes are empty.
    EXPECT_EQ(data, QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<REPORT>\r\n"
                               "<info Title=\"\" Email=\"\" Fax=\"\">\r\n</info>\r\n"
                               "<GROUP ID=\"G1\">\r\n<HEADER ID=\"H1\">\r\nWF1=els\xF5\r\n</HEADER>\r\n"
                               "<GROUP ID=\"S1\">\r\n</GROUP>\r\n<FOOTER ID=\"F1\">\r\n</FOOTER>\r\n</GROUP>\r\n</REPORT>\r\n"));
}

TEST(ReportWriter, AFailedRunLeavesThePreviousReportWholeAndNoTemporaryFile) {
    ListRows rows;
    QTemporaryDir dir;
    // Old contents that a failed run must leave untouched.
    for (const char* f : {"Proba.def", "Proba.frm", "Proba.xml"}) testsupport::writeFile(dir.filePath(QLatin1String(f)), "régi");

    // A field of a column the query lacks fails the run.
    Report report(QStringLiteral("Proba"), &rows.source);
    // Navigates root → WGroup1 → its last child WGroup2 → child 2, which is WFooter2. Changing the
    // order of adds in buildSmallReport moves this field elsewhere.
    buildSmallReport(report, rows.source);
    report.root().children().front()->children().back()->children()[2]->addField(
        QStringLiteral("WNincs"), &rows.source, QStringLiteral("NINCS"), 0, 20, 10, 10);
    QString error;
    // The error text names the report so the user can tell which list failed.
    EXPECT_FALSE(ReportWriter(report).writeData(dir.path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Proba"))) << error.toStdString();
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Proba.xml"))), QByteArray("régi"));

    // A folder that cannot be written: the layout files stay as they were.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // If the probe file opens anyway, the folder is not really locked and the layout check is
    // skipped.
    const bool locked = !QFile(dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly);  // root writes anyway
    if (locked) {
        EXPECT_FALSE(ReportWriter(report).writeLayout(dir.path(), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("nem írható"))) << error.toStdString();
    }
    // Write permission comes back before the checks, so the probe can be removed and QTemporaryDir
    // can delete the folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::remove(dir.filePath(QStringLiteral("probe")));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Proba.frm"))), QByteArray("régi"));
    // Exactly the three old files remain: no temporary file is left by either failed run.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("Proba.def"), QStringLiteral("Proba.frm"), QStringLiteral("Proba.xml")}));
}

} // namespace

namespace {

TEST(ReportWriter, CurrencyAmountsHaveTwoDecimalsAndBlanksBetweenThousands) {
    const std::pair<double, const char*> cases[] = {
        {0, "0.00"},         {5, "5.00"},           {0.07, "0.07"},           {999.999, "1 000.00"},
        {100, "100.00"},     {1000, "1 000.00"},    {-234.5, "-234.50"},      {1234567.25, "1 234 567.25"},
        {-0.001, "0.00"},    {-1000000, "-1 000 000.00"}, {123456789012.34, "123 456 789 012.34"},
        {-1e16, "-10 000 000 000 000 000.00"},
    };
    // Rounding happens before grouping: 999.999 gives "1 000.00". A value that rounds to zero,
    // such as -0.001, shows no minus sign.
    for (const auto& [value, text] : cases) EXPECT_EQ(currencyText(value), QString::fromLatin1(text)) << value;
}

} // namespace
