#pragma once
// The pages of an e-mailed invoice copy as files of the program folder: one PNG image per page
// ("LAP1.PNG", "LAP2.PNG", ...), the HTML index "LAPOK.HTM" that shows them one below the other,
// and the whole copy as one PDF ("SZAMLA.PDF"), all drawn from the recorded pages of the copy.
// The files stay until the next e-mailed copy overwrites them.
#include "RenderHolder.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace email {

inline constexpr const char* kIndexName = "LAPOK.HTM";
inline constexpr const char* kPdfName = "SZAMLA.PDF";
/// Resolution of the page images.
inline constexpr int kImageDpi = 150;

/// "LAP" + n + ".PNG": page n (from 1), the same name for its file, its attachment and its image
/// in "LAPOK.HTM", so the index shows the attached images (mail programs match names exactly).
QString pageFileName(int n);

/// The bytes of "LAPOK.HTM" for `pages` pages, one item a line (CR LF).
QByteArray indexHtml(int pages);

/// What exportCopy() wrote, the paths in the folder given.
struct ExportedCopy {
    int pages = 0;
    QStringList images; ///< page k at index k - 1
    QString index;
    QString pdf;
};

/// Writes the pages of one copy, recorded as its printer jobs `documents` (document 1 the first
/// page alone, document 2 the pages after it), into `folder`: the page images numbered through
/// the copy (page i of document d is page d + i - 1), "LAPOK.HTM" listing them and "SZAMLA.PDF".
/// `pageSize` is the paper in layout units (0.1 mm); every image and PDF page keeps that full
/// extent. Each file is written whole (temporary file renamed into place). False, with the reason,
/// when there are no pages or a file cannot be written.
bool exportCopy(const QString& folder, const std::vector<render::RecordedDocument>& documents, QSize pageSize,
                ExportedCopy* out, QString* error);

/// The pages into one PDF of `pageSize` pages (layout units) whose device unit is the layout unit
/// (254 dpi), so the recorded pages play unscaled; text stays text with its fonts embedded. The
/// file is written whole (a temporary file renamed into place). False with the reason.
bool writePdf(const QString& path, const std::vector<render::Page>& pages, QSize pageSize, QString* error,
              const QString& title = QStringLiteral("Számla"));

} // namespace email
