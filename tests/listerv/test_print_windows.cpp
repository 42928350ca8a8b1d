// The print panel, the print settings mode, printing and exporting from the previewer, the
// unattended printing of report mode, and "Listerv DATAFILE --export FILE" run as a program.
#include "CodePage.h"
#include "ExportTestSupport.h"
#include "PrintSettings.h"
#include "ReportEntry.h"
#include "ReportPrinting.h"
#include "ReportRenderer.h"
#include "Scripted.h"
#include "TFormNyomtatas.h"
#include "TFormPreview.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace listerv;
using namespace listervtest;

namespace {

// Finds a child by object name. A missing child is recorded as a failure naming it, and the null
// pointer is still returned.
template <class T>
T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Compares the full button text, including the '&' mnemonic marker, so callers pass text such as
// "&Mégsem". The first match wins; if none matches, a failure is recorded and null is returned.
QPushButton* buttonText(QWidget& w, const QString& text) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

/// The report of the fixtures (layout, field list, data file) copied into a folder of its own.
struct ReportFolder {
    QTemporaryDir dir;
    QString data;
    ReportLayout layout;
    ReportFolder() {
        const QString reports = QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/reports/");
        for (const char* ext : {".frm", ".def", ".xml"})
            EXPECT_TRUE(QFile::copy(reports + QStringLiteral("Proba") + QLatin1String(ext),
                                    dir.filePath(QStringLiteral("Proba") + QLatin1String(ext))));
        data = dir.filePath(QStringLiteral("Proba.xml"));
        QString error;
        // reportFilesFor resolves the layout files from the data file and this folder. A load
        // error is printed with the failure.
        EXPECT_TRUE(loadReportLayout(reportFilesFor(data, dir.path()), layout, &error)) << error.toStdString();
    }
    QString file(const QString& name) const { return dir.filePath(name); }
};

/// The previewer of that report with its print and export buttons hooked up, rendered.
struct Previewer {
    ReportFolder report;
    testsupport::ScriptedPrompts prompts;
    TFormPreview window{report.layout, report.data};
    ReportPrinting printing{window.document(), report.layout, report.data};
    Previewer() {
        // attach connects the print and export buttons. render() is called directly, so no showing
        // or waiting is needed.
        printing.attach(window);
        window.render();
    }
};

TEST(ListervPrintWindows, PrinterSetupModeStoresFtPreviewIni) {
    QTemporaryDir dir;
    // The folder is passed with a trailing slash.
    const QString folder = dir.path() + QLatin1Char('/');
    {
        // "&Mégsem" stores nothing.
        auto form = makePrinterSetupForm(folder);
        form->show();
        // Cancelling rejects the dialog and leaves the folder empty.
        QTest::mouseClick(buttonText(*form, QStringLiteral("&Mégsem")), Qt::LeftButton);
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    }
    auto form = makePrinterSetupForm(folder);
    form->show();
    // In setup mode the range group and the copies spin box are hidden.
    EXPECT_FALSE(child<QGroupBox>(*form, "GbTartomany")->isVisible());
    EXPECT_FALSE(child<QSpinBox>(*form, "SeMasolat")->isVisible());
    EXPECT_EQ(child<QRadioButton>(*form, "RbMind")->text(), QStringLiteral("Minden Lap"));
    EXPECT_EQ(child<QSpinBox>(*form, "SeIg")->value(), 99999);
    child<QRadioButton>(*form, "RbKarakteres")->click();
    // Type index 1 is stored as PRTIPUS=1, PrinterType::Hp. Port index 3 is stored as PORT=3,
    // which portName gives as "LPT3".
    child<QComboBox>(*form, "CbTipus")->setCurrentIndex(1);
    child<QComboBox>(*form, "CbPort")->setCurrentIndex(3);
    child<QSpinBox>(*form, "SeBal")->setValue(7);
    QTest::mouseClick(buttonText(*form, QStringLiteral("Tárolás")), Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());

    // Storing writes exactly one file, named with this capitalisation.
    EXPECT_EQ(filesIn(dir.path()), QStringList{"FtPreview.ini"});
    const PrintSettings s = PrintSettings::read(dir.path());
    EXPECT_TRUE(s.character);
    EXPECT_FALSE(s.graphic);
    EXPECT_EQ(s.printerType, PrinterType::Hp);
    EXPECT_EQ(s.portName(), QStringLiteral("LPT3"));
    EXPECT_EQ(s.leftPercent, 7);
    EXPECT_EQ(s.xPercent, 100);
    // The file is decoded as CP1250 before its keys are checked.
    const QString ini = codepage::fromCp1250(fileBytes(dir.filePath(QStringLiteral("FtPreview.ini"))));
    for (const char* key : {"ALLPAGES=I", "RANGE=N", "FROM=1", "TO=99999", "COPY=1", "ModGR=N", "ModTXT=I", "PRTIPUS=1", "PORT=3"})
        EXPECT_TRUE(ini.contains(QLatin1String(key))) << key << "\n" << ini.toStdString();

    // Opened again, it shows what was stored.
    auto again = makePrinterSetupForm(folder);
    EXPECT_TRUE(child<QRadioButton>(*again, "RbKarakteres")->isChecked());
    EXPECT_EQ(child<QSpinBox>(*again, "SeBal")->value(), 7);
}

TEST(ListervPrintWindows, PanelEnablesWhatTheChosenModeUses) {
    // Print mode for 12 pages: the "to" box starts at the page count.
    TFormNyomtatas panel(TFormNyomtatas::Mode::Print, PrintSettings{}, 12, {});
    panel.show();
    EXPECT_EQ(buttonText(panel, QStringLiteral("&Nyomtatás"))->isVisible(), true);
    EXPECT_TRUE(child<QRadioButton>(panel, "RbMind")->isChecked());
    EXPECT_EQ(child<QSpinBox>(panel, "SeTol")->value(), 1);
    EXPECT_EQ(child<QSpinBox>(panel, "SeIg")->value(), 12);
    // The range boxes stay off while RbMind is checked. Choosing RbOldalak turns them on.
    EXPECT_FALSE(child<QSpinBox>(panel, "SeTol")->isEnabled());
    EXPECT_FALSE(child<QSpinBox>(panel, "SeIg")->isEnabled());
    child<QRadioButton>(panel, "RbOldalak")->click();
    EXPECT_TRUE(child<QSpinBox>(panel, "SeTol")->isEnabled());
    EXPECT_TRUE(child<QSpinBox>(panel, "SeIg")->isEnabled());

    const char* graphicOnly[] = {"SeXSzorzo", "SeYSzorzo", "SeFontSzorzo", "CbNyomtato"};
    const char* characterOnly[] = {"CbPort", "CbTipus"};
    const char* both[] = {"SeFelso", "SeBal"};
    // Each mode is checked in turn. The graphic-only widgets are on only in graphic mode, the
    // character-only ones only in character mode, and the two margins in both.
    for (bool graphic : {true, false}) {
        child<QRadioButton>(panel, graphic ? "RbGrafikus" : "RbKarakteres")->click();
        for (const char* n : graphicOnly)
            EXPECT_EQ(panel.findChild<QWidget*>(QLatin1String(n))->isEnabled(), graphic) << n;
        for (const char* n : characterOnly)
            EXPECT_EQ(panel.findChild<QWidget*>(QLatin1String(n))->isEnabled(), !graphic) << n;
        for (const char* n : both)
            EXPECT_TRUE(panel.findChild<QWidget*>(QLatin1String(n))->isEnabled()) << n;
    }
}

TEST(ListervPrintWindows, PrintFromThePreviewSavesTheSettingsThenPrints) {
    Previewer p;
    ReportFolder& report = p.report;
    testsupport::ScriptedPrompts& prompts = p.prompts;
    TFormPreview& window = p.window;
    ReportPrinting& printing = p.printing;
    ASSERT_GE(window.document().pageCount(), 1);
    EXPECT_TRUE(child<QPushButton>(window, "BtnNyomtatas")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(window, "BtnExport")->isEnabled());

    // A PDF file stands for the printer.
    const QString pdf = report.file(QStringLiteral("nyomtato.pdf"));
    // Sending the printer's output to a PDF file lets the printed pages be counted and read.
    printing.printer().setOutputFormat(QPrinter::PdfFormat);
    printing.printer().setOutputFileName(pdf);
    {
        auto panel = printing.makePanel(&window);
        panel->show();
        // With 0 copies the panel is still accepted. Nothing is printed, but COPY=0 is stored in
        // the report's folder.
        child<QSpinBox>(*panel, "SeMasolat")->setValue(0);
        QTest::mouseClick(buttonText(*panel, QStringLiteral("&Nyomtatás")), Qt::LeftButton);
        EXPECT_EQ(panel->result(), QDialog::Accepted);
    }
    // No copy: nothing printed, but the settings are kept in the report's folder.
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(PrintSettings::read(report.dir.path()).copies, 0);

    auto panel = printing.makePanel(&window);
    panel->show();
    // The reopened panel reads the stored 0 copies back.
    EXPECT_EQ(child<QSpinBox>(*panel, "SeMasolat")->value(), 0);
    child<QSpinBox>(*panel, "SeMasolat")->setValue(1);
    child<QSpinBox>(*panel, "SeBal")->setValue(10);
    QTest::mouseClick(buttonText(*panel, QStringLiteral("&Nyomtatás")), Qt::LeftButton);
    // One copy prints every page of the document, and lastLeftMargin shows the margin that 10
    // percent gave.
    EXPECT_EQ(pdfPages(pdf), window.document().pageCount());
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Árvíztűrő tükörfúrógép")));
    EXPECT_DOUBLE_EQ(printing.lastLeftMargin(), 21);
    // An empty prompt log means no error message was shown during printing.
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join(QLatin1Char('\n')).toStdString();

    // Character mode: TMP.PRN in the report's folder, handed to the port command.
    testsupport::EmptyPath path;
    testsupport::writeFile(path.empty.filePath(QStringLiteral("lp")), "#!/bin/sh\n");
    QFile::setPermissions(path.empty.filePath(QStringLiteral("lp")), QFile::ReadOwner | QFile::ExeOwner);
    testsupport::RecordingLauncher launcher;
    auto charPanel = printing.makePanel(&window);
    charPanel->show();
    child<QRadioButton>(*charPanel, "RbKarakteres")->click();
    QTest::mouseClick(buttonText(*charPanel, QStringLiteral("&Nyomtatás")), Qt::LeftButton);
    ASSERT_EQ(launcher.calls.size(), 1);
    // The file handed to the port command is TMP.PRN in the report's folder. Its bytes hold the
    // text converted to code page 852.
    EXPECT_EQ(launcher.calls[0].command.args.last(), report.file(QStringLiteral("TMP.PRN")));
    EXPECT_TRUE(fileBytes(report.file(QStringLiteral("TMP.PRN"))).contains(codepage::toHungarian852(QStringLiteral("Árvíztűrő tükörfúrógép"))));
    EXPECT_TRUE(PrintSettings::read(report.dir.path()).character);
}

TEST(ListervPrintWindows, ExportAsksForTheNameThroughThePrompts) {
    Previewer p;
    ReportFolder& report = p.report;
    testsupport::ScriptedPrompts& prompts = p.prompts;
    TFormPreview& window = p.window;
    ReportPrinting& printing = p.printing;

    const QString htm = report.file(QStringLiteral("LISTA.htm"));
    // The queued answer becomes the file name chosen in the save dialog.
    prompts.answer(prompt::Button::Ok, htm);
    QTest::mouseClick(child<QPushButton>(window, "BtnExport"), Qt::LeftButton);
    // Two prompts appear: the save dialog, then a message captioned "HTM export".
    ASSERT_EQ(prompts.asked.size(), 2);
    const prompt::Request& dialog = prompts.asked[0];
    EXPECT_EQ(dialog.kind, prompt::Kind::SaveFile);
    EXPECT_EQ(dialog.caption, QStringLiteral("Export "));
    // The proposed name is the data file's path without its extension.
    EXPECT_EQ(dialog.value, report.file(QStringLiteral("Proba")));
    EXPECT_EQ(dialog.filter, QStringLiteral("HTM lapok (*.htm);;RTF dokumentum (*.rtf);;TXT dokumentum (*.txt);;"
                                            "CSV fájl (*.csv);;XML dokumentum (*.xml);;PDF dokumentum (*.pdf)"));
    EXPECT_EQ(prompts.asked[1].caption, QStringLiteral("HTM export"));
    // The HTM export writes numbered files from 0, so LISTA.htm becomes LISTA0.htm.
    EXPECT_TRUE(QFile::exists(report.file(QStringLiteral("LISTA0.htm"))));

    // The data file as target of the XML export: refused, unchanged.
    const QByteArray before = fileBytes(report.data);
    // The name differs from the data file only in case, yet it is refused and the data file keeps
    // its bytes.
    prompts.answer(prompt::Button::Ok, report.file(QStringLiteral("proba.XML")));
    printing.exportReport();
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("adjon meg más nevet!"));
    EXPECT_EQ(prompts.asked.last().text, report.file(QStringLiteral("proba.XML")) + QStringLiteral(" nem használható."));
    EXPECT_EQ(fileBytes(report.data), before);

