/*
 * Renders a data file of tagged lines into the preview document, or into CSV lines. HEADER, GROUP,
 * DETAIL and FOOTER tags name layout bands, and "name=value" lines fill a case-insensitive value
 * table. Each closing band tag draws the named band at y_ (mm), starting a new page when the band
 * would pass limit_. A new page redraws the page header on page 1 and the headers of the open
 * groups. In CSV mode, bands hand their texts to csvSink instead of drawing. renderFile and
 * renderBytes run begin, the lines and end in order, and doc_.stop cuts any stage short.
 */
#include "ReportRenderer.h"

#include "CodePage.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace listerv {
namespace {

// A case-sensitive byte prefix test; a line shorter than the prefix never matches.
bool startsWith(QByteArrayView line, const char* prefix) {
    const qsizetype n = qsizetype(std::strlen(prefix));
    return line.size() >= n && std::memcmp(line.data(), prefix, size_t(n)) == 0;
}

/// The text after the line's first double quote up to the next one (at most `max` characters);
/// empty when the line has no quote.
QString firstQuoted(QByteArrayView line, int max) {
    const qsizetype open = line.indexOf('"');
    if (open < 0) return {};
    qsizetype close = line.indexOf('"', open + 1);
    // Without a closing quote, the text runs to the end of the line before the `max` cut: <HEADER
    // "Fej"> gives "Fej".
    if (close < 0) close = line.size();
    const qsizetype len = std::min<qsizetype>(close - open - 1, max);
    return codepage::fromCp1250(QByteArray(line.data() + open + 1, len));
}

std::uint8_t styleBits(const LayoutFont& f) {
    return std::uint8_t((f.bold ? StyleBold : 0) | (f.italic ? StyleItalic : 0) | (f.underline ? StyleUnderline : 0));
}

} // namespace

ReportRenderer::ReportRenderer(const ReportLayout& layout, TFtPreview& doc, RenderMode mode)
    : layout_(layout), doc_(doc), mode_(mode), limit_(mode == RenderMode::Csv ? kCsvPageLimit : kPageLimit) {}

ReportRenderer::~ReportRenderer() = default;

void ReportRenderer::begin(const QString& file, const QString& folder) {
    valueIndex_.clear();
    values_.clear();
    currentBand_.clear();
    pageHeader_.clear();
    groups_.clear();
    groupsBeyond_ = 0;
    openHeaders_.clear();
    pageCount_ = 0;
    // The first band always begins page 1.
    y_ = limit_ + 100;
    // In CSV mode the document is never begun, so it gets no pages.
    if (mode_ == RenderMode::Graphic) doc_.BeginDocument(file, folder);
}

void ReportRenderer::end() {
    if (mode_ == RenderMode::Graphic) doc_.EndDocument();
}

QString ReportRenderer::value(const QString& name, bool* found) const {
    const auto it = valueIndex_.constFind(name.toCaseFolded());
    if (found) *found = it != valueIndex_.constEnd();
    return it == valueIndex_.constEnd() ? QString() : values_[size_t(*it)];
}

