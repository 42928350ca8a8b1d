/*
 * Turns layout and field-list bytes into a ReportLayout. parseMarkup walks the bytes once and
 * reports start tags with their attributes, end tags and the text between tags to an Events set.
 * Builder turns those events into bands, elements and the field list. Builder keeps one stack
 * entry per open block, so each block end knows whether it closes a band, an element or an ignored
 * block. An element is built in pendingElement_ and is appended to the last band only when its
 * block closes; text is gathered only while an inline-sequence or a field list is open.
 */
#include "TemplateReader.h"

#include "CodePage.h"
#include "SystemError.h"

#include <QFile>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace listerv {
namespace {

// Raw undecoded bytes; a quoted value has its quotes removed.
struct Attribute {
    QByteArray name;
    QByteArray value;
};

/// Tag and character-data events of a tolerant XML-like parser: start tags with their
/// attributes, end tags (also for "<x/>"), and the character data between tags. Comments,
/// declarations and processing instructions are skipped; anything malformed ends the tag
/// at the next '>' or the end of the input. Every step moves forward, so it always ends.
struct Events {
    // Gets the tag as written, with case kept, and the attributes in file order; duplicates are
    // kept.
    std::function<void(const QByteArray& tag, const std::vector<Attribute>& attrs)> start;
    std::function<void(const QByteArray& tag)> end;
    std::function<void(const QByteArray& text)> text;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Text and attribute values are passed on as raw bytes; entities are not decoded here.
void parseMarkup(const QByteArray& in, const Events& ev) {
    const char* p = in.constData();
    const qsizetype n = in.size();
    qsizetype i = 0;
    while (i < n) {
        if (p[i] != '<') {
            const qsizetype from = i;
            while (i < n && p[i] != '<') ++i;
            if (ev.text) ev.text(QByteArray(p + from, i - from));
            continue;
        }
        ++i;  // past '<'
        // A "<!--" comment runs to "-->", and any other "<!" or "<?" runs to the next '>'. Without
        // a close, the rest of the input is skipped.
        if (i < n && (p[i] == '?' || p[i] == '!')) {
            const bool comment = i + 2 < n && p[i] == '!' && p[i + 1] == '-' && p[i + 2] == '-';
            if (comment) {
                const qsizetype close = in.indexOf("-->", i + 3);
                i = close < 0 ? n : close + 3;
            } else {
                const qsizetype close = in.indexOf('>', i);
                i = close < 0 ? n : close + 1;
            }
            continue;
        }
        // The tag name stops at a space, '>', '/' or '<'. A '<' inside a tag ends the tag without
        // being consumed, so the outer loop starts a new tag there.
        const bool closing = i < n && p[i] == '/';
        if (closing) ++i;
        const qsizetype nameFrom = i;
        while (i < n && !isSpace(p[i]) && p[i] != '>' && p[i] != '/' && p[i] != '<') ++i;
        const QByteArray tag(p + nameFrom, i - nameFrom);
        std::vector<Attribute> attrs;
        bool selfClosing = false;
        // A '/' marks the tag self-closing only if no attribute follows it, so "<a/ b>" is an
        // ordinary start tag.
        while (i < n && p[i] != '>' && p[i] != '<') {
            if (isSpace(p[i])) { ++i; continue; }
            if (p[i] == '/') { selfClosing = true; ++i; continue; }
            selfClosing = false;
            const qsizetype an = i;
            while (i < n && !isSpace(p[i]) && p[i] != '=' && p[i] != '>' && p[i] != '/' && p[i] != '<') ++i;
            Attribute a;
            a.name = QByteArray(p + an, i - an);
            while (i < n && isSpace(p[i])) ++i;
            if (i < n && p[i] == '=') {
                ++i;
                while (i < n && isSpace(p[i])) ++i;
                // A quoted value may contain '>' and runs to the matching quote; an unclosed quote
                // takes the rest of the input.
                if (i < n && (p[i] == '"' || p[i] == '\'')) {
                    const char q = p[i++];
                    const qsizetype vf = i;
                    while (i < n && p[i] != q) ++i;
                    a.value = QByteArray(p + vf, i - vf);
                    if (i < n) ++i;
                } else {
                    const qsizetype vf = i;
                    while (i < n && !isSpace(p[i]) && p[i] != '>' && p[i] != '<') ++i;
                    a.value = QByteArray(p + vf, i - vf);
                }
            }
            // A nameless attribute, one that starts with '=', is dropped together with its value,
            // and one more byte is skipped.
            if (a.name.isEmpty()) { if (i < n && p[i] != '>' && p[i] != '<') ++i; continue; }
            attrs.push_back(std::move(a));
        }
        // Only '>' is consumed here; a '<' is left for the next round.
        if (i < n && p[i] == '>') ++i;
        // "< >" or "</>" gives no events.
        if (tag.isEmpty()) continue;
        if (closing) {
            if (ev.end) ev.end(tag);
        } else {
            if (ev.start) ev.start(tag, attrs);
            // "<x/>" reports a start and then an end.
            if (selfClosing && ev.end) ev.end(tag);
        }
    }
}

// Takes the first case-insensitive match. A missing attribute and an empty one both give empty
// bytes.
QByteArray attr(const std::vector<Attribute>& attrs, const char* name) {
    for (const Attribute& a : attrs)
        if (a.name.compare(name, Qt::CaseInsensitive) == 0) return a.value;
    return {};
}

/// A number attribute: missing or invalid reads as 0 (a trailing unit such as "MM" is ignored).
int number(const std::vector<Attribute>& attrs, const char* name, double factor = 1.0) {
    // Example: "12.5MM" scans "12", stops at '.', and with factor 1.5 gives 18. "-", "" or "MM"
    // fail toLongLong and give 0.
    const QByteArray v = attr(attrs, name).trimmed();
    qsizetype end = 0;
    // The sign and digits together take at most 10 characters, so "12345678901" reads as
    // 1234567890.
    if (end < v.size() && (v[end] == '-' || v[end] == '+')) ++end;
    while (end < v.size() && v[end] >= '0' && v[end] <= '9' && end < 10) ++end;
    bool ok = false;
    const long long raw = v.left(end).toLongLong(&ok);
    if (!ok) return 0;
    const double scaled = std::round(double(raw) * factor);
    // A scaled result outside ±1e9 gives 0, which keeps the int conversion in range.
    if (!(scaled > -1e9 && scaled < 1e9)) return 0;
    return int(scaled);
}

QString cp(const QByteArray& b) { return codepage::fromCp1250(b); }

/// Builds the layout from the events.
class Builder {
public:
    // The layout is held by reference and filled in place; the scale is copied.
    Builder(ReportLayout& layout, const TemplateScale& scale) : layout_(layout), scale_(scale) {}

