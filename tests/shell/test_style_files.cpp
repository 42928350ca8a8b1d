// "KEZSTIL.INI" with the platform's colour numbers, "Resize.ini" with the "fontkor.ini" import,
// and the workstation number kept per machine.
#include "HandlingStyle.h"
#include "IniFile.h"
#include "PlatformColor.h"
#include "ResizeSettings.h"
#include "Scripted.h"
#include "SettingsFolders.h"
#include "TestSupport.h"
#include "WorkstationNumber.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace settingstest;
using namespace platformcolor;

TEST(HandlingStyle, LinesAreReadInOrderUntilTheEndOfTheFile) {
    Folders f;
    const HandlingStyle d = handlingstyle::defaults(f.program);
    // Copies the defaults and applies one change, so each expected record differs from the
    // defaults only where its case says.
    auto with = [&](auto change) {
        HandlingStyle s = d;
        change(s);
        return s;
    };
    const struct {
        QByteArray content; // "<none>": no file
        HandlingStyle expected;
    } cases[] = {
        {"<none>", d},
        {"", d},
        {"1\r\n", with([](HandlingStyle& s) { s.enterStyle = 1; })},
        {"1\r\n/tmp/forditas\r\n255", with([](HandlingStyle& s) {
             // There is no line end after 255, yet the last line is still read and gives clRed.
             // The colours after it keep their defaults.
             s.enterStyle = 1;
             s.translationFolder = "/tmp/forditas";
             s.normalBackground = clRed;
         })},
        {"2\n\n16777215\n-2147483633\n2147483659\n0\n8421504\n-2147483640\nI\n", with([](HandlingStyle& s) {
             // An empty second line clears the folder instead of keeping the default one. The
             // first line "2" needs no change because 2 is already the default enter style, as the
             // written file in StyleDialogRewritesTheWholeFile shows.
             s.translationFolder = "";
             s.normalBackground = clWhite;
             s.auxiliaryBackground = clBtnFace;
             // 2147483659 reads as clInactiveBorder, which is written as -2147483637. That is the
             // same 32-bit value, 2147483659 - 4294967296, so both the unsigned and the signed
             // form are accepted.
             s.messageBackground = clInactiveBorder;
             s.normalText = clBlack;
             s.auxiliaryText = 0x808080;
             s.messageText = clWindowText;
             // The ninth line "I" turns customAppearance on. In the next case "N" leaves it at its
             // default.
             s.customAppearance = true;
         })},
        {"\r\nX\r\n\r\n\r\n\r\n\r\n\r\n\r\nN\r\n", with([](HandlingStyle& s) { s.translationFolder = "X"; })},
    };
    for (const auto& c : cases) {
        // The upper-case name is removed and the file is then written in lower case, so the reader
        // must find it whatever the case of its name.
        QFile::remove(f.program + "/KEZSTIL.INI");
        if (c.content != "<none>") writeFile(f.program + "/kezstil.ini", c.content);
        HandlingStyle s;
        QString error;
        EXPECT_TRUE(handlingstyle::read(f.program, s, &error)) << c.content.data() << error.toStdString();
        EXPECT_TRUE(s == c.expected) << c.content.data();
        // Removed again so the next case starts with no file under either name.
        QFile::remove(f.program + "/kezstil.ini");
    }
}

// Each case spoils one line. The error must name the file and the 1-based number of that line
// followed by a dot.
TEST(HandlingStyle, UnparsableLinesStopWithAnError) {
    const struct {
        QByteArray content;
        const char* line;
    } cases[] = {
        {"ketto\r\n", "1."},
        {"2\r\nx\r\npiros\r\n", "3."},
        {"2\r\nx\r\n1\r\n2\r\n3\r\n4\r\n5\r\n12x\r\n", "8."},
        {"2\r\nx\r\n99999999999\r\n", "3."},
    };
    for (const auto& c : cases) {
        // A fresh Folders per case, so no file from an earlier case is left behind.
        Folders f;
        writeFile(f.program + "/KEZSTIL.INI", c.content);
        HandlingStyle s;
        QString error;
        EXPECT_FALSE(handlingstyle::read(f.program, s, &error)) << c.content.data();
        EXPECT_TRUE(error.contains("KEZSTIL.INI") && error.contains(c.line)) << error.toStdString();
    }
}

