/*
 * Turns a Layout into the canonical file text and saves it to disk. write builds CRLF lines (XML
 * declaration, DOCTYPE, DOCU, then each section with its elements in file order, the reverse of
 * the model's drawing order) and encodes them to Windows-1250. It then checks that decoding gives
 * back the same text and that parse reads back the same section names and elements, compared by
 * sameWritten; any failure becomes a WriteError caught at the end, which leaves `out` empty. save
 * writes the bytes first, copies an existing file to its .bak, then replaces the .frm through
 * QSaveFile.
 */
#include "LayoutWriter.h"

#include "CodePage.h"
#include "FileLookup.h"
#include "FileReplace.h"
#include "LayoutReader.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace layout {

namespace {

struct WriteError {
    QString what;
};

// Names an element in messages; texts and file names are cut to 30 characters.
QString elementLabel(const Element& e) {
    switch (e.kind) {
    case Kind::Text: return QStringLiteral("TXT \"%1\"").arg(e.text.left(30));
    case Kind::Field: return QStringLiteral("FIELD \"%1\"").arg(e.name);
    case Kind::Line: return QStringLiteral("LINE");
    case Kind::Border: return QStringLiteral("BORDER");
    case Kind::Bitmap: return QStringLiteral("BMP \"%1\"").arg(e.text.left(30));
    }
    return {};
}

// A value with a quote or a line break is refused, because the reader ends a quoted value at the
// next quote and never lets a token span lines.
QString attr(const QString& value, const QString& where) {
    if (value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        throw WriteError{QStringLiteral("%1: az érték nem tartalmazhat idézőjelet vagy sortörést").arg(where)};
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// The text line of a TXT element, quoted when the bare form would not read back unchanged.
QString textLine(const QString& text, const QString& where) {
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        throw WriteError{QStringLiteral("%1: a szöveg nem tartalmazhat sortörést").arg(where)};
    // "=" is a delimiter of the reader: at either end of a bare text it would be lost.
    const bool bare = !text.isEmpty() && text == text.trimmed() && !text.contains(QLatin1Char('<')) &&
                      !text.contains(QLatin1Char('>')) && !text.startsWith(QLatin1Char('"')) &&
                      !text.startsWith(QLatin1Char('=')) && !text.endsWith(QLatin1Char('=')) &&
                      !text.contains(QLatin1String(" \"")) && !text.contains(QLatin1String("=\""));
    if (bare || text.isEmpty()) return text;
    // Quoting would be needed here, but a quote inside the text would end the quoted value early.
    if (text.contains(QLatin1Char('"')))
        throw WriteError{QStringLiteral("%1: a szöveg így nem írható ki (idézőjel és \"<\", \">\", szélső \"=\" vagy szélső szóköz együtt)").arg(where)};
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// All four coordinates are quoted, in the fixed order.
QString position(const Element& e) {
    return QStringLiteral("left=\"%1\" top=\"%2\" right=\"%3\" bottom=\"%4\"").arg(e.left).arg(e.top).arg(e.right).arg(e.bottom);
}

// A line, frame or picture with a name of its own (such as @UJLAP, which breaks the page) keeps
// it in a DATA tag, which every reader takes inside any element; the mask repeats the text (a
// picture's file name), which the DATA tag sets again. A picture whose name is only its file
// name cut short needs none.
QString dataTag(const Element& e, const QString& where) {
    const QString name = e.name.left(kMaxName);
    // The reader names a picture by its source, so a name equal to the cut file name already reads
    // back and needs no DATA tag.
    if (name.isEmpty() || (e.kind == Kind::Bitmap && name == e.text.left(kMaxName))) return {};
    return QStringLiteral("<DATA name=%1 mask=%2></DATA>").arg(attr(name, where), attr(e.text.left(kMaxText), where));
}

void writeElement(QString& o, const Element& e, const FontScale& scale) {
    const QString where = elementLabel(e);
    const QString nl = QStringLiteral("\r\n");
    auto fontLine = [&] {
        // The font size goes through scale.toFile; the opening style tags follow on the same line.
        QString line = QStringLiteral("    <font name=%1 size=\"%2\">").arg(attr(e.fontName.left(kMaxFontName), where)).arg(scale.toFile(e.fontSize));
        if (e.style & Bold) line += QStringLiteral("<b>");
        if (e.style & Italic) line += QStringLiteral("<i>");
        if (e.style & Underline) line += QStringLiteral("<ul>");
        return line + nl;
    };
    switch (e.kind) {
    case Kind::Text: {
        o += QStringLiteral("  <TXT ") + position(e) + QStringLiteral(">") + nl;
        o += fontLine();
        // A named TXT (such as @IFNOTKP) keeps its name in a DATA tag; its mask repeats the text,
        // which the text line sets again.
        if (!e.name.isEmpty())
            o += QStringLiteral("    <DATA name=%1 mask=%2></DATA>").arg(attr(e.name.left(kMaxName), where), attr(e.text.left(kMaxText), where)) + nl;
        o += QStringLiteral("      ") + textLine(e.text.left(kMaxText), where) + nl;
        QString close = QStringLiteral("    ");
        // The reader skips closing style tags, so their order does not affect what is read back.
        if (e.style & Underline) close += QStringLiteral("</ul>");
        if (e.style & Italic) close += QStringLiteral("</i>");
        if (e.style & Bold) close += QStringLiteral("</b>");
        o += close + QStringLiteral("</font>") + nl + QStringLiteral("  </TXT>") + nl;
        break;
    }
    case Kind::Field: {
        o += QStringLiteral("  <FIELD ") + position(e) + QStringLiteral(">") + nl;
        o += fontLine();
        o += QStringLiteral("    <DATA name=%1 mask=%2></DATA>").arg(attr(e.name.left(kMaxName), where), attr(e.text.left(kMaxText), where)) + nl;
        QString close = QStringLiteral("    ");
        if (e.style & Bold) close += QStringLiteral("</b>");
        if (e.style & Italic) close += QStringLiteral("</i>");
        if (e.style & Underline) close += QStringLiteral("</ul>");
        o += close + QStringLiteral("</font>") + nl + QStringLiteral("  </FIELD>") + nl;
        break;
    }
    // Lines, frames and pictures take one file line each, with their DATA and closing tags
    // included.
    case Kind::Line:
        o += QStringLiteral("  <LINE ") + position(e) + QStringLiteral(" size=\"%1\">").arg(e.size) + dataTag(e, where) +
             QStringLiteral("  </LINE>") + nl;
        break;
    case Kind::Border:
        o += QStringLiteral("  <BORDER ") + position(e) + QStringLiteral(" size=\"%1\" round=\"%2\">").arg(e.size).arg(e.round) +
             dataTag(e, where) + QStringLiteral("  </BORDER>") + nl;
        break;
    case Kind::Bitmap:
        // The source is always written; the reader takes it as both the text and the name of the
        // picture.
        o += QStringLiteral("  <BMP ") + position(e) + QStringLiteral(" source=%1 round=\"%2\">").arg(attr(e.text.left(kMaxText), where)).arg(e.round) +
             dataTag(e, where) + QStringLiteral("  </BMP>") + nl;
        break;
    }
}

// The name an element reads back with: a picture without one is named by its file.
QString writtenName(const Element& e) {
    if (e.kind == Kind::Bitmap && e.name.isEmpty()) return e.text.left(kMaxName);
    return e.name.left(kMaxName);
}

// What the file keeps of an element, so a written file can be checked against the model.
bool sameWritten(const Element& a, const Element& b, const FontScale& scale) {
    if (a.kind != b.kind || a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom ||
        writtenName(a) != b.name)
        return false;
    switch (a.kind) {
    case Kind::Text:
    case Kind::Field:
        // Font sizes are compared after a toFile and toInternal round trip, which is the value the
        // file gives back.
        return a.fontName.left(kMaxFontName) == b.fontName && scale.toInternal(scale.toFile(a.fontSize)) == b.fontSize &&
               a.style == b.style && a.text.left(kMaxText) == b.text;
    case Kind::Line: return a.size == b.size;
    case Kind::Border: return a.size == b.size && a.round == b.round;
    case Kind::Bitmap: return a.round == b.round && a.text.left(kMaxText) == b.text;
    }
    return false;
}

} // namespace

bool write(const Layout& layout, const QString& documentName, const FontScale& scale, QByteArray& out, QString* error) {
    const QString nl = QStringLiteral("\r\n");
    QString o;
    try {
        o += QStringLiteral("<?xml version=\"1.0\"?>") + nl;
        o += QStringLiteral("<!DOCTYPE DOCU SYSTEM \"layout.dtd\">") + nl;
        // The sections attribute holds the number of sections less one, or 0 when there are none.
        const int count = std::max(0, static_cast<int>(layout.sections.size()) - 1);
        o += QStringLiteral("<DOCU name=%1 sections=\"%2\">").arg(attr(documentName, QStringLiteral("DOCU"))).arg(count) + nl;
        for (const Section& s : layout.sections) {
            o += QStringLiteral("<SECTION name=%1>").arg(attr(s.name, QStringLiteral("SECTION"))) + nl;
            // The model keeps reverse file order, which the reader turns round again, so walking
            // it backwards writes file order.
            for (auto it = s.elements.rbegin(); it != s.elements.rend(); ++it) writeElement(o, *it, scale);
            o += QStringLiteral("</SECTION>") + nl;
        }
        o += QStringLiteral("</DOCU>") + nl;
        out = codepage::toCp1250(o);
        // Characters that Windows-1250 cannot hold change on the way back, so a difference here
        // means a character would be lost.
        if (codepage::fromCp1250(out) != o)
            throw WriteError{QStringLiteral("olyan betűt tartalmaz, amely a fájl kódlapjában (Windows-1250) nem írható le")};
        // Safety net: the file must read back as the model it was written from.
        Layout back;
        QString parseError;
        // The bytes are parsed exactly as a later load would parse them.
        if (!parse(out, documentName, scale, back, &parseError)) throw WriteError{parseError};
        bool same = back.sections.size() == layout.sections.size();
        for (size_t i = 0; same && i < layout.sections.size(); ++i) {
            const auto& a = layout.sections[i].elements;
            const auto& b = back.sections[i].elements;
            same = layout.sections[i].name == back.sections[i].name && a.size() == b.size();
            for (size_t j = 0; same && j < a.size(); ++j) {
                same = sameWritten(a[j], b[j], scale);
                if (!same)
                    throw WriteError{QStringLiteral("a(z) \"%1\" szakasz %2 eleme nem írható ki változatlanul")
                                         .arg(layout.sections[i].name, elementLabel(a[j]))};
            }
        }
        // Reached when the section count, a section's name or its element count differs.
        if (!same) throw WriteError{QStringLiteral("a szakaszok nem írhatók ki változatlanul")};
    } catch (const WriteError& e) {
        // Nothing half-written is left in `out`.
        out.clear();
        if (error) *error = QStringLiteral("A nyomtatási kép nem menthető: %1.").arg(e.what);
        return false;
    }
    return true;
}

bool save(Layout& layout, const QString& path, const FontScale& scale, QString* error, QString* savedPath) {
    const QFileInfo given(path);
    const QString folder = given.path();
    // Any extension is replaced by ".frm": "x.txt" and "x" both give "x.frm"; "a.b.c" gives
    // "a.b.frm".
    const QString base = given.fileName().contains(QLatin1Char('.')) ? given.completeBaseName() : given.fileName();
    const QString target = findFile(folder, base + QStringLiteral(".frm"));
    const QFileInfo targetInfo(target);
    // The backup is named from the target's base with ".bak".
    const QString backup = findFile(folder, targetInfo.completeBaseName() + QStringLiteral(".bak"));

    QByteArray bytes;
    // The layout is written and checked before any file is touched, so a refused layout leaves the
    // disk as it was.
    if (!write(layout, targetInfo.fileName(), scale, bytes, error)) return false;

    // A backup is only made of an existing file; if making it fails, the target is not
    // overwritten.
    if (targetInfo.exists()) {
        QString why;
        if (!filereplace::copyReplacing(target, backup, &why)) {
            if (error) *error = QStringLiteral("A(z) \"%1\" biztonsági másolata nem készíthető el: %2").arg(backup, why);
            return false;
        }
    }
    // QSaveFile writes to a temporary file, and only commit() replaces the target.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = QStringLiteral("A(z) \"%1\" nyomtatási kép nem írható: %2").arg(target, file.errorString());
        file.cancelWriting();
        return false;
    }
    // Cleared only after the file has been committed.
    layout.modified = false;
    if (savedPath) *savedPath = target;
    return true;
}

} // namespace layout
