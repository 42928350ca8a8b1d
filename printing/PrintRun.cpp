/*
 * Turns the print settings and an invoice's state into a plan for the print dialog, then runs the
 * chosen copies through printInvoice or printEnvelope, stopping at the first failure.
 * readPrintSettings reads the PRNINI section. planPrint derives the copy count and the printer box
 * state from SZLAJEL, FIZMOD and the copy counter. runPrint or runEnvelopes does the drawing and
 * passes each recorded document to the print hook, and rememberChoice writes the PDF folder and
 * copy counts back. A run installs its document sink on the shared layout holder, and a scoped
 * guard clears it on every exit.
 */
#include "PrintRun.h"

#include "FileLookup.h"
#include "Format.h"
#include "IniFile.h"
#include "LayoutReader.h"
#include "SqlSteps.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace printing {

namespace {

// Section name shared by readPrintSettings and rememberChoice, so values are written back where
// they are read.
const QString kSection = QStringLiteral("PRNINI");

/// The pages break on the paper of the printer of `setting`.
void usePaper(render::LayoutHolder& holder, const RunHooks& hooks, int setting) {
    // With no paper hook, or a non-positive width or height returned, the holder keeps its current
    // paper size.
    if (!hooks.paper) return;
    const QSize paper = hooks.paper(setting);
    if (paper.width() <= 0 || paper.height() <= 0) return;
    render::RenderSettings s = holder.settings();
    s.paperWidth = paper.width();
    s.paperHeight = paper.height();
    holder.setSettings(s);
}

} // namespace

QString printSettingsPath(const QString& companyFolder) { return findFile(companyFolder, QStringLiteral("BLV.INI")); }

// Settings are kept in range: PLD defaults to 2 and MAGYARPLD to 0, both clamped to 0..9 (12
// becomes 9), and a negative WAITTIME becomes 0.
PrintSettings readPrintSettings(const IniFile& ini) {
    PrintSettings s;
    s.copies = std::clamp(ini.readInteger(kSection, QStringLiteral("PLD"), 2), 0, 9);
    s.hungarianCopies = std::clamp(ini.readInteger(kSection, QStringLiteral("MAGYARPLD"), 0), 0, 9);
    s.pdfFolder = ini.readString(kSection, QStringLiteral("PDFDIR"));
    s.waitSeconds = std::max(0, ini.readInteger(kSection, QStringLiteral("WAITTIME"), 1));
    s.hungarianPanel = ini.readInteger(kSection, QStringLiteral("UTSOMAGYAR"), 0) != 0;
    return s;
}

bool planPrint(TUniSQLDatabase& db, const PrintSettings& settings, qint64 number, PrintPlan* plan, QString* error) {
    // Returns one row "SZLAJEL FIZMOD" joined by a space; a missing part reads as 0 through
    // value() and toInt().
    const QStringList state = invsql::column(db, QStringLiteral("select concat(SZLAJEL, ' ', FIZMOD) from SZLAFEJ "
                                                                "where SZLASZAM = :PSZLASZAM"),
                                             {{QStringLiteral("PSZLASZAM"), QString::number(number)}});
    if (state.isEmpty()) {
        if (error) *error = QStringLiteral("Nem létezik a(z) %1 számú számla.").arg(number);
        return false;
    }
    PrintPlan p;
    p.number = number;
    const QStringList parts = state.first().split(QLatin1Char(' '));
    p.final = parts.value(0).toInt() != 0;
    p.method = parts.value(1).toInt();

    // next is the printed count plus one, so next < 2 means never printed as final. Example:
    // printed three times gives next 4, one copy and printed 3.
    const int next = nextCopyNumber(db, number);
    if (p.final && next < 2) {
        p.copies = settings.copies;
        p.rememberCopies = true;
    } else {
        p.copies = 1;
    }
    p.hungarianPanel = settings.hungarianPanel;
    // The extra Hungarian copies are offered only while the panel setting is on.
    p.hungarianCopies = settings.hungarianPanel ? settings.hungarianCopies : 0;
    p.printed = next - 1;

    if (p.printed > 0) {
        p.printerTicked = true;
        p.printerEnabled = true;
        p.copiesMinimum = 0;
    } else if (p.final) {
        // The first copies of a final invoice go on paper: the original is the printed one.
        p.printerTicked = true;
        // A final invoice never printed keeps the printer ticked and locked, and gets at least one
        // copy even when PLD is 0.
        p.printerEnabled = false;
        p.copiesMinimum = 1;
        p.copies = std::max(p.copies, 1);
    } else {
        p.printerTicked = true;
        p.printerEnabled = true;
        p.copiesMinimum = 0;
    }
    // The folder is prefixed as stored; rememberChoice keeps its trailing separator, so "C:/pdf/"
    // and 123 give "C:/pdf/SZLA123.pdf".
    p.pdfName = settings.pdfFolder + QStringLiteral("SZLA") + QString::number(number) + QStringLiteral(".pdf");
    p.waitSeconds = settings.waitSeconds;
    *plan = p;
    return true;
}