    // Cancelled: nothing more asked.
    const auto asked = prompts.asked.size();
    // A cancelled save dialog adds only itself to the prompts; no export or message follows.
    prompts.answer(prompt::Button::Cancel, QString());
    printing.exportReport();
    EXPECT_EQ(prompts.asked.size(), asked + 1);
}

TEST(ListervPrintWindows, ReportModeWithPrintPrintsEveryPageUnattended) {
    ReportFolder report;
    testsupport::ScriptedPrompts prompts;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = report.file(QStringLiteral("PRINT.pdf"));
    printer.setOutputFileName(pdf);
    // A range left in the settings does not limit unattended printing.
    PrintSettings s;
    s.allPages = false;
    s.range = true;
    s.from = 5;
    s.to = 6;
    ASSERT_TRUE(s.write(report.dir.path()));
    // Passing -1 and a printer prints without prompts and returns 0. The PDF is compared with a
    // separate rendering's page count.
    EXPECT_EQ(runReportPrint(report.layout, report.data, -1, &printer), 0);
    TFtPreview doc;
    ReportRenderer(report.layout, doc).renderFile(report.data);
    EXPECT_EQ(pdfPages(pdf), doc.pageCount());
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Végösszesen:")));
    EXPECT_TRUE(prompts.asked.isEmpty());
}