// Writing puts out all nine lines with CRLF ends and replaces the old three-line content. The
// non-ASCII letters of the folder come out as one byte each.
TEST(HandlingStyle, StyleDialogRewritesTheWholeFile) {
    Folders f;
    writeFile(f.program + "/KEZSTIL.INI", "1\r\nregi\r\n255\r\n");
    HandlingStyle s = handlingstyle::defaults(f.program);
    s.translationFolder = QString::fromUtf8("C:\\Fordítás");
    s.normalText = fromQColor(QColor(1, 2, 3));
    s.customAppearance = true;
    ASSERT_TRUE(handlingstyle::write(f.program, s));
    // 197121 is fromQColor(QColor(1, 2, 3)), that is 3 * 65536 + 2 * 256 + 1, with red in the low
    // byte. The other colours are the defaults, written as signed numbers.
    EXPECT_EQ(readFile(f.program + "/KEZSTIL.INI"),
              "2\r\nC:\\Ford\xEDt\xE1s\r\n-2147483637\r\n-2147483637\r\n-2147483637\r\n197121\r\n-2147483640\r\n"
              "-2147483640\r\nI\r\n");
    HandlingStyle back;
    // Reading back gives an equal record, so the single-byte folder name decodes to the same text.
    ASSERT_TRUE(handlingstyle::read(f.program, back));
    EXPECT_TRUE(back == s);
    // translationFile joins the folder, a slash, the form name and ".lng".
    EXPECT_EQ(handlingstyle::translationFile(s, "TFormPartBr"), QString::fromUtf8("C:\\Fordítás/TFormPartBr.lng"));
}

// A plain colour holds red in its lowest byte and blue in its third. A colour with clSystemColor
// set takes a role from the given palette, for example clInactiveBorder maps to Window and
// clHighlight to Highlight.
TEST(PlatformColor, PlainColoursByTheirBytesSystemColoursByThePalette) {
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Window, QColor(10, 20, 30));
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(40, 50, 60));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(70, 80, 90));
    const struct {
        TColor colour;
        QColor expected;
    } cases[] = {
        {clRed, QColor(255, 0, 0)},
        {0x00123456, QColor(0x56, 0x34, 0x12)},
        {clInactiveBorder, QColor(10, 20, 30)},
        {clWindowText, QColor(40, 50, 60)},
        {clHighlight, QColor(70, 80, 90)},
        {clSystemColor | 200, QColor(Qt::black)},
    };
    // Index 200 matches no palette role, and black comes back for it.
    for (const auto& c : cases) EXPECT_EQ(toQColor(c.colour, palette), c.expected) << c.colour;
    // Without a palette argument the application palette is used, and clBtnFace maps to its Button
    // role.
    EXPECT_EQ(toQColor(clBtnFace), QGuiApplication::palette().color(QPalette::Active, QPalette::Button));
    EXPECT_EQ(fromQColor(QColor(0x56, 0x34, 0x12)), 0x00123456);
    // System colours are written as signed decimal text, as in KEZSTIL.INI.
    EXPECT_EQ(toText(clInactiveBorder), "-2147483637");
}

