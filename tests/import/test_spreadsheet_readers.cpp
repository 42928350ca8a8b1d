// The spreadsheet readers: the same price list read alike from an Excel 5.0 and an Excel 97
// workbook, an .xlsx and a .csv in either encoding; the files the import must refuse; .xlsx
// variants built from the fixture (inline texts, cells without references, damaged XML, cells
// beyond the sheet); the texts of numbers and dates.
#include "Spreadsheet.h"
#include "SpreadsheetReaders.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using spreadsheet::Format;
using Status = spreadsheet::OpenResult::Status;

namespace {

// The fixture path from the source tree, taking a QString here.
QString fixture(const QString& name) { return QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/import/") + name; }

// Creates the parent folders first, because writeWorkbook writes entries such as
// xl/worksheets/sheet1.xml under nested folders; the ASSERTs return only from this helper.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The expected texts of rows 1 to 7, columns 0 to 5, with the header first; readers count rows
// from 1, so row r is entry r - 1. The values hold ";", ",", quotes, a backslash and accented
// letters that each format and encoding must keep. Numbers are written with a decimal point.
const QStringList kArticleRows[] = {
    {"Cikkszám", "Statisztikai szám", "Megnevezés", "Nettó egységár", "ÁFA", "Mennyiségi egység"},
    {"0001", "8471", "Nyomtatópapír A4", "1250", "27", "csomag"},
    {"0002", "7318", "Csavar; M8", "12.5", "27", "db"},
    {"0003", "", "Kábel 3x1,5 'NYM'", "899.9", "27", "m"},
    {"A-100", "4901", "Könyv\\Füzet", "3490", "5", "db"},
    {"SZOLG1", "", "Szerviz díj", "15000", "27", "óra"},
    {"ÁRVÍZTŰRŐ", "", "Tükörfúrógép őrült ütvefúró", "0.1", "18", "db"},
};

struct ArticlesCase {
    const char* file;
    Format format;
    const char* g2;  // the date column as each file holds it
};

class ArticleFiles : public ::testing::TestWithParam<ArticlesCase> {};

// Each of the five files must give the same texts cell by cell; only the date column differs.
TEST_P(ArticleFiles, GiveTheSameTextsInEveryFormat) {
    const ArticlesCase& c = GetParam();
    const auto r = spreadsheet::open(fixture(QString::fromLatin1(c.file)));
    ASSERT_EQ(r.status, Status::Ok) << r.detail.toStdString();
    ASSERT_TRUE(r.reader);
    EXPECT_EQ(r.reader->format(), c.format);
    EXPECT_EQ(r.reader->rowCount(), 7);
    for (int row = 1; row <= 7; ++row)
        for (int col = 0; col < 6; ++col)
            EXPECT_EQ(r.reader->cellText(col, row), kArticleRows[row - 1][col]) << "column " << col << " row " << row;
    // G2 holds a date: the workbooks give it with dots, year first, while the CSV files give the
    // text as it is written in them.
    EXPECT_EQ(r.reader->cellText(6, 2), QString::fromUtf8(c.g2));
    EXPECT_EQ(r.reader->cellText(6, 3), QString());
    // Reads past the last row, at a negative column or at row 0 all give an empty text, because
    // rows start at 1 and columns at 0.
    EXPECT_EQ(r.reader->cellText(0, 8), QString());   // below the sheet
    EXPECT_EQ(r.reader->cellText(-1, 1), QString());  // outside it
    EXPECT_EQ(r.reader->cellText(0, 0), QString());
}

INSTANTIATE_TEST_SUITE_P(Readers, ArticleFiles,
                         ::testing::Values(ArticlesCase{"articles-excel5.xls", Format::Excel5, "2026.12.17"},
                                           ArticlesCase{"articles-excel97.xls", Format::Excel97, "2026.12.17"},
                                           ArticlesCase{"articles.xlsx", Format::Xlsx, "2026.12.17"},
                                           ArticlesCase{"articles-utf8.csv", Format::Csv, "12/17/26"},
                                           ArticlesCase{"articles-cp1250.csv", Format::Csv, "12/17/26"}));

TEST(SpreadsheetReaders, AnEmptyRowStaysEmptyAndTheRowsAfterItAreRead) {
    for (const char* name : {"row2-empty.xlsx", "row2-empty-excel5.xls"}) {
        SCOPED_TRACE(name);
        const auto r = spreadsheet::open(fixture(QString::fromLatin1(name)));
        ASSERT_EQ(r.status, Status::Ok) << r.detail.toStdString();
        // Row 2 is empty in every column; the row after it is still read and counted, so rowCount
        // is 3.
        for (int col = 0; col < 7; ++col) EXPECT_EQ(r.reader->cellText(col, 2), QString());
        EXPECT_EQ(r.reader->cellText(0, 3), QStringLiteral("0009"));
        EXPECT_EQ(r.reader->cellText(2, 3), QStringLiteral("Harmadik sor"));
        EXPECT_EQ(r.reader->rowCount(), 3);
    }
}

TEST(SpreadsheetReaders, APriceTypedAsTextIsHandedOverAsItStands) {
    for (const char* name : {"price-row7.xlsx", "price-row7-excel5.xls"}) {
        SCOPED_TRACE(name);
        const auto r = spreadsheet::open(fixture(QString::fromLatin1(name)));
        ASSERT_EQ(r.status, Status::Ok) << r.detail.toStdString();
        EXPECT_EQ(r.reader->cellText(0, 7), QStringLiteral("B007"));
        // The price typed as text keeps its comma and is not converted; the readers do not refuse
        // it. Refusing it is left to the import, which names row 7. Row 8 is still read.
        EXPECT_EQ(r.reader->cellText(3, 7), QStringLiteral("12,5"));
        EXPECT_EQ(r.reader->cellText(0, 8), QStringLiteral("B008"));
        EXPECT_EQ(r.reader->rowCount(), 8);
    }
}

TEST(SpreadsheetReaders, RefusesWhatIsNoWorkbookItReads) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QString path;
        Status status;
    } cases[] = {
        {fixture("text-renamed.xls"), Status::WrongFormat},
        {fixture("damaged.xlsx"), Status::WrongFormat},
        {dir.filePath("nincs.xls"), Status::NotFound},
        {dir.filePath("nincs.csv"), Status::NotFound},
        {dir.path(), Status::ReadError},
    };
    // Both misnamed and damaged files are WrongFormat and a missing one is NotFound, whatever its
    // extension; a folder is a ReadError. Only NotFound may come without a detail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto r = spreadsheet::open(c.path);
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(r.reader);
        if (c.status != Status::NotFound) {
            EXPECT_FALSE(r.detail.isEmpty());
        }
    }
    // The archive's own reason, in Hungarian.
    EXPECT_EQ(spreadsheet::open(fixture("damaged.xlsx")).detail, QStringLiteral("Nem ZIP archívum"));
}

