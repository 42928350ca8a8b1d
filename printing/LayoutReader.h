#pragma once
// Reading layout files (".frm", Windows-1250 text in an XML-like form). Both dialects are read
// alike: the canonical form of LayoutWriter (XML declaration, DOCTYPE, attributes in the fixed
// order) and the designer's form (encoding declaration, no DOCTYPE, sections="3", attributes and
// style tags in another order). Attributes are taken by name; values may be quoted or bare
// (`left=100`). Unknown tags and attributes are ignored; a number that is not an integer reads
// as 0; texts longer than the model's limits are cut.
//
// A file whose structure is broken (no <DOCU>, an unterminated quote, a <SECTION> without its
// name, more than 51 sections, an element opened inside another or closed by another kind's tag,
// an element or the document left open at the end of the file) is refused with a Hungarian
// message that names the file and the line, rather than printed half.
#include "Layout.h"

#include <QByteArray>
#include <QString>

namespace layout {

/// Parses the bytes of a layout file into `out` (cleared first). `fileName` is only used in the
/// error message. False, with the message in `error`, when the file is malformed; `out` is then
/// left empty.
bool parse(const QByteArray& bytes, const QString& fileName, const FontScale& scale, Layout& out,
           QString* error = nullptr);

/// Loads the layout file `path` (the file name matched without regard to case) into `out`. A
/// missing file is no error: `out` stays empty and the result is true. False, with a Hungarian
/// message in `error` and `out` empty, when the file exists but cannot be read or is malformed.
bool load(const QString& path, const FontScale& scale, Layout& out, QString* error = nullptr);

} // namespace layout
