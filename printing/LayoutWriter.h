#pragma once
// Writing layout files in the canonical form:
//
//   <?xml version="1.0"?>
//   <!DOCTYPE DOCU SYSTEM "layout.dtd">
//   <DOCU name="FILE" sections="COUNT-1">
//   <SECTION name="NAME">   elements   </SECTION>   (for each section)
//   </DOCU>
//
// with one element as TXT (font line, text line, closing style tags), FIELD (font line, DATA
// line), or a one-line LINE, BORDER or BMP. Elements are written in file order, i.e. each
// section's list back to front, so that reading the file gives the same model (see Layout.h).
//
// A value that the reader could not give back unchanged is refused instead of being written
// damaged: a double quote in an attribute value, a text that needs quoting (it holds "<" or ">",
// or starts or ends with a blank) and holds a double quote, a line break, or a letter that
// Windows-1250 lacks. Texts that need it are written quoted.
#include "Layout.h"

#include <QByteArray>
#include <QString>

namespace layout {

/// The canonical bytes (Windows-1250) of `layout`, with `documentName` in the DOCU tag. Values
/// longer than the model's limits are written cut. False, with a Hungarian message, when a value
/// cannot be written so that it reads back the same.
bool write(const Layout& layout, const QString& documentName, const FontScale& scale, QByteArray& out,
           QString* error = nullptr);

/// Saves `layout` as `path` with its extension replaced by ".frm" (an existing file of that name
/// in any capitalisation is the one replaced). An existing file is first copied to the same name
/// with ".bak" (replacing an older ".bak"); the new content is written to a temporary file that
/// is renamed into place, so a crash leaves the old or the new layout, never half a file.
/// Clears `layout.modified`. `savedPath` receives the path written. False, with a Hungarian
/// message, when nothing was written (the old file and its ".bak" are then untouched, or the
/// ".bak" holds the old file).
bool save(Layout& layout, const QString& path, const FontScale& scale, QString* error = nullptr,
          QString* savedPath = nullptr);

} // namespace layout