// A bare Excel 5 workbook stream, without its container, is recognised and read like the full
// file.
TEST(SpreadsheetReaders, AnExcel5WorkbookStreamWithoutItsContainerIsRead) {
    const auto r = spreadsheet::open(fixture("articles-excel5-stream.xls"));
    ASSERT_EQ(r.status, Status::Ok) << r.detail.toStdString();
    EXPECT_EQ(r.reader->format(), Format::Excel5);
    EXPECT_EQ(r.reader->cellText(2, 3), QStringLiteral("Csavar; M8"));
    EXPECT_EQ(r.reader->cellText(6, 2), QStringLiteral("2026.12.17"));
    EXPECT_EQ(r.reader->rowCount(), 7);
}

TEST(SpreadsheetReaders, CsvDropsTheByteOrderMarkAndTheLineEndsAndKeepsQuotedValuesWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Árlista.CSV");  // the extension in capitals
    // The bytes before the text are the UTF-8 byte order mark; the lines mix \r\n and \n, one is
    // blank and the last has no line end.
    writeBytes(path, QByteArray("\xEF\xBB\xBF") +
                         QStringLiteral("Kód;Ár\r\nŐ1;\"12,5; kb\"\r\n\r\nX;1\r\n\"Két\nsor\";2\nY;3").toUtf8());
    const auto r = spreadsheet::open(path);
    ASSERT_EQ(r.status, Status::Ok) << r.detail.toStdString();
    EXPECT_EQ(r.reader->format(), Format::Csv);
    // The mark is dropped, so the first cell reads "Kód" without it.
    EXPECT_EQ(r.reader->cellText(0, 1), QStringLiteral("Kód"));
    EXPECT_EQ(r.reader->cellText(1, 1), QStringLiteral("Ár"));
    EXPECT_EQ(r.reader->cellText(0, 2), QStringLiteral("Ő1"));
    // The quotes keep the ";" inside the value, so it stays one cell.
    EXPECT_EQ(r.reader->cellText(1, 2), QStringLiteral("12,5; kb"));
    EXPECT_EQ(r.reader->cellText(0, 3), QString());
    EXPECT_EQ(r.reader->cellText(1, 4), QStringLiteral("1"));
    // A quoted value keeps its line break and stays one cell, so that line does not start a row.
    EXPECT_EQ(r.reader->cellText(0, 5), QStringLiteral("Két\nsor"));
    EXPECT_EQ(r.reader->cellText(1, 5), QStringLiteral("2"));
    EXPECT_EQ(r.reader->cellText(0, 6), QStringLiteral("Y"));
    // Six rows: the header, Ő1, the blank line, X, the two-line value and Y, which is read though
    // no line end follows it.
    EXPECT_EQ(r.reader->rowCount(), 6);
}