// Reading with no file writes one with the four default keys and resets every field, so the
// FontSzorzo of 1 set before is replaced.
TEST(ResizeSettings, DefaultsAndTheFourKeysWrittenBack) {
    Folders f;
    ResizeSettings s;
    s.FontSzorzo = 1;
    ASSERT_TRUE(resizesettings::read(f.program, s));
    EXPECT_TRUE(s == ResizeSettings());
    EXPECT_EQ(readFile(f.program + "/Resize.ini"),
              "[RESIZE]\r\nFontSzorzo=100\r\nGrSzorzo=100\r\n\r\n[LAYOUT]\r\nDspFontSzorzo=100\r\nPrintFontSzorzo=100\r\n");

    // The dialog's four values; the keys that are only read stay as the user wrote them.
    writeFile(f.program + "/RESIZE.INI", "[RESIZE]\r\nGrSzorzo=abc\r\nMaximize=i\r\nMindent=N\r\n");
    // Only the upper-case RESIZE.INI is left, so the writer must update it under that name rather
    // than make a Resize.ini.
    QFile::remove(f.program + "/Resize.ini");
    s.FontSzorzo = 110;
    s.GrSzorzo = 120;
    s.DspFontSzorzo = 90;
    s.PrintFontSzorzo = 80;
    // The four dialog values overwrite what the file held, so "abc" becomes 120. Keys the user
    // wrote stay, and keys the user never had, such as GrxSzorzo, are not added.
    ASSERT_TRUE(resizesettings::write(f.program, s));
    const IniFile ini(f.program + "/RESIZE.INI");
    EXPECT_EQ(ini.readString("RESIZE", "GrSzorzo"), "120");
    EXPECT_EQ(ini.readString("LAYOUT", "PrintFontSzorzo"), "80");
    EXPECT_EQ(ini.readString("RESIZE", "Maximize"), "i");
    EXPECT_FALSE(ini.valueExists("RESIZE", "GrxSzorzo"));
}

// These keys are only read. GrxSzorzo and GrySzorzo fall back to GrSzorzo, or to 100. Maximize is
// true only for upper-case I, Mindent is false only for N, and fontNovelo counts only when
// fontOszto is 1.
TEST(ResizeSettings, KeysThatAreOnlyRead) {
    const struct {
        QByteArray content;
        int grx, gry;
        bool maximize, mindent;
        int novelo;
    } cases[] = {
        {"[RESIZE]\r\nGrSzorzo=120\r\n", 120, 120, false, true, 0},
        {"[RESIZE]\r\nGrSzorzo=120\r\nGrxSzorzo=90\r\nMaximize=I\r\nMindent=N\r\n", 90, 120, true, false, 0},
        {"[RESIZE]\r\nMaximize=i\r\nMindent=x\r\n[LAYOUT]\r\nfontOszto=1\r\nfontNovelo=3\r\n", 100, 100, false, true, 3},
        {"[LAYOUT]\r\nfontOszto=2\r\nfontNovelo=3\r\n", 100, 100, false, true, 0},
    };
    for (const auto& c : cases) {
        Folders f;
        writeFile(f.program + "/Resize.ini", c.content);
        ResizeSettings s;
        ASSERT_TRUE(resizesettings::read(f.program, s));
        EXPECT_EQ(s.GrxSzorzo, c.grx) << c.content.data();
        EXPECT_EQ(s.GrySzorzo, c.gry) << c.content.data();
        EXPECT_EQ(s.Maximize, c.maximize) << c.content.data();
        EXPECT_EQ(s.Mindent, c.mindent) << c.content.data();
        EXPECT_EQ(s.fontNovelo, c.novelo) << c.content.data();
        const IniFile ini(f.program + "/Resize.ini");
        // Reading leaves these optional keys out of the file when the user did not write them.
        EXPECT_FALSE(ini.valueExists("RESIZE", "GrxSzorzo") && !c.content.contains("GrxSzorzo"));
        EXPECT_FALSE(ini.valueExists("LAYOUT", "fontOszto") && !c.content.contains("fontOszto"));
    }
}

