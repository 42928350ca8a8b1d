/*
 * Runs the command-line PDF export. The arguments are parsed separately, then the export resolves
 * the target path, connects to the existing company database, and builds render settings and a
 * PrintContext from the loaded settings. It then calls printInvoice once with a job that neither
 * counts a copy nor adds an address label. Every failure becomes status 1 with a Hungarian
 * message: bad target folders, a start-up that is not Ready, printInvoice errors, and database or
 * start-up exceptions.
 */
#include "PdfExport.h"

#include "DatabaseError.h"
#include "PrintInvoice.h"
#include "StartUp.h"

#include <QDir>
#include <QFileInfo>

namespace printing {

// The number is the argument right after "--pdf", while "--out" may stand anywhere. For example,
// {"--pdf","12","--out","a.pdf"} gives 12 and "a.pdf". Once "--pdf" is present the result is true,
// so the caller tells success from a bad command line by whether `usage` is empty.
bool parsePdfArguments(const QStringList& arguments, qint64* number, QString* outPath, QString* usage) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--pdf"));
    if (at < 0) return false;
    const QString kUsage = QStringLiteral("Használat: Bilvora --pdf SZÁMLASZÁM --out FÁJL.pdf");
    bool ok = false;
    // With "--pdf" as the last argument, `ok` stays false and the number is reported as invalid.
    const qint64 n = at + 1 < arguments.size() ? arguments[at + 1].toLongLong(&ok) : 0;
    const qsizetype outAt = arguments.indexOf(QStringLiteral("--out"));
    if (!ok || n <= 0) {
        *usage = QStringLiteral("Érvénytelen számlaszám. ") + kUsage;
        return true;
    }
    if (outAt < 0 || outAt + 1 >= arguments.size() || arguments[outAt + 1].trimmed().isEmpty()) {
        *usage = QStringLiteral("Hiányzik a PDF állomány neve. ") + kUsage;
        return true;
    }
    *number = n;
    *outPath = arguments[outAt + 1];
    // Clearing `usage` is what marks success, because both error paths also return true.
    usage->clear();
    return true;
}

PdfExportResult exportInvoicePdf(const QString& programFolder, qint64 number, const QString& outPath,
                                 const std::function<void(const QString&)>& warn) {
    PdfExportResult result;
    // Each failure returns a copy of `result` with status 1, so the pages count stays 0.
    auto failed = [&](const QString& message) {
        result.status = 1;
        result.message = message;
        return result;
    };
    // The start-up makes the program folder the working directory: the name is taken before.
    const QString target = QFileInfo(outPath).absoluteFilePath();
    const QString folder = QFileInfo(target).absolutePath();
    // The folder is checked up front, so a missing folder is reported before the database is
    // opened.
    if (!QFileInfo(folder).isDir())
        return failed(QStringLiteral("A PDF állomány mentési könyvtára nem elérhető: \"") +
                      QDir::toNativeSeparators(folder) + QStringLiteral("\""));
    if (QFileInfo(target).isDir())
        return failed(QStringLiteral("A PDF állomány neve egy könyvtárat jelöl: \"") + QDir::toNativeSeparators(target) +
                      QStringLiteral("\""));

    try {
        QString error;
        StartUpResult r = startup::connectExisting(programFolder, &error);
        // Any outcome other than Ready stops the export with the message connectExisting wrote
        // into `error`.
        if (r.outcome != StartUpResult::Outcome::Ready) return failed(error);
        for (const QString& w : r.warnings)
            if (warn) warn(w);

        render::LayoutHolder holder;
        render::RenderSettings settings;
        settings.fastPrint = isYes(r.ini.FASTPRINT);
        settings.lineBars = isYes(r.ini.NEGYSZOGVONAL);
        settings.continuation = r.ini.FOLYTATSTR;
        // PrintFontSzorzo is a percentage: 120 gives a factor of 1.2.
        settings.printFontFactor = r.resize.PrintFontSzorzo / 100.0;
        settings.pictureFolder = r.programFolder;
        holder.setSettings(settings);

        layout::FontScale scale;
        scale.divisor = r.resize.fontOszto;
        scale.addend = r.resize.fontNovelo;
        // The warning callback joins caption and text with a blank, because `warn` takes a single
        // line.
        PrintContext ctx{r.formDB->DB1, r.ini, *r.afak, r.programFolder, r.companyFolder, holder, scale,
                         [&warn](const QString& caption, const QString& text) {
                             if (warn) warn(caption + QStringLiteral(" ") + text);
                         },
                         {}};
        InvoiceJob job;
        job.number = number;
        // The first configured language is used, or MAGYAR when none is configured.
        job.language = r.ini.languages.isEmpty() ? QStringLiteral("MAGYAR") : r.ini.languages.first();
        // Next shows the number the next paper copy would get; printInvoice counts a copy only in
        // Count mode, so the counter stays as it is.
        job.copyMode = CopyMode::Next;
        job.pdfPath = target;
        // With no label the ETIKET table is left alone, and requireLayout makes a missing layout
        // file an error rather than a print from a missing path.
        job.addLabel = false;
        job.requireLayout = true;
        PrintOutcome out;
        if (!printInvoice(ctx, job, &out, &error)) return failed(error);
        result.pages = out.pages;
        return result;
    } catch (const EDatabaseError& e) {
        return failed(e.message());
    } catch (const StartUpError& e) {
        return failed(e.message());
    }
}

} // namespace printing