// ---- Listerv DATAFILE --export FILE, run as the program ----

struct ProgramRun {
    // Stays -1 when the program did not exit normally.
    int code = -1;
    QString out, err;
};

// Runs the built program in dir with no display platform in its environment, so the export must
// work without a window. A run longer than 120 seconds is killed, which yields code -1.
ProgramRun listerv(const QStringList& args, const QString& dir) {
    QProcess p;
    p.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LISTERV_EXE), args);
    if (!p.waitForFinished(120000)) p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(ListervExportCommand, WritesTheFileOfItsExtensionWithoutAWindow) {
    ReportFolder report;
    TFtPreview doc;
    ReportRenderer(report.layout, doc).renderFile(report.data);
    const int pages = doc.pageCount();
    ASSERT_GE(pages, 1);

    // The PDF must have as many pages as the direct rendering.
    ProgramRun r = listerv({QStringLiteral("Proba.xml"), QStringLiteral("--export"), QStringLiteral("ki.pdf")}, report.dir.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(pdfPages(report.file(QStringLiteral("ki.pdf"))), pages);
    EXPECT_TRUE(pdfText(report.file(QStringLiteral("ki.pdf"))).contains(QStringLiteral("Árvíztűrő tükörfúrógép")));

    // Named as Bilvora names it: the data file is found in any capitalisation.
    for (const char* name : {"ki.rtf", "ki.txt", "ki.csv", "ki.xml"}) {
        // "proba.xml" differs in case from the copied "Proba.xml" but is still found.
        r = listerv({QStringLiteral("proba.xml"), QStringLiteral("--export"), QLatin1String(name)}, report.dir.path());
        EXPECT_EQ(r.code, 0) << name << r.err.toStdString();
        EXPECT_GT(QFileInfo(report.file(QLatin1String(name))).size(), 0) << name;
    }
    EXPECT_EQ(fileBytes(report.file(QStringLiteral("ki.xml"))).count("<WField7>"), 3);

    // With the temporary folder as working directory, the layout is not found and the code is 1.
    // Passing the report folder as the second argument finds it.
    r = listerv({report.data, QStringLiteral("--export"), report.file(QStringLiteral("napi.htm"))}, QDir::tempPath());
    EXPECT_EQ(r.code, 1) << "the layout is looked for in the current folder";
    r = listerv({report.data, report.dir.path(), QStringLiteral("--export"), report.file(QStringLiteral("napi.htm"))},
                QDir::tempPath());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The HTM export writes one "napi" file per page.
    EXPECT_EQ(filesIn(report.dir.path()).filter(QStringLiteral("napi")).size(), pages);
}

TEST(ListervExportCommand, FailsWithAMessageAndLeavesNoFile) {
    ReportFolder report;
    const QByteArray data = fileBytes(report.data);
    // Each case gives the arguments, the expected exit code and a part of the error message. Code
    // 2 is for a missing data or output name, and code 1 for the other failures.
    struct Case {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {{"Proba.xml", "--export"}, 2, "--export FÁJL"},
        {{"--export", "ki.pdf"}, 2, "--export FÁJL"},
        {{"Proba.xml", "--export", "ki.doc"}, 1, "nem derül ki az export formája"},
        {{"Nincs.xml", "--export", "ki.pdf"}, 1, "adatfájl nem található"},
        {{"Proba.xml", "--export", "nincs/ki.pdf"}, 1, "fájl nem írható"},
        {{"Proba.xml", "--export", "nincs/ki.htm"}, 1, "fájl nem írható"},
        {{"Proba.xml", "--export", "PROBA.xml"}, 1, "nem használható. (adjon meg más nevet!)"},
    };
    const QStringList before = filesIn(report.dir.path());
    for (const Case& c : cases) {
        const ProgramRun r = listerv(c.args, report.dir.path());
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    // After all the failing runs the folder holds the same files, and the data file the same
    // bytes.
    EXPECT_EQ(filesIn(report.dir.path()), before);
    EXPECT_EQ(fileBytes(report.data), data);
}

} // namespace
