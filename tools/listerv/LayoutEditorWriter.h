#pragma once
// The report layout as the layout editor saves it: the ".frm" layout in the editor's form
// (Windows-1250 text, no encoding declaration, one item a line) and the ".def" field list beside
// it. Positions, sizes and font sizes are divided by the editor's window and font factors, so
// the files hold unscaled values; the two values of a line's "inline-rule" stay as on the
// screen. Files are written through a temporary name and renamed, so an interrupted save keeps
// the old file. QtCore only.
#include "ReportLayout.h"
#include "TemplateReader.h"

#include <QByteArray>
#include <QString>

namespace listerv {

/// The ".frm" bytes of `layout` (every band except "MEZOK" and unnamed ones, in order).
QByteArray editorLayoutBytes(const ReportLayout& layout, const TemplateScale& scale = {});
/// The ".def" bytes: every field followed by "," on one line between "<MEZOK>" and "</MEZOK>".
QByteArray fieldListBytes(const QStringList& fields);

/// The field list beside a layout: the name up to ".FRM" (compared upper-cased) + ".DEF", or the
/// name + ".DEF" when it holds no ".FRM".
QString fieldListPathFor(const QString& layoutPath);

/// Writes the layout as `layoutPath` and the field list beside it. False with a Hungarian
/// `error` when either cannot be written; a file not written keeps its old content.
bool saveEditorLayout(const ReportLayout& layout, const QString& layoutPath, const TemplateScale& scale = {},
                      QString* error = nullptr);

} // namespace listerv
