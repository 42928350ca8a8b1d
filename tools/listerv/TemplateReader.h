#pragma once
// Reading a report layout (".frm") and its field list (".def") into a ReportLayout. Both forms
// are read: the one the report writer produces (encoding declaration, "repeatnewpage", text
// elements only) and the one the layout editor saves (no declaration, other attribute order,
// "word-wrap", picture and line elements). The files are Windows-1250 bytes; a small tolerant
// tag parser of its own reads them, so a damaged file gives what could be read, never a crash.
// QtCore only.
#include "ReportLayout.h"

#include <QByteArray>
#include <QString>

namespace listerv {

/// Positions and sizes read are multiplied by `geometry` and font sizes by `font`, then rounded
/// (the layout editor shows its bands at a window factor).
struct TemplateScale {
    double geometry = 1.0;
    double font = 1.0;
};

/// The field list: empties the layout (bands, elements and fields; the field list is read
/// first), then reads the names. False with a Hungarian `error` when the file cannot be opened.
bool readFieldList(const QString& path, ReportLayout& layout, QString* error = nullptr);
/// The layout: bands and elements are added to `layout` (at most 10 bands of 80 elements each).
/// False with a Hungarian `error` when the file cannot be opened.
bool readLayout(const QString& path, ReportLayout& layout, QString* error = nullptr,
                const TemplateScale& scale = {});

/// The same from bytes (no file; nothing can fail).
void parseFieldList(const QByteArray& bytes, ReportLayout& layout);
void parseLayout(const QByteArray& bytes, ReportLayout& layout, const TemplateScale& scale = {});

/// The Hungarian message for a file that cannot be opened for reading.
QString cannotOpenMessage(const QString& path, const QString& reason);

} // namespace listerv
