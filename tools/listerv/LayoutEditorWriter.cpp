/*
 * Writes a report layout in the layout editor's file form, together with its field list.
 * editorLayoutBytes emits a fixed page-master header, then each band as a block holding its
 * elements, each written by writeElement. Lines collects all the text and converts it to
 * Windows-1250 only at the end. fieldListBytes puts the fields on a single line. saveEditorLayout
 * writes both byte arrays through QSaveFile and commits them only after both writes have
 * succeeded.
 */
#include "LayoutEditorWriter.h"

#include "CodePage.h"
#include "FileLookup.h"
#include "LayoutFileFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace listerv {

namespace {

/// Builds the file text line by line (CRLF), as QString; converted to Windows-1250 at the end.
class Lines {
public:
    // Every line, the last one included, ends in CR LF.
    void line(const QString& text) { text_ += text + QStringLiteral("\r\n"); }
    QByteArray bytes() const { return codepage::toCp1250(text_); }

private:
    QString text_;
};

// Divides back by the editor's factor, rounding halves away from zero; a factor of 0 or below
// leaves the value unchanged. Example: 150 with factor 1.5 gives 100, and 7 with factor 2 gives 4
// (3.5 rounded up).
int unscaled(int value, double factor) {
    return factor > 0 ? static_cast<int>(std::lround(value / factor)) : value;
}

// A negative width is written as 0, and the returned text also closes the opening tag with ">".
QString borderPart(int width) {
    return QStringLiteral("border-width=\"%1\">").arg(width > 0 ? width : 0);
}

/// An attribute value: a double quote would end it early, so it is written as a single one.
QString quoted(const QString& value) {
    QString v = value;
    // Example: Say "hi" is written as Say 'hi'.
    v.replace(QLatin1Char('"'), QLatin1Char('\''));
    return v;
}

void writeElement(Lines& out, const LayoutElement& e, const TemplateScale& scale) {
    // Only the box is unscaled here. For a picture, the caption is the file name and goes into
    // href.
    const auto g = [&](int v) { return unscaled(v, scale.geometry); };
    const QString box = QStringLiteral("<block left=\"%1\" top=\"%2\" height=\"%3\" width=\"%4\"")
                            .arg(g(e.left))
                            .arg(g(e.top))
                            .arg(g(e.height))
                            .arg(g(e.width));
    switch (e.kind()) {
    case ElementKind::Picture:
        out.line(box + QLatin1Char('>'));
        out.line(QStringLiteral("<inline-graphic href=\"%1\"/>").arg(quoted(e.caption)));
        break;
    case ElementKind::Line:
        out.line(box + QLatin1Char('>'));
        out.line(QStringLiteral("<inline-rule length=\"%1\" width=\"%2\"/>").arg(e.width).arg(e.height));
        break;
    default: {
        out.line(box +
                 QStringLiteral(" word-wrap=\"%1\" ").arg(e.wordWrap ? QLatin1Char('I') : QLatin1Char('N')) +
                 borderPart(e.borderWidth));
        QString seq = QStringLiteral("<inline-sequence font-family=\"%1\" font-size=\"%2\" ")
                          .arg(quoted(e.font.name))
                          .arg(unscaled(e.font.size, scale.font));
        if (e.font.italic) seq += QStringLiteral("font-style=\"italic\" ");
        if (e.font.underline) seq += QStringLiteral("font-decoration=\"underline\" ");
        if (e.font.bold) seq += QStringLiteral("font-wight=\"bold\" ");
        seq += e.alignment == Align::Right    ? QStringLiteral("text-align=\"right\">")
               : e.alignment == Align::Center ? QStringLiteral("text-align=\"center\">")
                                              : QStringLiteral("text-align=\"left\">");
        out.line(seq);
        // The caption goes on its own line as it is, without the quote replacement applied to
        // attribute values.
        out.line(e.caption);
        out.line(QStringLiteral("</inline-sequence>"));
        break;
    }
    }
    out.line(QStringLiteral("</block>"));
}

QString cannotWrite(const QFileDevice& file) {
    return QStringLiteral("A(z) %1 fájl nem írható: %2")
        .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
}

} // namespace