    // Every start tag stops any text gathering, so an inline-sequence with a nested tag inside
    // keeps no caption.
    void start(const QByteArray& tag, const std::vector<Attribute>& a) {
        captionTarget_ = Caption::None;
        if (tag.compare("simple-page-master", Qt::CaseInsensitive) == 0) {
            // The heights and widths are compared as texts, as they always were.
            layout_.portrait = cp(attr(a, "page-height")) > cp(attr(a, "page-width"));
        } else if (tag.compare("block", Qt::CaseInsensitive) == 0) {
            // A "MEZOK" ID opens the field list, any other ID opens a band, and no ID opens an
            // element. Each of the three pushes exactly one stack entry, matched by its block end.
            const QString id = cp(attr(a, "ID")).trimmed();
            if (id.compare(QLatin1String("MEZOK"), Qt::CaseInsensitive) == 0) {
                startFieldList();
                blockStack_.push_back(Block::Other);
            } else if (!id.isEmpty()) {
                startBand(id, a);
            } else {
                startElement(a);
            }
        } else if (tag.compare("MEZOK", Qt::CaseInsensitive) == 0) {
            // A bare MEZOK tag pushes nothing, because its own end tag finishes the list.
            startFieldList();
        } else if (tag.compare("inline-sequence", Qt::CaseInsensitive) == 0) {
            // With no element open, the tag is ignored and no caption is gathered.
            if (LayoutElement* e = element()) {
                // The pending element is not in the band yet, so the element count is its future
                // index: the third element of band 0 is "TXT_0_2".
                e->name = prefixed("TXT_");
                e->font.name = cp(attr(a, "font-family")).left(32);
                if (e->font.name.isEmpty()) e->font.name = QStringLiteral("Arial");
                // A missing size reads as 0.
                e->font.size = number(a, "font-size", scale_.font);
                e->font.italic = attr(a, "font-style").compare("italic", Qt::CaseInsensitive) == 0;
                e->font.underline = attr(a, "font-decoration").compare("underline", Qt::CaseInsensitive) == 0;
                // Both attribute spellings count as bold.
                e->font.bold = attr(a, "font-wight").compare("bold", Qt::CaseInsensitive) == 0
                               || attr(a, "font-weight").compare("bold", Qt::CaseInsensitive) == 0;
                const QByteArray align = attr(a, "text-align");
                // Anything other than right or center gives left.
                e->alignment = align.compare("right", Qt::CaseInsensitive) == 0    ? Align::Right
                               : align.compare("center", Qt::CaseInsensitive) == 0 ? Align::Center
                                                                                   : Align::Left;
                captionTarget_ = Caption::Element;
                captionText_.clear();
            }
        } else if (tag.compare("inline-graphic", Qt::CaseInsensitive) == 0) {
            if (LayoutElement* e = element()) {
                e->name = prefixed("IMG_");
                // A picture keeps its href as its caption.
                e->caption = cp(attr(a, "href")).trimmed();
            }
        } else if (tag.compare("inline-rule", Qt::CaseInsensitive) == 0) {
            if (LayoutElement* e = element()) {
                e->name = prefixed("LINE_");
                e->caption.clear();
            }
        }
    }

