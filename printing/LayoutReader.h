#pragma once
// Reading layout files (".frm", Windows-1250 text in an XML-like form). Both dialects are read
// alike: the canonical form of LayoutWriter (XML declaration, DOCTYPE, attributes in the fixed
// order) and the designer's form (encoding declaration, no DOCTYPE, sections="3", attributes and
// style tags in another order, the text followed by its closing tags on one line). Attributes are
// taken by name; values may be quoted or bare (`left=100`). Unknown tags and attributes are
// ignored; a number that is not an integer reads as 0; texts longer than the model's limits are
// cut; coordinates, pen widths and overprint counts are held within the model's bounds.
//
// A damaged file is read as far as it can be, as the print always took it: an unterminated
// quote runs to the end of its line, sections past the 51st are skipped, an element left open
// (another element, section or the end comes first) is left out, a closing tag of another kind
// closes the open element, a missing </DOCU> ends the document at the end of the file. Each such
// mend is noted in the layout's `readWarnings`. Only a file without <DOCU> (not a layout) and a
// file over kMaxFileBytes are refused. Reading takes time in proportion to the file's size.
#include "Layout.h"

#include <QByteArray>
#include <QString>

namespace layout {

/// Parses the bytes of a layout file into `out` (cleared first; mends in `out.readWarnings`).
/// `fileName` is only used in messages. False, with the message in `error`, when the bytes are
/// no layout or too large; `out` is then left empty.
bool parse(const QByteArray& bytes, const QString& fileName, const FontScale& scale, Layout& out,
           QString* error = nullptr);

/// Loads the layout file `path` (the file name matched without regard to case) into `out`. A
/// missing file is no error: `out` stays empty and the result is true. False, with a Hungarian
/// message in `error` and `out` empty, when the file exists but cannot be read, is too large or
/// is no layout.
bool load(const QString& path, const FontScale& scale, Layout& out, QString* error = nullptr);

/// The message that shows the user a layout's read warnings (the first few of them), or an empty
/// text when there are none.
QString warningMessage(const QString& fileName, const QStringList& warnings);

} // namespace layout