QByteArray editorLayoutBytes(const ReportLayout& layout, const TemplateScale& scale) {
    Lines out;
    for (const char* l : {"<?xml version=\"1.0\"?>", "<root>", "<layout-master-set>", "<simple-page-master",
                          "  page-master-name=\"PAGE0\""})
        out.line(QLatin1String(l));
    // Portrait is 210 mm wide and 380 mm high; landscape swaps the two.
    if (layout.portrait) {
        out.line(QStringLiteral("  page-height=\"380MM\""));
        out.line(QStringLiteral("  page-width=\"210MM\">"));
    } else {
        out.line(QStringLiteral("  page-height=\"210MM\""));
        out.line(QStringLiteral("  page-width=\"380MM\">"));
    }
    // The inner element's name is the shared layoutformat constant, used for both the opening and
    // the closing tag.
    const QLatin1String pageSequence(layoutformat::kPageSequenceElement);
    for (const char* l : {"</simple-page-master>", "</layout-master-set>", "<page-sequence>"})
        out.line(QLatin1String(l));
    out.line(QStringLiteral("<%1 page-master-name=\"PAGE0\">").arg(pageSequence));
    out.line(QStringLiteral("<flow section-name=\"xsl-body\">"));
    const auto g = [&](int v) { return unscaled(v, scale.geometry); };
    for (const LayoutBand& b : layout.bands) {
        if (b.name.isEmpty() || b.name == QLatin1String("MEZOK")) continue;
        // Position and size are unscaled, but minspace is written as held.
        out.line(QStringLiteral(
                     "<block ID=\"%1\" left=\"%2\" top=\"%3\" height=\"%4\" width=\"%5\" minspace=\"%6\" ")
                     .arg(quoted(b.name))
                     .arg(g(b.left))
                     .arg(g(b.top))
                     .arg(g(b.height))
                     .arg(g(b.width))
                     .arg(b.minSpace) +
                 borderPart(b.borderWidth));
        for (const LayoutElement& e : b.elements)
            writeElement(out, e, scale);
        out.line(QStringLiteral("</block>"));
    }
    out.line(QStringLiteral("</flow>"));
    out.line(QStringLiteral("</%1>").arg(pageSequence));
    for (const char* l : {"</page-sequence>", "</root>"})
        out.line(QLatin1String(l));
    return out.bytes();
}

QByteArray fieldListBytes(const QStringList& fields) {
    Lines out;
    out.line(QStringLiteral("<?xml version=\"1.0\"?>"));
    out.line(QStringLiteral("<MEZOK>"));
    QString items;
    // Each field, the last included, is followed by a comma; with no fields the line is empty.
    for (const QString& f : fields)
        items += f + QLatin1Char(',');
    out.line(items);
    out.line(QStringLiteral("</MEZOK>"));
    return out.bytes();
}

QString fieldListPathFor(const QString& layoutPath) {
    // Only the last ".FRM" is cut, found anywhere in the name and in any capitalisation:
    // "report.frm" gives "report.DEF", "x.frm.bak" gives "x.DEF", and "a.txt" gives "a.txt.DEF".
    const int at = layoutPath.toUpper().lastIndexOf(QLatin1String(".FRM"));
    return (at >= 0 ? layoutPath.left(at) : layoutPath) + QStringLiteral(".DEF");
}

bool saveEditorLayout(const ReportLayout& layout, const QString& layoutPath, const TemplateScale& scale,
                      QString* error) {
    // Both files are written to temporary names first; only when both are complete do they
    // replace the old ones, so a failed save leaves the old layout and field list together.
    // A field list already there in another capitalisation is the one replaced.
    QSaveFile frm(layoutPath), def(findFile(fieldListPathFor(layoutPath)));
    const QByteArray frmBytes = editorLayoutBytes(layout, scale), defBytes = fieldListBytes(layout.fields);
    // Both files are opened and filled before either is committed; a short write or a failed flush
    // stops with that file's error.
    for (auto [file, bytes] : {std::pair{&frm, &frmBytes}, std::pair{&def, &defBytes}}) {
        if (!file->open(QIODevice::WriteOnly) || file->write(*bytes) != bytes->size() || !file->flush()) {
            if (error) *error = cannotWrite(*file);
            return false; // the temporary files are dropped
        }
    }
    // Only here are the temporary files renamed over the old ones, the layout first.
    for (QSaveFile* file : {&frm, &def}) {
        if (!file->commit()) {
            if (error) *error = cannotWrite(*file);
            return false;
        }
    }
    return true;
}

} // namespace listerv