// The two lines of fontkor.ini are factors, so 1.25 and 0.9 become 125 and 90. The file is then
// deleted, and Resize.ini takes over the values.
TEST(ResizeSettings, FontkorIsImportedOnceAndDeleted) {
    Folders f;
    writeFile(f.program + "/Resize.ini", "[LAYOUT]\r\nDspFontSzorzo=100\r\nfontOszto=2\r\n");
    writeFile(f.program + "/FONTKOR.INI", "1.25\r\n0.9\r\n");
    ResizeSettings s;
    QString error;
    ASSERT_TRUE(resizesettings::read(f.program, s, &error)) << error.toStdString();
    EXPECT_EQ(s.DspFontSzorzo, 125);
    EXPECT_EQ(s.PrintFontSzorzo, 90);
    EXPECT_FALSE(QFileInfo::exists(f.program + "/FONTKOR.INI"));
    const IniFile ini(f.program + "/Resize.ini");
    EXPECT_EQ(ini.readString("LAYOUT", "DspFontSzorzo"), "125");
    EXPECT_EQ(ini.readString("LAYOUT", "PrintFontSzorzo"), "90");

    // Later changes stand: there is nothing to import any more.
    s.DspFontSzorzo = 100;
    // Since fontkor.ini is gone, the next read keeps the later value instead of importing again.
    ASSERT_TRUE(resizesettings::write(f.program, s));
    ResizeSettings again;
    ASSERT_TRUE(resizesettings::read(f.program, again));
    EXPECT_EQ(again.DspFontSzorzo, 100);
}

// A comma decimal, a missing second line and an empty file each fail. The file is kept and
// Resize.ini is not created.
TEST(ResizeSettings, UnparsableFontkorStopsWithAnErrorAndIsKept) {
    for (const QByteArray& content : {QByteArray("1,25\r\n0.9\r\n"), QByteArray("1.25\r\n"), QByteArray("")}) {
        Folders f;
        // Written in lower case, and the error must name it under that name.
        writeFile(f.program + "/fontkor.ini", content);
        ResizeSettings s;
        QString error;
        EXPECT_FALSE(resizesettings::read(f.program, s, &error)) << content.data();
        EXPECT_TRUE(error.contains("fontkor.ini")) << error.toStdString();
        EXPECT_TRUE(QFileInfo::exists(f.program + "/fontkor.ini"));
        EXPECT_FALSE(QFileInfo::exists(f.program + "/Resize.ini"));
    }
}

// The per-machine file lies in the test folder's machine directory, and a missing file reads as 0.
TEST(WorkstationNumber, KeptPerMachineZeroWhenAbsent) {
    Folders f;
    const QString path = f.tmp.path() + "/machine/gepszam.ini";
    EXPECT_EQ(workstationnumber::configPath(), path);
    EXPECT_EQ(workstationnumber::read(), 0);
    ASSERT_TRUE(workstationnumber::write(7));
    EXPECT_EQ(workstationnumber::read(), 7);
    // The number is stored as text under [QARDOBT] BILVORA_GEPSZAM.
    EXPECT_EQ(IniFile(path).readString("QARDOBT", "BILVORA_GEPSZAM"), "7");

    // Another simulated workstation has its own file.
    Folders other;
    // The second Folders moves the machine path, so the 7 written for the first one is not seen.
    EXPECT_EQ(workstationnumber::read(), 0);
}

// The prompt offers the current number, 5, as its text. Typed text is trimmed, and only a
// non-negative whole number confirmed with Ok is accepted. Otherwise ask returns false and chosen
// keeps -1.
TEST(WorkstationNumber, AskAcceptsOnlyAWholeNumber) {
    const struct {
        prompt::Button button;
        QString typed;
        bool accepted;
        int number;
    } cases[] = {
        {prompt::Button::Ok, "12", true, 12},
        {prompt::Button::Ok, " 3 ", true, 3},
        {prompt::Button::Ok, "0", true, 0},
        {prompt::Button::Ok, "abc", false, -1},
        {prompt::Button::Ok, "", false, -1},
        {prompt::Button::Ok, "-3", false, -1},
        {prompt::Button::Cancel, "12", false, -1},
    };
    for (const auto& c : cases) {
        testsupport::ScriptedPrompts prompts;
        prompts.answer(c.button, c.typed);
        int chosen = -1;
        EXPECT_EQ(workstationnumber::ask(5, &chosen), c.accepted) << c.typed.toStdString();
        EXPECT_EQ(chosen, c.number) << c.typed.toStdString();
        // Bad input is not asked again, so there is exactly one prompt per call.
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].caption, "BILVORA");
        EXPECT_EQ(prompts.asked[0].text, QString::fromUtf8("Gépszám:"));
        EXPECT_EQ(prompts.asked[0].value, "5");
    }
}
