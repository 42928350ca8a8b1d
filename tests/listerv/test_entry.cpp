// Report mode: the layout and field list belonging to a data file, found in any capitalisation
// and in the second folder; the settings file with its defaults.
#include "ReportEntry.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace listerv;

namespace {
QString fixture(const char* name) {
    return QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/reports/") + QLatin1String(name);
}
void copyProba(const QString& dir, const QString& base) {
    ASSERT_TRUE(QFile::copy(fixture("Proba.frm"), dir + QLatin1Char('/') + base + QStringLiteral(".frm")));
    ASSERT_TRUE(QFile::copy(fixture("Proba.def"), dir + QLatin1Char('/') + base + QStringLiteral(".Def")));
}
} // namespace

TEST(ReportEntry, FindsTheLayoutOfADataFileInAnyCapitalisation) {
    QTemporaryDir first, second;
    copyProba(first.path(), QStringLiteral("Szamla"));
    copyProba(second.path(), QStringLiteral("TELJSZAMLA"));

    // The main program passes "szamla.xml"; the files are "Szamla.*".
    ReportFiles f = reportFilesFor(QStringLiteral("/tmp/x/szamla.xml"), first.path());
    EXPECT_EQ(f.layout, first.filePath(QStringLiteral("Szamla.frm")));
    EXPECT_EQ(f.fieldList, first.filePath(QStringLiteral("Szamla.Def")));
    testsupport::writeFile(first.filePath(QStringLiteral("Szamla.xml")), "<REPORT>\r\n</REPORT>\r\n");
    EXPECT_EQ(reportFilesFor(first.filePath(QStringLiteral("szamla.XML")), first.path()).data,
              first.filePath(QStringLiteral("Szamla.xml")));
    ReportLayout layout;
    QString error;
    ASSERT_TRUE(loadReportLayout(f, layout, &error)) << error.toStdString();
    EXPECT_EQ(layout.fields.size(), 9);
    EXPECT_EQ(layout.bands.size(), 4u);

    // Only the text up to the first "." counts; not in the first folder: the second one.
    f = reportFilesFor(QStringLiteral("teljszamla.2026.xml"), first.path(), second.path());
    EXPECT_EQ(f.layout, second.filePath(QStringLiteral("TELJSZAMLA.frm")));
    EXPECT_EQ(f.fieldList, second.filePath(QStringLiteral("TELJSZAMLA.Def")));

    // In neither: the preparation stops with a message naming the file.
    f = reportFilesFor(QStringLiteral("lista.xml"), first.path(), second.path());
    EXPECT_FALSE(loadReportLayout(f, layout, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nem nyitható meg"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("lista.DEF"), Qt::CaseInsensitive)) << error.toStdString();

    // A field list without its layout fails too.
    QFile::remove(first.filePath(QStringLiteral("Szamla.frm")));
    EXPECT_FALSE(loadReportLayout(ReportFiles{first.filePath(QStringLiteral("Szamla.FRM")),
                                              first.filePath(QStringLiteral("Szamla.Def")), {}}, layout, &error));
}

TEST(ReportEntry, SettingsFileAndItsDefaults) {
    QTemporaryDir dir;
    ListervSettings s = readListervSettings(dir.path());
    EXPECT_EQ(s.printerNo, -1);
    EXPECT_EQ(s.handlingStyle, 2);
    EXPECT_EQ(s.grSzorzo, 100);
    EXPECT_EQ(s.fontSzorzo, 100);
    testsupport::writeFile(dir.filePath(QStringLiteral("wzorva.INI")),
                           "[PRINTER]\r\nPRINTERNO=3\r\n[STILUS]\r\nCR_TAB=1\r\nGrSzorzo=150\r\nFontSzorzo=abc\r\n");
    s = readListervSettings(dir.path());
    EXPECT_EQ(s.printerNo, 3);
    EXPECT_EQ(s.handlingStyle, 1);
    EXPECT_EQ(s.grSzorzo, 150);
    EXPECT_EQ(s.fontSzorzo, 100);
}
