// Print settings and character-mode printing: the file a character printer receives, byte for
// byte, the command that sends it, and "FtPreview.ini" kept between runs.
#include "CharPrint.h"
#include "CodePage.h"
#include "ExportTestSupport.h"
#include "GraphicPrint.h"
#include "PrintSettings.h"
#include "Scripted.h"
#include "TestSupport.h"

#include <QPdfWriter>
#include <QTemporaryDir>

using namespace listerv;
using namespace listervtest;

namespace {

const QByteArray kHpStart("\x1B(17U\x1B(s0P\x1B(s10H");
const QByteArray kHp17("\x1B(s17H");
const QByteArray kHp10("\x1B(s10H");

TFtPreview onePage(const std::function<void(TFtPreview&)>& fill) {
    TFtPreview doc;
    doc.BeginDocument();
    doc.NewPage();
    fill(doc);
    doc.EndDocument();
    return doc;
}

QByteArray blanks(int n) { return QByteArray(n, ' '); }

TEST(ListervCharPrint, HpPageIsPositionedInMillimetresAndConvertedTo852) {
    // Margins of 2 %: 4.2 mm left, 5.6 mm top.
    const TFtPreview doc = onePage([](TFtPreview& d) {
        d.setFont(QStringLiteral("Courier New"), 10, StyleBold);
        d.AddText(QStringLiteral("Őr ő"), 'L', false, 10, 0, 60, 4);
        d.setFont(QStringLiteral("Arial"), 8, 0);
        d.AddText(QStringLiteral("12"), 'R', false, 50, 1, 60, 4);
        d.setFont(QStringLiteral("Arial"), 14, 0);
        d.AddText(QStringLiteral("Á"), 'L', false, 0, 12, 10, 16);
        d.setPenWidth(1);
        d.AddLine(3, 20, 6, 20);
        d.AddRectangle(1, 21, 4, 30);
    });
    CharOptions o;
    o.type = PrinterType::Hp;
    o.leftMargin = 4.2;
    o.topMargin = 5.6;
    const QByteArray page = characterPage(doc, doc.pages().front(), o);

    QByteArray expected;
    // "Őr ő": two line breaks reach row 10 ≥ 5.6; 10 blanks of 1.5 mm reach 15 ≥ 14.2; above 8
    // points a character is 2.5 mm, so the head stands at 15 + 4 × 2.5 = 25.
    expected += "\r\n\r\n" + kHp17 + blanks(10) + kHp17 + "\x8Ar \x8B";
    // "12" right-aligned in 10 mm at 1.5 mm a character: 5 blanks before it (7 × 1.5 > 10);
    // 54.2 from 25: 20 blanks (55), then the head is at round(55 + 7 × 1.5) = 66.
    expected += kHp17 + blanks(20) + kHp17 + "     12";
    // "Á" at row 17.6: two line breaks (row 10 → 15 → 20); pitch 10 above 12 points.
    expected += "\r\n\r\n" + kHp17 + blanks(3) + kHp10 + "\xB5";
    // The line at row 25.6: a line break (row 25), another (30); blanks to 7.2, "_" to 10.2.
    expected += "\r\n\r\n" + kHp17 + blanks(5) + kHp17 + "__";
    // The rectangle's bottom edge at row 35.6: the head (11) is past 5.2, two line breaks.
    expected += "\r\n\r\n" + kHp17 + blanks(4) + kHp17 + "__";
    EXPECT_EQ(page.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

TEST(ListervCharPrint, EpsonPagesAreSeparatedByAFormFeedLine) {
    TFtPreview doc;
    doc.BeginDocument();
    for (const char* t : {"egy", "kettő", "három"}) {
        doc.NewPage();
        doc.setFont(QStringLiteral("Arial"), 14, 0);
        doc.AddText(QString::fromUtf8(t), 'L', false, 0, 0, 50, 4);
    }
    doc.EndDocument();
    CharOptions o;
    const QByteArray file = characterPrintFile(doc, PageSpan{2, 3}, o);
    // EPSON: SI (pitch 17, also the start-up command), DC2 (pitch 10); no form feed after the last page.
    EXPECT_EQ(file, QByteArray("\x0F") + "\x0F" + "\x12" + "kett\x8B" + "\x0C\r\n" + "\x0F" + "\x12" + "h\xA0rom");
}

TEST(ListervCharPrint, RangeIsClippedToThePageCount) {
    PrintSettings s;
    EXPECT_EQ(chosenPages(s, 7).first, 1);
    EXPECT_EQ(chosenPages(s, 7).last, 7);
    s.allPages = false;
    s.range = true;
    s.from = 3;
    s.to = 9999;
    EXPECT_EQ(chosenPages(s, 7).first, 3);
    EXPECT_EQ(chosenPages(s, 7).last, 7);
    s.from = 8;
    EXPECT_TRUE(chosenPages(s, 7).empty());
}

TEST(ListervCharPrint, HostileCoordinatesEndTheHeadMovement) {
    const TFtPreview doc = onePage([](TFtPreview& d) {
        d.AddText(QStringLiteral("messze"), 'R', false, -1e9, 1e300, 1e300, 1e300);
        d.AddText(QStringLiteral("balra"), 'L', false, -1e9, 0, 0, 0);
        d.AddLine(0, 1e12, 1e12, 1e12);
    });
    const QByteArray page = characterPage(doc, doc.pages().front(), CharOptions{});
    EXPECT_TRUE(page.contains("messze"));
    EXPECT_TRUE(page.contains("balra"));
    EXPECT_LT(page.size(), 20000);
}

TEST(ListervCharPrint, TmpPrnIsWrittenAndSentToThePort) {
    QTemporaryDir dir;
    const TFtPreview doc = onePage([](TFtPreview& d) { d.AddText(QStringLiteral("Összesen"), 'L', false, 0, 0, 50, 4); });
    PrintSettings s;
    s.character = true;
    s.graphic = false;
    s.port = 2;
    s.printerType = PrinterType::Hp;

    {
        // The system's print spooler, as far as this test is concerned.
        testsupport::EmptyPath path;
        testsupport::writeFile(path.empty.filePath(QStringLiteral("lp")), "#!/bin/sh\n");
        QFile::setPermissions(path.empty.filePath(QStringLiteral("lp")), QFile::ReadOwner | QFile::ExeOwner);
        testsupport::RecordingLauncher launcher;
        QString error;
        ASSERT_TRUE(printCharacterMode(doc, s, dir.path(), defaultPortCommand(), &error)) << error.toStdString();
        const QString file = dir.filePath(QStringLiteral("TMP.PRN"));
        ASSERT_EQ(launcher.calls.size(), 1);
        EXPECT_FALSE(launcher.calls[0].waited);
        EXPECT_EQ(launcher.calls[0].command.program, QStringLiteral("lp"));
        EXPECT_EQ(launcher.calls[0].command.args, (QStringList{"-o", "raw", "-d", "LPT2", file}));
        const QByteArray bytes = fileBytes(file);
        EXPECT_TRUE(bytes.startsWith(kHpStart));
        EXPECT_TRUE(bytes.contains("\x99sszesen"));
        EXPECT_EQ(filesIn(dir.path()), QStringList{"TMP.PRN"});

        // A command of the user's own, naming the file itself.
        launcher.calls.clear();
        ASSERT_TRUE(printCharacterMode(doc, s, dir.path(), QStringLiteral("/bin/sh -c \"cat %FILE% > /dev/null\" %PORT%"), &error));
        ASSERT_EQ(launcher.calls.size(), 1);
        EXPECT_EQ(launcher.calls[0].command.args, (QStringList{"-c", "cat " + file + " > /dev/null", "LPT2"}));
    }

    // No such command: a message saying what is missing and where it is set; nothing started.
    testsupport::RecordingLauncher launcher;
    testsupport::EmptyPath emptyPath;
    QString error;
    EXPECT_FALSE(printCharacterMode(doc, s, dir.path(), defaultPortCommand(), &error));
    EXPECT_EQ(error, QStringLiteral("A karakteres nyomtatás parancsa nem található: lp\n(WZORVA.ini, [PRINTER] PORTCOMMAND)"));
    EXPECT_FALSE(printCharacterMode(doc, s, dir.path(), QStringLiteral("  "), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Nincs megadva a karakteres nyomtatás parancsa."))) << error.toStdString();
    EXPECT_TRUE(launcher.calls.isEmpty());

    // The folder cannot take the file: a message naming it.
    EXPECT_FALSE(printCharacterMode(doc, s, dir.filePath(QStringLiteral("nincs")), QStringLiteral("/bin/true"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("TMP.PRN\" fájl nem írható"))) << error.toStdString();
}

TEST(ListervPrintSettings, DefaultsRoundTripAndFolders) {
    QTemporaryDir dir;
    const PrintSettings defaults = PrintSettings::read(dir.path());
    EXPECT_EQ(defaults, PrintSettings{});
    EXPECT_TRUE(defaults.allPages);
    EXPECT_EQ(defaults.to, 9999);
    EXPECT_EQ(defaults.topPercent, 2);
    EXPECT_DOUBLE_EQ(defaults.leftMarginMm(), 4.2);
    EXPECT_DOUBLE_EQ(defaults.topMarginMm(), 5.6);

    PrintSettings s;
    s.allPages = false;
    s.range = true;
    s.from = 2;
    s.to = 5;
    s.copies = 3;
    s.xPercent = 95;
    s.yPercent = 110;
    s.fontPercent = 90;
    s.topPercent = 10;
    s.leftPercent = 5;
    s.graphic = false;
    s.character = true;
    s.port = 3;
    s.printerType = PrinterType::Hp;
    s.printer = 1;
    // Other keys of the file stay.
    testsupport::writeFile(dir.filePath(QStringLiteral("ftpreview.INI")),
                           codepage::toCp1250(QStringLiteral("; saját\r\n[INIT]\r\nMAS=1\r\n")));
    QString error;
    ASSERT_TRUE(s.write(dir.path(), &error)) << error.toStdString();
    EXPECT_EQ(PrintSettings::read(dir.path()), s);
    EXPECT_EQ(filesIn(dir.path()), QStringList{"ftpreview.INI"});
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("ftpreview.INI"))),
              codepage::toCp1250(QStringLiteral("; saját\r\n[INIT]\r\nMAS=1\r\nALLPAGES=N\r\nRANGE=I\r\nFROM=2\r\nTO=5\r\n"
                                                "COPY=3\r\nXSZORZO=95\r\nYSZORZO=110\r\nFONTSZ=90\r\nFELSO=10\r\nBAL=5\r\n"
                                                "ModGR=N\r\nModTXT=I\r\nPORT=3\r\nPRTIPUS=1\r\nPRINTERS=1\r\n")));

    // Values out of their control's range read as its limit.
    testsupport::writeFile(dir.filePath(QStringLiteral("ftpreview.INI")), "[INIT]\r\nCOPY=50\r\nFELSO=0\r\nXSZORZO=x\r\n");
    const PrintSettings clipped = PrintSettings::read(dir.path());
    EXPECT_EQ(clipped.copies, 10);
    EXPECT_EQ(clipped.topPercent, 2);
    EXPECT_EQ(clipped.xPercent, 100);

    EXPECT_EQ(settingsFolderOfDataFile(QStringLiteral("/home/iroda/listak/szamla.xml")), QStringLiteral("/home/iroda/listak"));
    EXPECT_EQ(settingsFolderOfDataFile(QStringLiteral("szamla.xml")), QDir::currentPath());
    EXPECT_EQ(settingsFolderOfDataFile(QString()), QDir::currentPath());

    // A folder that cannot take the file: the reason, and no file.
    EXPECT_FALSE(s.write(dir.filePath(QStringLiteral("nincs")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("A nyomtatási beállítások nem menthetők"))) << error.toStdString();
}

TEST(ListervGraphicPrint, ScaleCopiesAndRange) {
    PrintSettings s;
    s.xPercent = 50;
    s.yPercent = 200;
    s.fontPercent = 80;
    s.leftPercent = 10;
    s.topPercent = 5;
    const PaintScale p = printerScale(s, 4200, 5500);
    EXPECT_DOUBLE_EQ(p.x, 10);
    EXPECT_DOUBLE_EQ(p.y, 40);
    EXPECT_DOUBLE_EQ(p.leftMargin, 21);
    EXPECT_DOUBLE_EQ(p.topMargin, 14);
    EXPECT_DOUBLE_EQ(p.fontFactor, 0.8);
    EXPECT_FALSE(p.screen);
    const PaintScale u = unattendedScale(4200, 5500);
    EXPECT_DOUBLE_EQ(u.x, 20);
    EXPECT_DOUBLE_EQ(u.y, 20);
    EXPECT_DOUBLE_EQ(u.leftMargin, 0);
    EXPECT_DOUBLE_EQ(u.fontFactor, 1);

    QTemporaryDir dir;
    TFtPreview doc;
    buildReport(doc, 3);
    s = PrintSettings{};
    s.allPages = false;
    s.range = true;
    s.from = 2;
    s.to = 99;
    const QString pdf = dir.filePath(QStringLiteral("nyomtato.pdf"));
    {
        QPdfWriter writer(pdf);
        QString error;
        EXPECT_EQ(printGraphic(doc, writer, s, false, &error), 1) << error.toStdString();
    }
    EXPECT_EQ(pdfPages(pdf), 2);
    const QString text = pdfText(pdf);
    EXPECT_FALSE(text.contains(QStringLiteral("1. oldal")));
    EXPECT_TRUE(text.contains(QStringLiteral("Számlák listája 2. oldal"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Számlák listája 3. oldal")));

    s.copies = 0;
    const QString none = dir.filePath(QStringLiteral("semmi.pdf"));
    {
        QPdfWriter writer(none);
        EXPECT_EQ(printGraphic(doc, writer, s, false, nullptr), 0);
    }
    EXPECT_EQ(pdfPages(none), -1);
}

} // namespace
