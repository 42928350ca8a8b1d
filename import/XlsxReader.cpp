// Office Open XML workbooks (.xlsx): the first worksheet read whole at opening, its parts taken
// from the archive with a size cap each (a small archive may unpack to gigabytes) and parsed
// with Qt's XML stream reader.
#include "SpreadsheetReaders.h"

#include "ZipArchive.h"

#include <QDir>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <vector>

namespace spreadsheet::detail {

namespace {

using Status = OpenResult::Status;

// 16LL << 20 is 16 MiB and 256LL << 20 is 256 MiB. Each cap goes to ziparchive::readEntry, so it
// limits how many bytes one part may unpack to.
constexpr qint64 kSmallPartCap = 16LL << 20;   // workbook, relationships, styles
constexpr qint64 kLargePartCap = 256LL << 20;  // the worksheet and the shared strings
// These limits bound what parseReference and the row numbers in readSheet accept. Column 16384 is
// XFD: parseReference computes 24·676 + 6·26 + 4 for X, F and D.
constexpr int kMaxColumns = 16384;              // A..XFD
constexpr int kMaxRows = 1048576;

/// Texts in the workbook's XML carry characters XML cannot hold as "_xHHHH_" ("_x000D_" for a
/// carriage return, "_x005F_" for the "_" of a text that looks like such an escape).
QString decodeEscapes(const QString& text) {
    // A text with no "_x" in it is returned as it is, so most texts skip the
    // character-by-character copy.
    if (!text.contains(QLatin1String("_x"))) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape needs seven characters, from "_" at i to "_" at i + 6, so i + 6 must still be
        // inside the text. For "_x000D_" at i = 0, the four characters "000D" parse as hex 13.
        if (text.at(i) == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x' && text.at(i + 6) == u'_') {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            // When the four characters are not hex, nothing is decoded: the "_" is copied as an
            // ordinary character and the scan goes on from the next one.
            if (ok) {
                out += QChar(char16_t(code));
                // This jump plus the loop's ++i moves past all seven characters of the escape, so
                // the closing "_" is not read again as the start of a new one.
                i += 6;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

/// "B7" as column 1 and row 7. 0 for a valid reference, 1 for a malformed one, 2 for one beyond
/// XFD1048576.
int parseReference(QStringView ref, int* column, int* row) {
    qsizetype i = 0;
    qint64 col = 0, r = 0;
    for (; i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 128; ++i) {
        // Three letters already reach XFD, so a fifth letter returns 2 at once, before col grows
        // any further. Four letters pass through and fail the range check below, since "AAAA"
        // gives 18279.
        if (i >= 4) return 2;
        col = col * 26 + (ref.at(i).toUpper().unicode() - u'A' + 1);
    }
    const qsizetype letters = i;
    for (; i < ref.size() && ref.at(i) >= u'0' && ref.at(i) <= u'9'; ++i) {
        // A ninth digit returns 2 at once, so r holds at most eight digits and cannot overflow
        // before the range check.
        if (i - letters >= 8) return 2;
        r = r * 10 + (ref.at(i).unicode() - u'0');
    }
    // Non-ASCII letters stop the letter loop and end up here as trailing characters. "7" (no
    // letters), "B" (no digits), "B7x" (trailing text) and "B0" (row 0) all return 1. column and
    // row are written only when 0 is returned.
    if (letters == 0 || i == letters || i != ref.size() || r == 0) return 1;
    if (col > kMaxColumns || r > kMaxRows) return 2;
    *column = int(col - 1);
    *row = int(r);
    return 0;
}

/// A number format that shows a date or a time: a y, m, d, h or s outside quoted texts, brackets
/// ("[Red]", "[$-40E]") and escaped characters ("\\-", "_)", "*-").
bool isDateFormat(QStringView code) {
    // "General" in any case, and the text format "@", are never dates, even though "General"
    // contains the letters e, n and r.
    if (code.compare(u"General", Qt::CaseInsensitive) == 0 || code == u"@") return false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        // Letters are lowered first, so "DD.MM.YYYY" counts as well as "dd.mm.yyyy".
        const char16_t c = QChar::toLower(code.at(i).unicode());
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            // An unclosed quote or bracket ends the scan with false, instead of reading the rest
            // of the code as format letters.
            if (close < 0) return false;
            i = close;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0) return false;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // A backslash, "_" or "*" makes the next character literal, so the "-" in "\-" is
            // skipped. For the same reason, a "d" written as "\d" does not make the format a date.
            ++i;
        } else if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's') {
            return true;
        }
    }
    return false;
}

// Bijective base 26, the inverse of parseReference's 0-based column. For column 27, n = 28 gives
// "B", then n = 1 gives "A", so the name is "AB". Here it only names cells in error messages.
QString columnName(int column) {
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// How readSheet turns a cell's value into text: look a shared text up by index, decode escapes in
// a text, reformat an ISO date, or keep or reformat a number, possibly as a date.
enum class CellType { Number, SharedString, Text, IsoDate };

/// The cell's "t": a shared text ("s"), a text of its own ("inlineStr", a formula's text "str",
/// an error "e", a boolean "b" as 0 or 1), an ISO date ("d"), else a number ("n").
CellType cellType(QStringView t) {
    // A missing "t", "n" or any unknown value all fall through to Number.
    if (t == u"s") return CellType::SharedString;
    if (t == u"inlineStr" || t == u"str" || t == u"e" || t == u"b") return CellType::Text;
    if (t == u"d") return CellType::IsoDate;
    return CellType::Number;
}

/// A number written as numberText writes it: "-"?, an integer part without leading zeros, a
/// fraction without trailing zeros, at most 15 significant digits (a double holds every such
/// decimal exactly enough to give it back as its shortest form), not "-0".
bool isShortestNumber(QStringView v) {
    // Examples: "0.5" and "-12" pass. "12.50" fails (trailing zero), "007" fails (leading zero),
    // "1e5" fails, "1." fails (empty fraction) and "-0" fails. Zeros after the first non-zero
    // digit count as significant, so "100" has 3 significant digits.
    qsizetype i = 0;
    if (i < v.size() && v.at(i) == u'-') ++i;
    const qsizetype intStart = i;
    int significant = 0;
    bool nonZero = false;
    for (; i < v.size() && v.at(i).isDigit() && v.at(i).unicode() < 128; ++i) {
        if (v.at(i) != u'0') nonZero = true;
        if (nonZero) ++significant;
    }
    const qsizetype intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && v.at(intStart) == u'0')) return false;
    if (i < v.size()) {
        if (v.at(i) != u'.') return false;
        const qsizetype fracStart = ++i;
        for (; i < v.size() && v.at(i).isDigit() && v.at(i).unicode() < 128; ++i) {
            if (v.at(i) != u'0') nonZero = true;
            if (nonZero) ++significant;
        }
        if (i != v.size() || i == fracStart || v.at(i - 1) == u'0') return false;
    }
    // A value with no non-zero digit is accepted only without a sign, which lets "0" through and
    // rejects "-0".
    return significant <= 15 && (nonZero || intStart == 0);
}