// With both printer and e-mail, only the copy whose overall number equals emailCopy is mailed.
// With 2 printed before and emailCopy 3, copy 1 of this run is mailed. Without the printer, every
// copy is mailed.
bool emailsCopy(const PrintChoice& choice, int printed, int copyIndex) {
    return choice.email && (!choice.toPrinter || copyIndex == choice.emailCopy - printed);
}

// Setting 1 (cheque form) applies only to the first document of copy 1 for payment method 4; all
// other documents use the plain setting 2.
int printerSettingFor(int method, int copyIndex, int documentNumber) {
    return (method == 4 && copyIndex == 1 && documentNumber == 1) ? 1 : 2;
}

bool runPrint(PrintContext& ctx, const PrintPlan& plan, const PrintChoice& choice, const RunHooks& hooks,
              RunResult* result, QString* error) {
    RunResult r;
    render::LayoutHolder& holder = ctx.holder;
    int copyIndex = 0;
    QString printError;
    bool printFailed = false;
    if (choice.toPrinter) {
        // Called for each recorded document while printInvoice draws. After one failure the later
        // documents are dropped. copyIndex is captured by reference, so it names the copy being
        // drawn.
        holder.setDocumentSink([&](const render::RecordedDocument& d) {
            if (printFailed || !hooks.print) return;
            QString e;
            if (!hooks.print(d, printerSettingFor(plan.method, copyIndex, d.number), &e)) {
                printFailed = true;
                printError = e.isEmpty() ? QStringLiteral("A nyomtatás nem sikerült.") : e;
                return;
            }
            ++r.printedDocuments;
        });
    } else {
        holder.setDocumentSink({});
    }
    // Clears the sink on every return, so the holder never keeps a lambda that refers to this
    // frame's locals.
    struct SinkReset {
        render::LayoutHolder& h;
        ~SinkReset() { h.setDocumentSink({}); }
    } sinkReset{holder};

    QString pdfPath = choice.pdfPath.trimmed();
    // An empty path falls back to a free name in the program folder, not the plan's pdfName.
    if (choice.pdf && pdfPath.isEmpty()) pdfPath = defaultPdfName(ctx.programFolder, plan.number);

    // The extra Hungarian copies are paper copies: without the printer there are none.
    const int extra = choice.toPrinter ? choice.hungarianCopies : 0;
    const int total = choice.copies + extra;
    auto one = [&](int index, const QString& language, bool withPdf) {
        // The pause comes between copies and never before the first; r.rendered counts the copies
        // already finished.
        if (r.rendered > 0 && hooks.wait) hooks.wait(plan.waitSeconds);
        copyIndex = index;
        // The paper is chosen for the first document of this copy.
        usePaper(holder, hooks, printerSettingFor(plan.method, index, 1));
        InvoiceJob job;
        job.number = plan.number;
        job.copyIndex = index;
        job.totalCopies = total;
        job.language = language;
        job.copyMode = choice.toPrinter ? CopyMode::Count : CopyMode::Current;
        // Counted only when every document of the copy reached the printer.
        job.reachedPrinter = [&] { return bool(hooks.print) && !printFailed; };
        job.pdfPath = (choice.pdf && withPdf) ? pdfPath : QString();
        job.customTitle = choice.customTitle;
        PrintOutcome out;
        QString e;
        if (!printInvoice(ctx, job, &out, &e)) {
            if (error) *error = e;
            return false;
        }
        ++r.rendered;
        // printInvoice can succeed while the printer hook failed; the printer's error is reported
        // and the run stops.
        if (printFailed) {
            if (error) *error = printError;
            return false;
        }
        return true;
    };

    // The PDF is written once, by the first copy: written again by every copy it would end up
    // holding the last one ("2. Példány") instead of the original.
    for (int i = 1; i <= choice.copies; ++i) {
        if (!one(i, choice.language, i == 1)) {
            if (result) *result = r;
            return false;
        }
        // The hook reads the holder's pages and documents of the copy just drawn, so it must run
        // before the next copy replaces them.
        if (emailsCopy(choice, plan.printed, i) && hooks.email) {
            EmailCopy copy;
            copy.number = plan.number;
            copy.copyIndex = i;
            copy.pages = holder.pageCount();
            copy.documents = &holder.documents();
            hooks.email(copy);
        }
    }
    // The extra Hungarian copies neither replace the PDF of the chosen language nor are e-mailed
    // a second time.
    for (int h = 1; h <= extra; ++h) {
        // Extra copies are numbered from 1 again, so for method 4 the first one also gets the
        // cheque-form printer setting.
        if (!one(h, QStringLiteral("MAGYAR"), false)) {
            if (result) *result = r;
            return false;
        }
    }
    if (result) *result = r;
    return true;
}