// .xlsx variants: the parts of articles.xlsx, changed, in a new archive.
using Parts = QMap<QString, QByteArray>;

// Reads every entry of articles.xlsx into a map keyed by its name, allowing each entry 1 << 20 =
// 1048576 bytes. A failed read is reported, and the entry is still stored with the bytes read.
Parts articleParts() {
    const QString source = fixture("articles.xlsx");
    Parts parts;
    QString error;
    for (const QString& name : ziparchive::entryNames(source, &error)) {
        QByteArray bytes;
        EXPECT_TRUE(ziparchive::readEntry(source, name, &bytes, 1 << 20, &error)) << error.toStdString();
        parts.insert(name, bytes);
    }
    return parts;
}

// Writes each part to a file under parts/ and zips the files under their entry names; QMap gives
// them in key order. The archive is always variant.xlsx in the given folder.
QString writeWorkbook(const QTemporaryDir& dir, const Parts& parts) {
    QList<ziparchive::FileEntry> entries;
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        const QString file = dir.filePath(QStringLiteral("parts/") + it.key());
        writeBytes(file, it.value());
        entries.append({it.key(), file});
    }
    const QString path = dir.filePath(QStringLiteral("variant.xlsx"));
    QString error;
    EXPECT_TRUE(ziparchive::writeFiles(path, entries, &error)) << error.toStdString();
    return path;
}

// Replaces everything from <sheetData> through </sheetData>, 12 being the length of the closing
// tag; e.g. with from 100 and to 500 it replaces 412 bytes. It needs the opening tag without
// attributes; from > 0 also rules out a missing tag (-1).
void setSheetData(Parts& parts, const QString& rows) {
    QByteArray& sheet = parts[QStringLiteral("xl/worksheets/sheet1.xml")];
    const qsizetype from = sheet.indexOf("<sheetData>"), to = sheet.indexOf("</sheetData>");
    ASSERT_TRUE(from > 0 && to > from);
    sheet.replace(from, to - from + 12, "<sheetData>" + rows.toUtf8() + "</sheetData>");
}

struct VariantCase {
    const char* name;
    std::function<void(Parts&)> change;
    Status status;
    // Each reference is one letter and a row number, as column and row below can parse.
    QMap<QString, QString> cells;  // "A1" -> text, for a workbook read
    int rows;
    const char* detailHolds;  // for a refused one
};

// Only a single letter is read: "A" gives 0 and "G" gives 6, and row("A5") gives 5.
int column(const QString& ref) { return ref.at(0).unicode() - u'A'; }
int row(const QString& ref) { return ref.mid(1).toInt(); }

class XlsxVariants : public ::testing::TestWithParam<VariantCase> {};