// Built-in number format ids 14 to 22 and 45 to 47 are dates or times. They need no numFmt entry
// in the styles part.
bool isBuiltInDateFormat(int id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); }

/// The attribute `name` whatever its namespace prefix.
QStringView attribute(const QXmlStreamAttributes& attributes, QStringView name) {
    // Only the local name is compared, so "r:id" and "id" both match "id", and the first match
    // wins. When the attribute is absent, the empty view makes isEmpty() true and toInt fail.
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == name) return a.value();
    return {};
}

// One object per file. read() runs the parts in a fixed order, and each step leaves state for the
// later ones: the sheet's relationship id, the part names, the shared texts and the date styles.
class XlsxWorkbook {
public:
    explicit XlsxWorkbook(const QString& path) : path_(path) {}
    OpenResult read();

private:
    bool readPart(const QString& name, qint64 cap, QByteArray* bytes);
    bool fail(const QString& part, const QString& reason);
    bool xmlFailed(const QXmlStreamReader& xml, const QString& part);
    bool readWorkbook();
    bool readRelationships();
    bool readSharedStrings();
    bool readStyles();
    bool readSheet();
    QString inlineText(QXmlStreamReader& xml);
    QString target(const QString& relative) const;

    QString path_;
    // Every entry name in the archive. readPart and the optional parts check it before unpacking
    // anything.
    QSet<QString> entries_;
    // Set by fail, xmlFailed or readPart. read() returns it as the message of the WrongFormat
    // result.
    QString error_;
    // The relationship id of the workbook's first <sheet>. readRelationships needs it to find the
    // worksheet part.
    QString sheetRelation_;
    QString sheetPart_;
    // These defaults stay in force when there is no relationships part, or when it names no
    // shared-strings or styles relationship.
    QString stringsPart_ = QStringLiteral("xl/sharedStrings.xml");
    QString stylesPart_ = QStringLiteral("xl/styles.xml");
    bool date1904_ = false;
    // Kept in <si> order, so the index in a shared-string cell's <v> picks the entry at that
    // position.
    std::vector<QString> strings_;
    // Indexed by a cell's "s" attribute, which is its position in <cellXfs>. An entry is true when
    // that style's number format shows a date or time.
    std::vector<bool> dateStyles_;
    // Moved into the StoredSheet once every step has succeeded.
    CellStore cells_;
};