void ReportRenderer::line(QByteArrayView l) {
    // The CR of a CRLF line is dropped first, then the line is cut at kMaxLine bytes.
    if (l.endsWith('\r')) l.chop(1);
    if (l.size() > kMaxLine) l = l.first(kMaxLine);
    if (startsWith(l, "<HEADER")) {
        currentBand_ = firstQuoted(l, kMaxName);
        // A header before any group is the page header. Inside a group, only the innermost group's
        // first header is kept for repeating on new pages. Headers within groups past
        // kMaxOpenGroups are not kept, but every header still becomes the band that its closing
        // tag renders.
        if (groups_.empty() && groupsBeyond_ == 0) {
            pageHeader_ = currentBand_;
        } else if (groupsBeyond_ == 0 && !groups_.back().hasHeader) {
            openHeaders_.push_back(currentBand_);
            groups_.back().hasHeader = true;
        }
    } else if (startsWith(l, "<GROUP")) {
        // Groups past the limit are only counted, so their closing tags pop the count instead of a
        // real group.
        if (int(groups_.size()) < kMaxOpenGroups) groups_.push_back(Group{firstQuoted(l, kMaxName), false});
        else ++groupsBeyond_;
    } else if (startsWith(l, "<DETAIL") || startsWith(l, "<FOOTER")) {
        currentBand_ = firstQuoted(l, kMaxName);
    } else if (startsWith(l, "<")) {
        // Only closing band tags render, always the band named by the last opening tag; any other
        // tag is ignored.
        if (startsWith(l, "</HEADER") || startsWith(l, "</DETAIL") || startsWith(l, "</FOOTER")) {
            renderBand(currentBand_);
        } else if (startsWith(l, "</GROUP")) {
            if (groupsBeyond_ > 0) {
                --groupsBeyond_;
            } else if (!groups_.empty()) {
                // The removed header is the last one added, which belongs to the innermost group
                // that registered a header.
                if (groups_.back().hasHeader && !openHeaders_.isEmpty()) openHeaders_.removeLast();
                groups_.pop_back();
            }
        }
    } else {
        // A line without "=" is ignored. The name is kept whole and the value is cut at kMaxValue.
        // A known name (ignoring case) is overwritten in place; a new name is dropped once
        // kMaxValues exist.
        const qsizetype eq = l.indexOf('=');
        if (eq < 0) return;
        const QString name = codepage::fromCp1250(QByteArray(l.data(), eq));
        const QString text = codepage::fromCp1250(QByteArray(l.data() + eq + 1, std::min<qsizetype>(l.size() - eq - 1, kMaxValue)));
        const QString key = name.toCaseFolded();
        const auto it = valueIndex_.constFind(key);
        if (it != valueIndex_.constEnd()) {
            values_[size_t(*it)] = text;
        } else if (int(values_.size()) < kMaxValues) {
            valueIndex_.insert(key, int(values_.size()));
            values_.push_back(text);
        }
    }
}

void ReportRenderer::renderBand(const QString& name) {
    const LayoutBand* band = layout_.band(name);
    if (!band || doc_.stop) return;
    // Heights are editor pixels at 0.25 mm. With y_ at 270, a 48-pixel band (12 mm) reaches 282
    // and breaks the page whenever limit_ is below 282; minSpace can force a break for a shorter
    // band too.
    if (mode_ == RenderMode::Graphic
        && (y_ + band->height * 0.25 > limit_ || y_ + band->minSpace > limit_)) {
        doc_.NewPage();
        ++pageCount_;
        y_ = 0;
        // The repeated headers are drawn without a page check of their own: a header taller
        // than the page must not begin page after page.
        if (pageCount_ == 1 && !pageHeader_.isEmpty() && pageHeader_ != name) {
            if (const LayoutBand* header = layout_.band(pageHeader_)) drawBand(*header);
        }
        // The band being rendered is skipped among the headers, so a header that itself starts the
        // page is drawn only once.
        for (const QString& h : openHeaders_) {
            if (h == name) continue;
            if (const LayoutBand* header = layout_.band(h)) drawBand(*header);
        }
    }
    drawBand(*band);
}

QString ReportRenderer::elementText(const LayoutElement& e) const {
    const QString& caption = e.caption;
    // On paper the page number is right-aligned in 4 places, so page 7 gives "   7"; CSV keeps the
    // caption as it stands.
    if (caption == QLatin1String("[PageNo]")) {
        if (mode_ == RenderMode::Csv) return caption;
        return QString::number(pageCount_).rightJustified(4, QLatin1Char(' '));
    }
    if (caption.startsWith(QLatin1Char('[')) && caption.size() >= 2) {
        bool found = false;
        // The first and last characters are dropped and the rest is looked up: "[Nev]" looks up
        // "Nev".
        const QString v = value(caption.mid(1, caption.size() - 2), &found);
        // An unknown name prints the caption as it stands ("[SZLASZAM]").
        return found ? v : caption;
    }
    return caption;
}