    void end(const QByteArray& tag) {
        // The end is acted on only if gathering was not cut short by a nested start tag.
        if (tag.compare("inline-sequence", Qt::CaseInsensitive) == 0 && captionTarget_ == Caption::Element) {
            finishCaption();
            return;
        }
        if (tag.compare("MEZOK", Qt::CaseInsensitive) == 0 && captionTarget_ == Caption::Fields) {
            finishFields();
            return;
        }
        if (tag.compare("block", Qt::CaseInsensitive) != 0) return;
        // A MEZOK block's text is taken at the block end even without a MEZOK end tag.
        if (captionTarget_ == Caption::Fields) finishFields();
        captionTarget_ = Caption::None;
        // A block end with no open block is ignored.
        if (blockStack_.empty()) return;
        const Block b = blockStack_.back();
        blockStack_.pop_back();
        // The last band exists here, because startElement needs an open band. An element still
        // open at the end of the input is never added.
        if (b == Block::Element && elementOpen_) {
            LayoutBand& band = layout_.bands.back();
            // An element with no inline child still gets a TXT_ name.
            if (pendingElement_.name.isEmpty()) pendingElement_.name = prefixed("TXT_");
            band.elements.push_back(std::move(pendingElement_));
            pendingElement_ = LayoutElement();
            elementOpen_ = false;
        } else if (b == Block::Band) {
            // A closed band keeps its elements; only new elements stop going into it.
            bandOpen_ = false;
        }
    }

    // The cap is 1 << 20 = 1,048,576 bytes, and a chunk that would pass it is dropped whole. At
    // 1,048,000 bytes a 1000-byte chunk is dropped, but a later 500-byte chunk still fits.
    void text(const QByteArray& t) {
        if (captionTarget_ == Caption::None) return;
        if (captionText_.size() + t.size() > kMaxText) return;
        captionText_ += t;
    }

private:
    enum class Block { Band, Element, Other };
    enum class Caption { None, Element, Fields };
    static constexpr qsizetype kMaxText = 1 << 20;

    // Null outside an element block, so inline tags there do nothing.
    LayoutElement* element() { return elementOpen_ ? &pendingElement_ : nullptr; }

    QString prefixed(const char* prefix) const {
        const int bandIndex = int(layout_.bands.size()) - 1;
        const int elementIndex = bandIndex >= 0 ? int(layout_.bands.back().elements.size()) : 0;
        return QLatin1String(prefix) + QString::number(bandIndex) + QLatin1Char('_') + QString::number(elementIndex);
    }

    // Clears the earlier fields, so the last list in the file wins.
    void startFieldList() {
        layout_.fields.clear();
        captionTarget_ = Caption::Fields;
        captionText_.clear();
    }

    // Example: "A,,B," gives A and B, because empty items are skipped; "A,B" gives only A.
    void finishFields() {
        const QString all = cp(captionText_).trimmed();
        const QStringList pieces = all.split(QLatin1Char(','));
        // Only the pieces before a comma count: the writer ends every item with one.
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
            const QString item = pieces[i].trimmed();
            if (!item.isEmpty()) layout_.fields.push_back(item);
        }
        captionTarget_ = Caption::None;
        captionText_.clear();
    }

    // A caption starting with '[' is renamed, so "[NEV]" as the first element of band 1 gets the
    // name "MEZO_1_0".
    void finishCaption() {
        if (elementOpen_) {
            pendingElement_.caption = cp(captionText_).trimmed();
            if (pendingElement_.caption.startsWith(QLatin1Char('['))) {
                pendingElement_.name = prefixed("MEZO_");
            }
        }
        captionTarget_ = Caption::None;
        captionText_.clear();
    }