OpenResult XlsxWorkbook::read() {
    QString error;
    const QStringList names = ziparchive::entryNames(path_, &error);
    // entryNames gives an empty list both for an empty archive and on a read error. The error text
    // is used when there is one.
    if (names.isEmpty()) return failure(Status::WrongFormat, error.isEmpty() ? QStringLiteral("Üres ZIP archívum.") : error);
    entries_ = QSet<QString>(names.begin(), names.end());
    // The order matters: relationships need sheetRelation_ from the workbook, and the sheet needs
    // strings_ and dateStyles_. The first step that fails stops the chain, and its error_ is
    // reported.
    if (!readWorkbook() || !readRelationships() || !readSharedStrings() || !readStyles() || !readSheet())
        return failure(Status::WrongFormat, error_);
    return OpenResult{Status::Ok, std::make_unique<StoredSheet>(Format::Xlsx, std::move(cells_)), {}};
}

bool XlsxWorkbook::fail(const QString& part, const QString& reason) {
    // Returns false so that a caller can write "return fail(...)". The message reads "part:
    // reason".
    error_ = part + QStringLiteral(": ") + reason;
    return false;
}

bool XlsxWorkbook::readPart(const QString& name, qint64 cap, QByteArray* bytes) {
    if (!entries_.contains(name)) return fail(name, QStringLiteral("hiányzik a munkafüzetből"));
    QString error;
    // An archive error, for example from the cap, replaces error_ with the archive's own text.
    // That text is not prefixed with the part name.
    if (!ziparchive::readEntry(path_, name, bytes, cap, &error)) {
        error_ = error;
        return false;
    }
    return true;
}

bool XlsxWorkbook::xmlFailed(const QXmlStreamReader& xml, const QString& part) {
    // Returns true when the reader stopped on an error, which is the opposite sense to fail, and
    // then fills error_ with the reason plus line and column.
    if (!xml.hasError()) return false;
    QString reason;
    switch (xml.error()) {
    // CustomError comes from the raiseError calls in this file, so their own texts are kept. Other
    // errors get a general reason.
    case QXmlStreamReader::CustomError: reason = xml.errorString(); break;
    case QXmlStreamReader::PrematureEndOfDocumentError: reason = QStringLiteral("az XML idő előtt véget ér"); break;
    case QXmlStreamReader::NotWellFormedError: reason = QStringLiteral("az XML szerkezete hibás"); break;
    default: reason = QStringLiteral("hibás XML"); break;
    }
    fail(part, QStringLiteral("%1 (%2. sor, %3. oszlop)").arg(reason).arg(xml.lineNumber()).arg(xml.columnNumber()));
    return true;
}