void ReportRenderer::drawBand(const LayoutBand& band) {
    if (doc_.stop) return;
    const double y = y_;
    // Only text and field elements give CSV items, in layout order. processEvents runs between
    // bands, and y_ still advances though no page is drawn.
    if (mode_ == RenderMode::Csv) {
        QStringList texts;
        for (const LayoutElement& e : band.elements) {
            const ElementKind k = e.kind();
            if (k == ElementKind::Text || k == ElementKind::Field) texts.push_back(elementText(e));
        }
        if (csvSink) csvSink(band.name, texts);
        if (doc_.events.processEvents) doc_.events.processEvents();
        y_ += band.height * 0.25;
        return;
    }
    if (band.borderWidth > 0) {
        doc_.setPenWidth(band.borderWidth);
        // Band pixels become millimetres: 0.3 mm across and 0.25 mm down, so left 100 is 30 mm.
        // The border stands 2 mm outside the band unless that would reach the page's top or left
        // edge.
        const double x1 = band.left * 0.3, x2 = (band.left + band.width) * 0.3, y2 = y + band.height * 0.25;
        if (x1 - 2 > 0 && y - 2 > 0) doc_.AddRectangle(x1 - 2, y - 2, x2 + 2, y2 + 2);
        else doc_.AddRectangle(x1, y, x2, y2);
    }
    for (const LayoutElement& e : band.elements) {
        if (doc_.stop) return;
        const double x = e.left * 0.3, top = y + e.top * 0.25;
        const double right = (e.left + e.width) * 0.3, bottom = y + (e.top + e.height) * 0.25;
        switch (e.kind()) {
        case ElementKind::Text:
        case ElementKind::Field: {
            if (e.borderWidth > 0) {
                doc_.setPenWidth(e.borderWidth);
                // Near the top or left edge the border starts at the element itself but still
                // reaches 2 mm past its right and bottom.
                if (x - 2 > 0 && top - 2 > 0) doc_.AddRectangle(x - 2, top - 2, right + 2, bottom + 2);
                else doc_.AddRectangle(x, top, right + 2, bottom + 2);
            }
            doc_.setFont(e.font.name, e.font.size, styleBits(e.font), e.font.charset);
            const char align = e.alignment == Align::Center ? 'C' : e.alignment == Align::Right ? 'R' : 'L';
            doc_.AddText(elementText(e), align, e.wordWrap, x, top, right, bottom);
            break;
        }
        case ElementKind::Line:
            // A line element's height is its pen width, and the line runs along the element's top
            // edge.
            doc_.setPenWidth(e.height);
            doc_.AddLine(x, top, right, top);
            break;
        case ElementKind::Picture:
            // A picture element draws only its border, if it has one.
            if (e.borderWidth > 0) {
                doc_.setPenWidth(e.borderWidth);
                doc_.AddRectangle(x, top, right, bottom);
            }
            break;
        case ElementKind::Unknown:
            break;
        }
    }
    y_ += band.height * 0.25;
}

void ReportRenderer::readDevice(QIODevice& device) {
    // Lines are cut at kMaxLine; the rest of an over-long line is skipped in blocks, so a file
    // without line ends costs no more memory than one block.
    QByteArray buffer;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    bool skipping = false;
    // A line that spans two blocks keeps growing in `buffer`, which is emptied only at a newline.
    // Once a line exceeds kMaxLine, `skipping` drops its remaining pieces until the next newline.
    while (!doc_.stop) {
        const qint64 got = device.read(block.data(), block.size());
        if (got <= 0) break;
        qsizetype from = 0;
        while (from < got && !doc_.stop) {
            const char* start = block.constData() + from;
            const void* nl = std::memchr(start, '\n', size_t(got - from));
            const qsizetype len = nl ? static_cast<const char*>(nl) - start : got - from;
            if (!skipping) {
                const qsizetype room = kMaxLine - buffer.size();
                buffer.append(start, std::min(len, room));
                if (len > room) skipping = true;
            }
            if (!nl) break;
            line(QByteArrayView(buffer));
            buffer.clear();
            skipping = false;
            from += len + 1;
        }
    }
    // The last line, if it has no newline, is handed on after the device runs dry.
    if (!buffer.isEmpty() && !doc_.stop) line(QByteArrayView(buffer));
}

bool ReportRenderer::renderFile(const QString& path) {
    const QFileInfo info(path);
    // The file's name and absolute folder go to BeginDocument before the open is even attempted.
    begin(info.fileName(), info.absolutePath());
    QFile f(path);
    const bool opened = f.open(QIODevice::ReadOnly);
    if (opened) readDevice(f);
    // end runs even when the file cannot be opened, so a begun document is always closed; the
    // result only says whether the file opened.
    end();
    return opened;
}

void ReportRenderer::renderBytes(const QByteArray& bytes) {
    // begin gets no name or folder; each LF ends a line, and line removes any CR. A final LF adds
    // no empty line, because `from` then reaches the end.
    begin();
    qsizetype from = 0;
    while (from < bytes.size() && !doc_.stop) {
        qsizetype nl = bytes.indexOf('\n', from);
        if (nl < 0) nl = bytes.size();
        line(QByteArrayView(bytes.constData() + from, nl - from));
        from = nl + 1;
    }
    end();
}

} // namespace listerv
