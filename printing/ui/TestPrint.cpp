// "&Próba nyomtatás": the test page with sample values on the plain-paper printer, also into
// "TESTSZLA.PDF" in the program folder.
#include "PrintCommands.h"

#include "AppContext.h"
#include "DatabaseError.h"
#include "PrintInvoice.h"
#include "PrinterSetups.h"
#include "Prompt.h"
#include "StandardLayouts.h"
#include "Tini.h"

#include <QDir>
#include <QCursor>
#include <QGuiApplication>

namespace printcommands {

void printTestPage(QWidget* /*parent*/) {
    const QString caption = QStringLiteral("HIBA!");
    StartUpResult* s = appContext();
    // Without an open company database and its afak table there is nothing to print from, so the
    // command stops here.
    if (!s || !s->formDB || !s->afak) {
        prompt::error(caption, QStringLiteral("A próba nyomtatáshoz nincs megnyitott cég."));
        return;
    }
    // Each message from preparing the standard layouts is shown, but the test page still goes
    // ahead.
    for (const QString& e : printing::ensureStandardLayouts(s->programFolder)) prompt::error(caption, e);

    QString error;
    // A printer setup that cannot be restored is only reported; printing continues with whatever
    // setup is current.
    if (!printersetup::restore(printersetup::Plain, &error)) prompt::error(caption, error);

    render::LayoutHolder holder;
    render::RenderSettings settings;
    settings.fastPrint = isYes(s->ini.FASTPRINT);
    settings.lineBars = isYes(s->ini.NEGYSZOGVONAL);
    settings.continuation = s->ini.FOLYTATSTR;
    // The ini value is a percentage, so 120 gives a factor of 1.2.
    settings.printFontFactor = s->resize.PrintFontSzorzo / 100.0;
    settings.pictureFolder = s->programFolder;
    const QSize paper = printersetup::paperSize(printersetup::Plain);
    // An empty paper size leaves the paper fields at the RenderSettings defaults.
    if (!paper.isEmpty()) {
        settings.paperWidth = paper.width();
        settings.paperHeight = paper.height();
    }
    holder.setSettings(settings);
    // Every job of the page goes to the plain-paper printer; the first failure is what is shown.
    QString printError;
    // The lambda writes into printError by reference, so the holder may only call it while this
    // function runs.
    holder.setDocumentSink([&printError](const render::RecordedDocument& document) {
        QString e;
        if (!printersetup::printDocument(document, printersetup::Plain, &e) && printError.isEmpty()) printError = e;
    });
    layout::FontScale scale;
    scale.divisor = s->resize.fontOszto;
    scale.addend = s->resize.fontNovelo;
    printing::PrintContext ctx{s->formDB->DB1, s->ini, *s->afak, s->programFolder, s->companyFolder, holder, scale,
                               [](const QString& c, const QString& text) { prompt::message(c, text, prompt::Icon::Warning); },
                               {}};
    const QString pdf = QDir(s->programFolder).filePath(QStringLiteral("TESTSZLA.PDF"));
    bool ok = false;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    try {
        ok = printing::printTestPage(ctx, pdf, &error);
    } catch (const EDatabaseError& e) {
        error = e.message();
    }
    QGuiApplication::restoreOverrideCursor();
    // A failed test page is reported with its own error. Only when the page itself succeeded is
    // the first printer error shown.
    if (!ok) prompt::error(caption, QStringLiteral("A próba nyomtatás nem sikerült: ") + error);
    else if (!printError.isEmpty()) prompt::error(caption, printError);
}

} // namespace printcommands