QString XlsxWorkbook::target(const QString& relative) const {
    // Relationship targets are relative to the "xl/" folder, and a leading "/" means the archive
    // root. "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and "../x.xml" is cleaned
    // to "x.xml".
    if (relative.startsWith(u'/')) return QDir::cleanPath(relative.mid(1));
    return QDir::cleanPath(QStringLiteral("xl/") + relative);
}

bool XlsxWorkbook::readWorkbook() {
    const QString part = QStringLiteral("xl/workbook.xml");
    QByteArray bytes;
    if (!readPart(part, kSmallPartCap, &bytes)) return false;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"workbookPr") {
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView d = attribute(attributes, u"date1904");
            // Any other value, or no attribute at all, selects the 1900 date system.
            date1904_ = d == u"1" || d == u"true";
        } else if (xml.name() == u"sheet" && sheetRelation_.isEmpty()) {
            // The relationship id ("r:id") is the one "id" attribute in a namespace.
            for (const QXmlStreamAttribute& a : xml.attributes())
                if (a.name() == u"id" && !a.namespaceUri().isEmpty()) sheetRelation_ = a.value().toString();
            // raiseError ends the loop, because atEnd() is true once the reader has an error.
            // xmlFailed then reports the message.
            if (sheetRelation_.isEmpty()) xml.raiseError(QStringLiteral("a munkalap hivatkozása hiányzik"));
        }
    }
    if (xmlFailed(xml, part)) return false;
    // The workbook lists no <sheet> at all.
    if (sheetRelation_.isEmpty()) return fail(part, QStringLiteral("a munkafüzetben nincs munkalap"));
    return true;
}

bool XlsxWorkbook::readRelationships() {
    const QString part = QStringLiteral("xl/_rels/workbook.xml.rels");
    // Without a relationships part the worksheet is taken from its usual place, and the text and
    // style parts keep their defaults.
    if (!entries_.contains(part)) {
        sheetPart_ = QStringLiteral("xl/worksheets/sheet1.xml");
        return true;
    }
    QByteArray bytes;
    if (!readPart(part, kSmallPartCap, &bytes)) return false;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"Relationship") continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString to = target(attribute(attributes, u"Target").toString());
        const QStringView type = attribute(attributes, u"Type");
        if (attribute(attributes, u"Id") == sheetRelation_) {
            // The raised error ends the loop, and xmlFailed reports it even though sheetPart_ has
            // already been set.
            if (attribute(attributes, u"TargetMode") == u"External") xml.raiseError(QStringLiteral("a munkalap külső állományban van"));
            sheetPart_ = to;
        } else if (type.endsWith(u"/sharedStrings")) {
            stringsPart_ = to;
        } else if (type.endsWith(u"/styles")) {
            stylesPart_ = to;
        }
    }
    if (xmlFailed(xml, part)) return false;
    // No Relationship carried the sheet's id.
    if (sheetPart_.isEmpty()) return fail(part, QStringLiteral("az első munkalap nem található"));
    return true;
}

bool XlsxWorkbook::readSharedStrings() {
    // Without the part, strings_ stays empty, and any shared-string cell with a value is then
    // reported as a missing text.
    if (!entries_.contains(stringsPart_)) return true;  // a workbook without texts, or with inline ones
    QByteArray bytes;
    if (!readPart(stringsPart_, kLargePartCap, &bytes)) return false;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"sst") {
                bool ok = false;
                const qsizetype count = attribute(xml.attributes(), u"uniqueCount").toInt(&ok);
                // The declared count is capped at one entry per 8 bytes of the part, so a false
                // uniqueCount cannot force a huge allocation. For example, 1e9 in a 1 MiB part
                // reserves at most 131072.
                if (ok && count > 0) strings_.reserve(size_t(qMin<qsizetype>(count, bytes.size() / 8)));
            } else if (xml.name() == u"si") {
                // inlineText consumes the <si> element through its end tag, so this loop picks up
                // again after </si>.
                strings_.push_back(inlineText(xml));
            }
        }
    }
    return !xmlFailed(xml, stringsPart_);
}