bool runEnvelopes(PrintContext& ctx, const PrintPlan& plan, const PrintChoice& choice, const RunHooks& hooks,
                  RunResult* result, QString* error) {
    RunResult r;
    QString printError;
    bool printFailed = false;
    ctx.holder.setDocumentSink([&](const render::RecordedDocument& d) {
        if (printFailed || !hooks.print) return;
        QString e;
        if (!hooks.print(d, 2, &e)) {
            printFailed = true;
            printError = e.isEmpty() ? QStringLiteral("A nyomtatás nem sikerült.") : e;
            return;
        }
        ++r.printedDocuments;
    });
    struct SinkReset {
        render::LayoutHolder& h;
        ~SinkReset() { h.setDocumentSink({}); }
    } sinkReset{ctx.holder};
    bool ok = true;
    // Each envelope uses the plain setting 2. The loop stops at the first failure, and only
    // envelopes whose documents all printed are counted.
    for (int i = 1; ok && i <= choice.copies; ++i) {
        if (i > 1 && hooks.wait) hooks.wait(plan.waitSeconds);
        usePaper(ctx.holder, hooks, 2);
        QString e;
        if (!printEnvelope(ctx, plan.number, choice.language, &e)) {
            if (error) *error = e;
            ok = false;
        } else if (printFailed) {
            if (error) *error = printError;
            ok = false;
        } else {
            ++r.rendered;
        }
    }
    if (result) *result = r;
    return ok;
}

// Applies the text of the first SZLASZAM field in the Hungarian layout for this method as a mask.
// A missing file, a load failure or no such field returns the number unchanged.
QString layoutNumberFormat(const QString& programFolder, const QString& companyFolder, int method,
                           const QString& printed) {
    const QString path = invoiceLayoutPath(programFolder, companyFolder, method, QStringLiteral("MAGYAR"));
    if (!QFileInfo(path).isFile()) return printed;
    layout::Layout l;
    if (!layout::load(path, layout::FontScale{}, l)) return printed;
    std::optional<QString> mask;
    l.forEachElement([&](const layout::Element& e) {
        if (!mask && e.kind == layout::Kind::Field && e.name.trimmed().toUpper() == QLatin1String("SZLASZAM")) mask = e.text;
    });
    return mask ? Format(printed, *mask) : printed;
}

void rememberChoice(IniFile& ini, const PrintPlan& plan, const PrintChoice& choice) {
    if (choice.pdf && !choice.pdfPath.trimmed().isEmpty()) {
        const QString path = choice.pdfPath.trimmed();
        // The cut falls after the last / or \, so both separators work: "C:\pdf\a.pdf" stores
        // "C:\pdf\" and a bare file name stores an empty folder.
        const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
        ini.writeString(kSection, QStringLiteral("PDFDIR"), cut >= 0 ? path.left(cut + 1) : QString());
    }
    // Copy counts are saved only when planPrint marked this as the first run of a final invoice.
    if (plan.rememberCopies) {
        ini.writeInteger(kSection, QStringLiteral("PLD"), choice.copies);
        ini.writeInteger(kSection, QStringLiteral("MAGYARPLD"), choice.hungarianCopies);
    }
}

} // namespace printing
