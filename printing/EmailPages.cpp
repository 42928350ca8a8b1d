/*
 * Turns the recorded pages of one invoice copy into files: PNG images, an HTML index and a PDF.
 * exportCopy gathers the non-null pages of every document in order, renders each to PNG through
 * pageImage, then writes the index and the PDF through writePdf. It stops at the first failure, so
 * files written before that stay. Images and PDF both draw through playUnscaled, so one layout
 * unit lands the same way on both devices.
 */
#include "EmailPages.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace email {

QString pageFileName(int n) {
    return QStringLiteral("LAP%1.PNG").arg(n);
}

QByteArray indexHtml(int pages) {
    QByteArray html;
    // Every line of the index ends in CR LF, the header lines as well as the image lines.
    for (const char* line : {"<HTML>", "<HEAD>", "<TITLE>", "Sz\xc3\xa1mla", "</TITLE>", "</HEAD>", "<BODY>"})
        html += QByteArray(line) + "\r\n";
    for (int k = 1; k <= pages; ++k) {
        // toLatin1 loses nothing, because pageFileName only produces ASCII.
        html += "<IMG SRC=\"" + pageFileName(k).toLatin1() + "\" WIDTH=\"100%\">\r\n";
        html += "<br>\r\n";
    }
    html += "</BODY>\r\n</HTML>\r\n";
    return html;
}

namespace {

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile f(path);
    // A short write also counts as failure. Without commit the QSaveFile discards its temporary
    // file, so the old file at `path` is left as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    return true;
}

/// Plays a recorded page at `scale` device units per layout unit. Playing a picture scales it by
/// the device's resolution over the picture's own; that is taken back so one unit stays 0.1 mm.
void playUnscaled(QPainter& p, const QPaintDevice& device, const QPicture& page, double scale) {
    p.save();
    p.scale(scale * page.logicalDpiX() / device.logicalDpiX(),
            scale * page.logicalDpiY() / device.logicalDpiY());
    p.drawPicture(0, 0, page);
    p.restore();
}

/// The page on white paper of the full page size, at kImageDpi.
QByteArray pageImage(const render::Page& page, QSize pageSize) {
    // At 254 units per inch, a 2100 × 2970 page becomes 1240 × 1754 pixels.
    const double scale = double(kImageDpi) / render::kUnitsPerInch;
    QImage image(qRound(pageSize.width() * scale), qRound(pageSize.height() * scale), QImage::Format_RGB32);
    // 150 / 0.0254 rounds to 5906 dots per metre, so the PNG records its 150 dpi.
    image.setDotsPerMeterX(qRound(kImageDpi / 0.0254));
    image.setDotsPerMeterY(qRound(kImageDpi / 0.0254));
    // A new RGB32 image holds undefined pixels, hence the white fill before drawing.
    image.fill(Qt::white);
    {
        // The painter is scoped so that it has ended before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        playUnscaled(p, image, *page, scale);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

bool writePdf(const QString& path, const std::vector<render::Page>& pages, QSize pageSize, QString* error,
              const QString& title) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    {
        // Writer and painter are scoped so that the PDF is finished before commit.
        QPdfWriter pdf(&file);
        pdf.setCreator(QStringLiteral("Bilvora"));
        pdf.setTitle(title);
        // With the device unit equal to the layout unit, pages play at scale 1.0.
        pdf.setResolution(render::kUnitsPerInch);
        // A size of 2100 units gives 210 mm. ExactMatch keeps this custom size instead of snapping
        // it to a nearby standard size.
        pdf.setPageSize(QPageSize(QSizeF(pageSize.width() / 10.0, pageSize.height() / 10.0),
                                  QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p;
        if (!p.begin(&pdf)) {
            if (error)
                *error = QStringLiteral("%1: a PDF nem hozható létre.").arg(QDir::toNativeSeparators(path));
            // cancelWriting stops the later destruction from replacing the existing file.
            file.cancelWriting();
            return false;
        }
        bool first = true;
        for (const render::Page& page : pages) {
            // The writer already starts on a page, so newPage is only called between pages.
            if (!first) pdf.newPage();
            first = false;
            playUnscaled(p, pdf, *page, 1.0);
        }
        p.end();
    }
    if (!file.commit()) {
        if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}


bool exportCopy(const QString& folder, const std::vector<render::RecordedDocument>& documents, QSize pageSize,
                ExportedCopy* out, QString* error) {
    std::vector<render::Page> pages;
    // Null pages are skipped, so file numbering counts only the pages that exist.
    for (const render::RecordedDocument& d : documents)
        for (const render::Page& p : d.pages)
            if (p) pages.push_back(p);
    if (pages.empty()) {
        if (error) *error = QStringLiteral("A példánynak nincs oldala.");
        return false;
    }
    const QDir dir(folder);
    ExportedCopy result;
    result.pages = int(pages.size());
    for (int k = 1; k <= result.pages; ++k) {
        const QString path = dir.filePath(pageFileName(k));
        // The page vector is indexed from 0, while file names count from 1.
        if (!writeWhole(path, pageImage(pages[std::size_t(k - 1)], pageSize), error)) return false;
        result.images << path;
    }
    result.index = dir.filePath(QString::fromLatin1(kIndexName));
    if (!writeWhole(result.index, indexHtml(result.pages), error)) return false;
    result.pdf = dir.filePath(QString::fromLatin1(kPdfName));
    if (!writePdf(result.pdf, pages, pageSize, error)) return false;
    // `out` is only set once every file has been written.
    if (out) *out = result;
    return true;
}

} // namespace email