QString XlsxWorkbook::inlineText(QXmlStreamReader& xml) {
    // A plain text (<t>) or the runs of a rich text (<r><t>); the phonetic reading (<rPh>) is not
    // part of the text.
    QString text;
    // The caller has just read the opening <si> or <is>, so depth 1 stands for that element.
    // readElementText and skipCurrentElement consume their own end tags, so only other nested
    // elements change the depth. The loop stops at the matching end tag.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"t") {
                // The runs are joined in order: <r><t>Ab</t></r><r><t>c</t></r> gives "Abc".
                text += xml.readElementText();
            } else if (xml.name() == u"rPh") {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return decodeEscapes(text);
}

bool XlsxWorkbook::readStyles() {
    if (!entries_.contains(stylesPart_)) return true;
    QByteArray bytes;
    if (!readPart(stylesPart_, kSmallPartCap, &bytes)) return false;
    QXmlStreamReader xml(bytes);
    QSet<int> customDates;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt") {
                bool ok = false;
                const QXmlStreamAttributes attributes = xml.attributes();
                const int id = attribute(attributes, u"numFmtId").toInt(&ok);
                // customDates must be complete before the xf entries are read. This relies on the
                // numFmt elements coming before <cellXfs> in the part.
                if (ok && isDateFormat(attribute(attributes, u"formatCode"))) customDates.insert(id);
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                bool ok = false;
                const int id = attribute(xml.attributes(), u"numFmtId").toInt(&ok);
                // One entry per xf, in order. numFmtId 14 gives true, a custom 164 with
                // "yyyy-mm-dd" gives true, and a missing id gives false.
                dateStyles_.push_back(ok && (customDates.contains(id) || isBuiltInDateFormat(id)));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return !xmlFailed(xml, stylesPart_);
}