TEST_P(XlsxVariants, AreReadOrRefusedWithTheReason) {
    const VariantCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Parts parts = articleParts();
    // The change is applied to the parts before they are zipped, so each case starts from an
    // unchanged copy of the fixture.
    c.change(parts);
    const auto r = spreadsheet::open(writeWorkbook(dir, parts));
    ASSERT_EQ(r.status, c.status) << r.detail.toStdString();
    if (c.status != Status::Ok) {
        EXPECT_FALSE(r.reader);
        EXPECT_TRUE(r.detail.contains(QString::fromUtf8(c.detailHolds))) << r.detail.toStdString();
        return;
    }
    for (auto it = c.cells.begin(); it != c.cells.end(); ++it)
        EXPECT_EQ(r.reader->cellText(column(it.key()), row(it.key())), it.value()) << it.key().toStdString();
    EXPECT_EQ(r.reader->rowCount(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, XlsxVariants,
    ::testing::Values(
        VariantCase{"InlineTextsAndCellsWithoutReferences",
                    [](Parts& p) {
                        // The expected cells trace the rules. _x000D_ becomes a carriage return,
                        // rich-text runs are joined and the phonetic run is dropped, and shared
                        // string 13 gives C1. Cells without r take the next column, so E2 follows
                        // D2. "3.0" and "1E6" become plain numbers, a boolean gives "1" and an
                        // error gives its text. A formula gives its cached value. Row r="5" leaves
                        // rows 3 and 4 empty. A t="d" value and a styled serial are both written
                        // as dates; the serial's fraction .5 becomes 12:00:00.
                        setSheetData(p, QStringLiteral(
                                            "<row><c t=\"inlineStr\"><is><t>Kód_x000D_</t></is></c>"
                                            "<c t=\"inlineStr\"><is><r><t xml:space=\"preserve\">Csavar </t></r><r><rPr><b/></rPr>"
                                            "<t>M8</t></r><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></is></c><c t=\"s\"><v>13</v></c></row>"
                                            "<row><c><v>3.0</v></c><c r=\"D2\"><v>1E6</v></c><c t=\"b\"><v>1</v></c>"
                                            "<c t=\"e\"><v>#N/A</v></c><c t=\"str\"><f>A1</f><v>x</v></c></row>"
                                            "<row r=\"5\"><c t=\"d\"><v>2026-12-17T08:30:00</v></c><c s=\"2\"><v>46373.5</v></c></row>"));
                    },
                    Status::Ok,
                    {{"A1", "Kód\r"}, {"B1", "Csavar M8"}, {"C1", "Csavar; M8"}, {"A2", "3"}, {"D2", "1000000"}, {"E2", "1"},
                     {"F2", "#N/A"}, {"G2", "x"}, {"A5", "2026.12.17 08:30:00"}, {"B5", "2026.12.17 12:00:00"}},
                    5, ""},
        VariantCase{"Date1904",
                    [](Parts& p) { p[QStringLiteral("xl/workbook.xml")].replace("date1904=\"false\"", "date1904=\"true\""); },
                    Status::Ok, {{"G2", "2030.12.18"}, {"D3", "12.5"}}, 7, ""},
        VariantCase{"ACellAtTheLastPlaceOfTheSheet",
                    [](Parts& p) { setSheetData(p, QStringLiteral("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>")); },
                    Status::Ok, {{"A1", ""}}, 1048576, ""},
        VariantCase{"ACellBeyondTheLastColumn",
                    [](Parts& p) { setSheetData(p, QStringLiteral("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")); },
                    Status::WrongFormat, {}, 0, "XFE1"},
        VariantCase{"ARowBeyondTheLastRow",
                    [](Parts& p) { setSheetData(p, QStringLiteral("<row r=\"1048577\"><c><v>1</v></c></row>")); },
                    Status::WrongFormat, {}, 0, "1048577"},
        VariantCase{"AMalformedReference",
                    [](Parts& p) { setSheetData(p, QStringLiteral("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>")); },
                    Status::WrongFormat, {}, 0, "1A"},
        VariantCase{"MalformedSheetXml",
                    [](Parts& p) {
                        // Every closing row tag is renamed, so none of the tags match and the XML
                        // fails to parse.
                        QByteArray& s = p[QStringLiteral("xl/worksheets/sheet1.xml")];
                        s.replace("</row>", "</rox>");
                    },
                    Status::WrongFormat, {}, 0, "xl/worksheets/sheet1.xml: az XML szerkezete hibás"},
        VariantCase{"ASheetCutShort",
                    [](Parts& p) { p[QStringLiteral("xl/worksheets/sheet1.xml")].chop(200); },
                    Status::WrongFormat, {}, 0, "idő előtt véget ér"},
        VariantCase{"AStringIndexBeyondTheSharedStrings",
                    [](Parts& p) { setSheetData(p, QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>26</v></c></row>")); },
                    Status::WrongFormat, {}, 0, "A1"},
        VariantCase{"WithoutItsSheet", [](Parts& p) { p.remove(QStringLiteral("xl/worksheets/sheet1.xml")); },
                    Status::WrongFormat, {}, 0, "xl/worksheets/sheet1.xml"},
        VariantCase{"WithoutItsWorkbook", [](Parts& p) { p.remove(QStringLiteral("xl/workbook.xml")); },
                    Status::WrongFormat, {}, 0, "xl/workbook.xml"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpreadsheetTexts, NumbersAndDates) {
    using namespace spreadsheet::detail;
    const struct {
        double value;
        const char* text;
    } numbers[] = {{12.5, "12.5"},   {1000000, "1000000"}, {0.1, "0.1"},         {-0.0, "0"},
                   {899.9, "899.9"}, {1e-7, "0.0000001"},  {-3.25, "-3.25"},     {1e21, "1000000000000000000000"},
                   {1.0 / 3, "0.3333333333333333"}};
    // numberText gives the shortest decimal that reads back as the same double, without exponent
    // and without a sign on zero: 1e-7 gives seven decimals, 1e21 every digit, and 1/3 sixteen
    // threes.
    for (const auto& n : numbers) EXPECT_EQ(numberText(n.value), QString::fromLatin1(n.text)) << n.text;

    const struct {
        double serial;
        DateSystem system;
        const char* text;
    } dates[] = {
        {1, DateSystem::Excel1900, "1900.01.01"},         {59, DateSystem::Excel1900, "1900.02.28"},
        {60, DateSystem::Excel1900, "1900.02.29"},        {61, DateSystem::Excel1900, "1900.03.01"},
        {46373, DateSystem::Excel1900, "2026.12.17"},     {46373.75, DateSystem::Excel1900, "2026.12.17 18:00:00"},
        {0.5, DateSystem::Excel1900, "12:00:00"},         {46373.999999999, DateSystem::Excel1900, "2026.12.18"},
        {0, DateSystem::Excel1904, "1904.01.01"},         {44911, DateSystem::Excel1904, "2026.12.17"},
        {2958465, DateSystem::Excel1900, "9999.12.31"},   {2958466, DateSystem::Excel1900, "2958466"},
        {-1, DateSystem::Excel1900, "-1"},              {2958465, DateSystem::Excel1904, "2958465"},
    };
    for (const auto& d : dates) EXPECT_EQ(serialDateText(d.serial, d.system), QString::fromLatin1(d.text)) << d.text;

    // A midnight time is dropped, fractional seconds and the Z are cut, and a time alone is kept;
    // an impossible date or a text not in ISO form gives an empty text.
    EXPECT_EQ(isoDateText(u"2026-12-17"), QStringLiteral("2026.12.17"));
    EXPECT_EQ(isoDateText(u"2026-12-17 00:00:00"), QStringLiteral("2026.12.17"));
    EXPECT_EQ(isoDateText(u"2026-12-17T10:30:05.250Z"), QStringLiteral("2026.12.17 10:30:05"));
    EXPECT_EQ(isoDateText(u"10:30:05"), QStringLiteral("10:30:05"));
    EXPECT_EQ(isoDateText(u"2026-02-30"), QString());
    EXPECT_EQ(isoDateText(u"12/17/26"), QString());
}

} // namespace