    // A band inside an element, or one past kMaxBands, becomes an ignored block. Its name keeps
    // 100 characters, and border width and minspace are not scaled.
    void startBand(const QString& id, const std::vector<Attribute>& a) {
        if (elementOpen_ || int(layout_.bands.size()) >= ReportLayout::kMaxBands) {
            blockStack_.push_back(Block::Other);
            return;
        }
        LayoutBand band;
        band.name = id.left(100);
        const double g = scale_.geometry;
        band.left = number(a, "left", g);
        band.top = number(a, "top", g);
        band.height = number(a, "height", g);
        band.width = number(a, "width", g);
        band.borderWidth = number(a, "border-width");
        band.minSpace = number(a, "minspace");
        layout_.bands.push_back(std::move(band));
        bandOpen_ = true;
        blockStack_.push_back(Block::Band);
    }

    // Needs an open band and no open element; a nested element block or one past kMaxElements is
    // ignored. The default font is 10 times the font factor, so 1.5 gives 15.
    void startElement(const std::vector<Attribute>& a) {
        if (!bandOpen_ || elementOpen_ || layout_.bands.empty()
            || int(layout_.bands.back().elements.size()) >= ReportLayout::kMaxElements) {
            blockStack_.push_back(Block::Other);
            return;
        }
        LayoutElement e;
        const double g = scale_.geometry;
        e.left = number(a, "left", g);
        e.top = number(a, "top", g);
        e.height = number(a, "height", g);
        e.width = number(a, "width", g);
        e.borderWidth = number(a, "border-width");
        e.minSpace = number(a, "minspace");
        e.wordWrap = attr(a, "word-wrap").trimmed().compare("I", Qt::CaseInsensitive) == 0;
        e.font.size = int(std::round(10 * scale_.font));
        pendingElement_ = std::move(e);
        elementOpen_ = true;
        blockStack_.push_back(Block::Element);
    }

    ReportLayout& layout_;
    TemplateScale scale_;
    std::vector<Block> blockStack_;
    bool bandOpen_ = false;
    bool elementOpen_ = false;
    LayoutElement pendingElement_;
    Caption captionTarget_ = Caption::None;
    QByteArray captionText_;
};

// Each parse has its own Builder, so no open block carries over to another parse.
void parseWith(const QByteArray& bytes, ReportLayout& layout, const TemplateScale& scale) {
    Builder b(layout, scale);
    Events ev;
    ev.start = [&](const QByteArray& t, const std::vector<Attribute>& a) { b.start(t, a); };
    ev.end = [&](const QByteArray& t) { b.end(t); };
    ev.text = [&](const QByteArray& t) { b.text(t); };
    parseMarkup(bytes, ev);
}

bool readBytes(const QString& path, QByteArray& out, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // Only a failed open is reported; the read that follows has no failure path.
        if (error) *error = cannotOpenMessage(path, syserror::hungarian(f.errorString()));
        return false;
    }
    // Layout files are a few kilobytes; anything beyond 16 MB is not one.
    out = f.read(16 * 1024 * 1024);
    return true;
}

} // namespace

// The reason goes on its own line only if it is not empty.
QString cannotOpenMessage(const QString& path, const QString& reason) {
    QString m = QStringLiteral("A(z) %1 fájl nem nyitható meg.").arg(path);
    if (!reason.isEmpty()) m += QStringLiteral("\n") + reason;
    return m;
}

void parseFieldList(const QByteArray& bytes, ReportLayout& layout) {
    // Clears the layout first and reads at scale 1.
    layout.clear();
    parseWith(bytes, layout, {});
}

// Nothing is cleared, so bands are added to what the layout already holds.
void parseLayout(const QByteArray& bytes, ReportLayout& layout, const TemplateScale& scale) {
    parseWith(bytes, layout, scale);
}

bool readFieldList(const QString& path, ReportLayout& layout, QString* error) {
    QByteArray bytes;
    if (!readBytes(path, bytes, error)) return false;
    parseFieldList(bytes, layout);
    return true;
}

bool readLayout(const QString& path, ReportLayout& layout, QString* error, const TemplateScale& scale) {
    QByteArray bytes;
    if (!readBytes(path, bytes, error)) return false;
    parseLayout(bytes, layout, scale);
    return true;
}

} // namespace listerv