bool XlsxWorkbook::readSheet() {
    QByteArray bytes;
    if (!readPart(sheetPart_, kLargePartCap, &bytes)) return false;
    // About 40 bytes per cell is assumed, with the reserve capped at 1 << 22 (4194304) cells.
    cells_.reserve(qMin<qsizetype>(bytes.size() / 40, 1 << 22));
    QXmlStreamReader xml(bytes);
    const DateSystem dates = date1904_ ? DateSystem::Excel1904 : DateSystem::Excel1900;
    // The last row and column seen, used for rows and cells that have no reference. A column of -1
    // makes the next unreferenced cell land in column A.
    int row = 0, column = -1;
    const auto badReference = [&](int code, QStringView ref) {
        xml.raiseError(code == 2 ? QStringLiteral("a(z) %1 cella a munkalap határán (XFD1048576) túl van").arg(ref)
                                 : QStringLiteral("hibás cellahivatkozás: \"%1\"").arg(ref));
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"row") {
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView r = attribute(attributes, u"r");
            bool ok = true;
            // A row without "r" follows the one before it, so the first such row becomes 1.
            const qint64 number = r.isEmpty() ? qint64(row) + 1 : r.toLongLong(&ok);
            if (!ok || number < 1) {
                xml.raiseError(QStringLiteral("hibás sorszám: \"%1\"").arg(r));
            } else if (number > kMaxRows) {
                xml.raiseError(QStringLiteral("a(z) %1. sor a munkalap határán (1048576) túl van").arg(number));
            } else {
                row = int(number);
            }
            // Each row restarts the column, so the first unreferenced cell of the row lands in
            // column A.
            column = -1;
            continue;
        }
        if (xml.name() != u"c") continue;

        bool styleOk = false;
        int style = 0;
        CellType type = CellType::Number;
        {
            // Read in place and let go before the reader moves on (a copy held would make it copy
            // its buffer).
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView ref = attribute(attributes, u"r");
            type = cellType(attribute(attributes, u"t"));
            style = attribute(attributes, u"s").toInt(&styleOk);
            if (ref.isEmpty()) {
                // A cell without its reference follows the one before it.
                if (row == 0) row = 1;
                if (++column >= kMaxColumns) {
                    // Column 16384 would be the one after XFD, so it is named "XFE" in the
                    // message.
                    badReference(2, QStringLiteral("XFE%1").arg(row));
                    break;
                }
            } else if (const int code = parseReference(ref, &column, &row)) {
                badReference(code, ref);
                // The break leaves the whole loop. xmlFailed reports the raised error after it.
                break;
            }
        }
        const auto cellName = [&] { return columnName(column) + QString::number(row); };
        QString value;
        bool inlineString = false;
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            // <v>, <is> and skipped children all consume their own end tags, so the first end
            // element met here is </c>. An empty <c/> reaches it straight away and keeps an empty
            // value.
            if (xml.isEndElement()) break;  // </c>
            if (!xml.isStartElement()) continue;
            if (xml.name() == u"v") {
                value = xml.readElementText();
            } else if (xml.name() == u"is") {
                value = inlineText(xml);
                inlineString = true;
            } else {
                xml.skipCurrentElement();  // the formula and extensions
            }
        }
        if (xml.hasError()) break;

        QString text;
        // An inline text is used whatever the cell's "t" says.
        if (inlineString) {
            text = value;
        } else if (type == CellType::SharedString) {
            bool ok = false;
            const qint64 index = QStringView(value).trimmed().toLongLong(&ok);
            // An empty <v> gives an empty cell. A value that is not an integer, or is outside
            // strings_, is an error. So is an empty value with no shared-strings part.
            if (!value.isEmpty() && (!ok || index < 0 || index >= qint64(strings_.size()))) {
                xml.raiseError(QStringLiteral("a(z) %1 cella nem létező szövegre hivatkozik").arg(cellName()));
                break;
            }
            if (ok) text = strings_[size_t(index)];
        } else if (type == CellType::Text) {
            text = decodeEscapes(value);
        } else if (type == CellType::IsoDate) {
            text = isoDateText(value);
            // When isoDateText gives nothing back, the raw value is kept as the cell's text.
            if (text.isEmpty()) text = value;
        } else if (!value.isEmpty()) {
            // A missing, negative or out-of-range "s" means the cell is not a date.
            const bool date = styleOk && style >= 0 && size_t(style) < dateStyles_.size() && dateStyles_[size_t(style)];
            // A value already in numberText's shortest form is kept as written, which avoids a
            // round trip through double. "1.50" or "1e5" is parsed and rewritten, and a date is
            // always parsed.
            if (!date && isShortestNumber(value)) {
                text = value;  // already as numberText would write it
            } else {
                bool ok = false;
                const double number = QStringView(value).trimmed().toDouble(&ok);
                // Unparseable text, and values such as "inf" that parse to a non-finite double,
                // are errors.
                if (!ok || !std::isfinite(number)) {
                    xml.raiseError(QStringLiteral("a(z) %1 cellában hibás szám: \"%2\"").arg(cellName(), value));
                    break;
                }
                text = date ? serialDateText(number, dates) : numberText(number);
            }
        }
        // Every cell is stored, including those whose text is empty.
        cells_.set(column, row, text);
    }
    return !xmlFailed(xml, sheetPart_);
}

} // namespace

// A fresh XlsxWorkbook for each call, so no state carries over from one file to the next.
OpenResult openXlsx(const QString& path) { return XlsxWorkbook(path).read(); }

} // namespace spreadsheet::detail
