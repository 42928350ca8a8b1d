/*
 * Writes a report tree into three files in a folder: a .def list of field names, a .frm layout
 * with the bands stacked top to bottom, and an .xml data file. Every file goes through Sink, which
 * encodes to Windows-1250, buffers the bytes and commits a QSaveFile, so an existing file is
 * replaced only on success. For the data file, DataWriter first validates the tree, recording each
 * group's parts in parts_, which prepare then reads. prepare resolves every field once into a
 * GroupRun tree. DataWriter then walks the dataset rows, closing and reopening groups when their
 * break value changes and writing running sums into footers.
 */
#include "ReportWriter.h"

#include "CodePage.h"
#include "Dataset.h"
#include "Field.h"
#include "LayoutFileFormat.h"
#include "Prompt.h"
#include "StoredResult.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <array>
#include <charconv>
#include <cstring>
#include <exception>
#include <string_view>
#include <memory>
#include <unordered_map>

namespace reports {
namespace {

const QByteArray kDeclaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>");
// Fields past position 150 are never summed: prepare stops at this count, and prepareBand gives
// sumAt only to indexes below it.
constexpr int kSumCount = 151;  // running sums per group: dataset field positions 0..150

bool isBand(Tag t) {
    return t == Tag::Header || t == Tag::Footer || t == Tag::PageHeader || t == Tag::PageFooter || t == Tag::Detail;
}
bool isElement(Tag t) { return t == Tag::Field || t == Tag::Label || t == Tag::PageNo; }

// Tests the same characters oneLine replaces, so text() copies a string only when it really holds
// a break.
bool hasLineBreak(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\u0085' || u == u'\u2028' || u == u'\u2029')
            return true;
    }
    return false;
}

/// A report file under construction: Windows-1250 lines with CR LF, kept in a temporary file
/// until commit() renames it over the real name. Bytes gather in a fixed buffer written out
/// whenever the next piece would not fit.
class Sink {
public:
    // The buffer is allocated without initialising it; only its first used_ bytes hold data.
    explicit Sink(const QString& path) : file_(path), buffer_(kBufferSize, Qt::Uninitialized) {}

    bool open(QString* error) {
        if (file_.open(QIODevice::WriteOnly)) {
            // The declaration becomes the first line of every file opened through this class.
            line(kDeclaration);
            return true;
        }
        if (error) *error = QStringLiteral("A(z) %1 fájl nem írható: %2").arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString());
        return false;
    }
    void line(const QByteArray& bytes) {
        this->bytes(bytes);
        endLine();
    }
    void line(const QString& text) {
        this->text(text);
        endLine();
    }
    /// Text on the current line, kept on it.
    void text(QStringView t) {
        // A break inside a value would split its name=value line, so oneLine turns each break into
        // a blank first. room reserves one byte per UTF-16 unit, and used_ advances by the end
        // pointer that encodeCp1250 returns.
        if (hasLineBreak(t)) {
            const QString one = ReportWriter::oneLine(t.toString());
            char* at = room(one.size());
            used_ += codepage::encodeCp1250(one, at) - at;
        } else {
            char* at = room(t.size());
            used_ += codepage::encodeCp1250(t, at) - at;
        }
    }
    /// UTF-8 text on the current line, as text(QString::fromUtf8(utf8)) writes it.
    void utf8(std::string_view utf8) {
        if (!utf8HasLineBreak(utf8)) {
            // Bytes reserved here but not counted in used_ after a negative result are simply
            // overwritten later; the text() fallback then converts the same input through QString.
            const qsizetype n = codepage::cp1250FromUtf8(utf8, room(qsizetype(utf8.size())));
            if (n >= 0) {
                used_ += n;
                return;
            }
        }
        text(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    }
    void bytes(const QByteArray& b) { put(b.constData(), b.size()); }
    void bytes(std::string_view b) { put(b.data(), qsizetype(b.size())); }
    void currency(double value) {
        // The conversion happens in place. When currencyInto returns nullptr, used_ is unchanged,
        // so the reserved bytes are left unused.
        char* at = room(kCurrencyRoom);
        if (const char* end = currencyInto(value, at)) {
            used_ += end - at;
        } else {
            QByteArray big;
            appendCurrency(big, value);
            bytes(big);
        }
    }
    void endLine() { put("\r\n", 2); }
    // A short write in any earlier flush makes commit fail even if QSaveFile could rename.
    // cancelWriting drops the temporary file so the old file stays.
    bool commit(QString* error) {
        flush();
        if (!failed_ && file_.commit()) return true;
        if (error) *error = QStringLiteral("A(z) %1 fájl nem írható: %2").arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString());
        file_.cancelWriting();
        return false;
    }

private:
    static constexpr qsizetype kBufferSize = 1 << 16;

    // UTF-8 continuation bytes never equal 0xC2 or 0xE2, so a match always starts a character. A
    // sequence cut off at the end counts as no break.
    static bool utf8HasLineBreak(std::string_view s) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            switch (static_cast<unsigned char>(s[i])) {
            case '\r': case '\n': case '\v': case '\f': return true;
            case 0xC2:  // U+0085
                if (i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) return true;
                break;
            case 0xE2:  // U+2028, U+2029
                if (i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                    (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9))
                    return true;
                break;
            default: break;
            }
        }
        return false;
    }
    /// Where the next `n` bytes go: the buffer is written out first when they would not fit.
    char* room(qsizetype n) {
        if (used_ + n > buffer_.size()) {
            flush();
            if (n > buffer_.size()) buffer_.resize(n);
        }
        return buffer_.data() + used_;
    }
    void put(const char* p, qsizetype n) {
        std::memcpy(room(n), p, std::size_t(n));
        used_ += n;
    }
    void flush() {
        // used_ is reset even after a short write, so later pieces keep going to the buffer; the
        // failure surfaces only in commit().
        if (used_ && file_.write(buffer_.constData(), used_) != used_) failed_ = true;
        used_ = 0;
    }
    QSaveFile file_;
    QByteArray buffer_;
    qsizetype used_ = 0;
    bool failed_ = false;
};

QString filePath(const QString& folder, const QString& name, const char* extension) {
    return QDir(folder).filePath(name + QLatin1String(extension));
}

// ---- Layout ----

struct Mezo {
    int top, left, width, height, borderWidth;
    Font font;
    Alignment alignment;
    QString text;
};

// Walks depth first, each child before its own children, so fields of nested groups appear too,
// each followed by a comma, for example "[A],[B],".
void collectFields(const Component& c, QByteArray& out) {
    for (const auto& child : c.children()) {
        if (child->tag() == Tag::Field) out += '[' + codepage::toCp1250(child->name()) + "],";
        collectFields(*child, out);
    }
}

// The band's top is `total`, the sum of the heights of the bands written before it. With a page
// header 20 high and a group header 30 high, the second band starts at 20 and `total` becomes 50.
// Non-element children are skipped.
void writeLayoutBand(Sink& out, const Component& band, int& total) {
    std::vector<Mezo> elements;
    for (const auto& child : band.children()) {
        const Component& e = *child;
        if (!isElement(e.tag())) continue;
        QString text = e.tag() == Tag::Label ? e.caption
                     : e.tag() == Tag::Field ? QLatin1Char('[') + e.name() + QLatin1Char(']')
                                             : QStringLiteral("[PageNo]");
        elements.push_back({e.top, e.left, e.width, e.height, e.border ? e.borderSize : 0, e.font, e.alignment,
                            ReportWriter::oneLine(text)});
    }
    // Elements are ordered by top, then left; stable_sort keeps the tree order of elements at the
    // same spot.
    std::stable_sort(elements.begin(), elements.end(), [](const Mezo& a, const Mezo& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });

    QString head = QStringLiteral("<block ID=\"%1\" top=\"%2\" left=\"0\" width=\"%3\" height=\"%4")
                       .arg(band.name())
                       .arg(total)
                       .arg(band.width)
                       .arg(band.height);
    // Each added piece opens with the quote that closes the previous attribute. Detail bands get
    // only minspace, headers and footers also repeatnewpage, and page bands neither.
    if (band.tag() == Tag::Detail) {
        head += QStringLiteral("\" minspace=\"%1").arg(band.minSpaceInPage);
    } else if (band.tag() == Tag::Header || band.tag() == Tag::Footer) {
        head += QStringLiteral("\" minspace=\"%1\" repeatnewpage=\"%2")
                    .arg(band.minSpaceInPage)
                    .arg(band.repeatNewPage ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
    // The band's border-width is borderSize whether or not `border` is set, whereas elements write
    // 0 when it is unset.
    head += QStringLiteral("\" border-width=\"%1\">").arg(band.borderSize);
    out.line(head);

    for (const Mezo& m : elements) {
        out.line(QStringLiteral("<block  top=\"%1\" left=\"%2\" width=\"%3\" height=\"%4\" border-width=\"%5\">")
                     .arg(m.top)
                     .arg(m.left)
                     .arg(m.width)
                     .arg(m.height)
                     .arg(m.borderWidth));
        // Fonts whose name begins with "M" (the screen fonts) print as Times New Roman.
        const QString family = m.font.name.startsWith(QLatin1Char('M')) ? QStringLiteral("Times New Roman") : m.font.name.left(20);
        QString inline_ = QStringLiteral("<inline-sequence font-family=\"%1\" font-size=\"%2\"").arg(family).arg(m.font.size);
        if (m.font.italic) inline_ += QStringLiteral(" font-style=\"italic\" ");
        if (m.font.bold) inline_ += QStringLiteral(" font-wight=\"bold\" ");
        if (m.font.underline) inline_ += QStringLiteral(" font-decoration=\"underline\" ");
        inline_ += QStringLiteral(" text-align=\"");
        inline_ += m.alignment == Alignment::Right ? QStringLiteral("right\">")
                 : m.alignment == Alignment::Center ? QStringLiteral("center\">")
                                                    : QStringLiteral("left\">");
        out.line(inline_);
        // The previewer takes a lone "0" for an empty text.
        out.line(m.text == QLatin1String("0") ? QStringLiteral("a") : m.text);
        out.line(QByteArrayLiteral("</inline-sequence>"));
        out.line(QByteArrayLiteral("</block>"));
    }
    out.line(QByteArrayLiteral("</block>"));
    total += band.height;
}

// Bands are written in tree order, and a group is expanded where it stands. Elements and other
// tags are ignored here, since the layout does no validation.
void writeLayoutBands(Sink& out, const Component& c, int& total) {
    for (const auto& child : c.children()) {
        if (isBand(child->tag())) writeLayoutBand(out, *child, total);
        else if (child->tag() == Tag::Group) writeLayoutBands(out, *child, total);
    }
}

// ---- Data ----

void checkBand(const Component& band, bool detail) {
    for (const auto& child : band.children()) {
        const Tag t = child->tag();
        // A detail band may hold fields and labels but no page number; other bands may also hold
        // page numbers.
        const bool allowed = t == Tag::Field || t == Tag::Label || (!detail && t == Tag::PageNo);
        if (!allowed) prompt::error(QStringLiteral("ReportHeader Hiba"), QStringLiteral("Nem megengedett elem: ") + child->name());
    }
}

/// One "name=value" line of a band, its field looked up once per run.
struct ValueLine {
    const Component* element = nullptr;
    QByteArray prefix;                  // "name="
    const DataSource* source = nullptr; // with a data field: where the value comes from
    const Field* field = nullptr;
    int sumAt = -1;                     // footer: the group sum written instead (its field position)
    bool currency = false;              // a currency amount (the sum, or the field's value)
};

// `band` stays null when the group lacks that band, and openGroup, closeGroup and processGroup
// test it before writing.
struct BandRun {
    const Component* band = nullptr;
    QByteArray open, close;
    std::vector<ValueLine> values;
};

/// A dataset field added to a group's sums.
struct SumField {
    // The kind decides how addRow reads the value: Text covers non-currency float fields, summed
    // by parsing their display text.
    enum Kind { Integer, Currency, Text };
    int position;
    const Field* field;
    Kind kind;
};

/// A group while the data file is written: its first header, footer, detail and nested group,
/// its break field, the last group value and the running sums.
struct GroupRun {
    const Component* group = nullptr;
    const DataSource* source = nullptr;
    QByteArray open;
    BandRun header, footer, detail;
    std::unique_ptr<GroupRun> sub;
    const Field* breakField = nullptr;
    bool breakCurrency = false;  // the break field's display text is a currency amount
    std::vector<SumField> sumFields;
    // Without a break field this stays false and processGroup never starts a new group, so every
    // row falls into one group.
    bool hasValue = false;  // false: the no-value marker (created, or no break field)
    QString last;
    std::array<double, kSumCount> sums{};
};

class DataWriter {
public:
    DataWriter(const Report& report, Sink& out) : report_(report), out_(out) {}

    // checkReport must run before prepare because prepare reads the parts_ it fills. With no rows,
    // the main group is still opened and closed, so its header and footer appear once with zero
    // sums. Page bands are checked but write no data lines.
    void run() {
        const Component* mainGroup = checkReport();
        // Fields are looked up before anything is written: a missing one fails the run at once.
        std::unique_ptr<GroupRun> main = mainGroup ? prepare(*mainGroup) : nullptr;
        out_.line(QByteArrayLiteral("<REPORT>"));
        const Component& r = report_.root();
        out_.line(QStringLiteral("<info Title=\"%1\" Email=\"%2\" Fax=\"%3\">").arg(r.title, r.email, r.fax));
        out_.line(QByteArrayLiteral("</info>"));
        if (main) {
            Dataset* rows = r.dataSource ? r.dataSource->dataset : nullptr;
            if (rows) rows->first();
            openGroup(*main);
            if (rows) {
                for (; !rows->eof(); rows->next()) processGroup(*main);
            }
            closeGroup(*main);
        }
        out_.line(QByteArrayLiteral("</REPORT>"));
    }

private:
    // Only the first page header, page footer and group are kept; a repeat of any of them and
    // every other tag are reported.
    const Component* checkReport() {
        const Component* pageHeader = nullptr;
        const Component* pageFooter = nullptr;
        const Component* mainGroup = nullptr;
        const QString caption = QStringLiteral("Report Hiba");
        for (const auto& child : report_.root().children()) {
            switch (child->tag()) {
            case Tag::PageHeader:
                if (pageHeader) prompt::error(caption, QStringLiteral("Több PageHeader van!"));
                else pageHeader = child.get();
                checkBand(*child, false);
                break;
            case Tag::PageFooter:
                if (pageFooter) prompt::error(caption, QStringLiteral("Több PageFooter van!"));
                else pageFooter = child.get();
                checkBand(*child, false);
                break;
            case Tag::Group:
                if (mainGroup) prompt::error(caption, QStringLiteral("Több MainGroup van!"));
                else mainGroup = child.get();
                break;
            default:
                prompt::error(caption, QStringLiteral("Nem megengedett elem: ") + child->name());
            }
        }
        if (mainGroup) checkGroup(*mainGroup);
        return mainGroup;
    }

    // The first of each part is recorded for this group, and only the first subgroup is checked
    // further.
    void checkGroup(const Component& group) {
        Parts p;
        const QString hiba = QStringLiteral("Hiba");
        const QString groupHiba = QStringLiteral("Group Hiba");
        for (const auto& child : group.children()) {
            const Component* c = child.get();
            switch (c->tag()) {
            case Tag::Header:
                if (p.header) prompt::error(hiba, QStringLiteral("Több group header!"));
                else p.header = c;
                checkBand(*c, false);
                break;
            case Tag::Footer:
                if (p.footer) prompt::error(hiba, QStringLiteral("Több group Footer!"));
                else p.footer = c;
                checkBand(*c, false);
                break;
            case Tag::Detail:
                if (p.detail) prompt::error(hiba, QStringLiteral("Több Detail!"));
                else p.detail = c;
                checkBand(*c, true);
                break;
            case Tag::Group:
                if (p.sub) prompt::error(hiba, QStringLiteral("Több SubGroup!"));
                else p.sub = c;
                break;
            default:
                prompt::error(groupHiba, QStringLiteral("Nem megengedett elem: ") + c->name());
            }
        }
        if (p.detail && p.sub) prompt::error(groupHiba, QStringLiteral("nem lehet SubGroup és Detail együtt!"));
        parts_[&group] = p;
        if (p.sub) checkGroup(*p.sub);
    }

    static bool isNumber(const Field& f) { return f.dataType() == FieldType::Integer || f.dataType() == FieldType::Float; }

    // Sums cover the numeric fields among the first 151 of the group's dataset. For example, an
    // Integer ID, a currency PRICE and a plain Float WEIGHT become Integer, Currency and Text.
    // Only the footer is given the group's source, so header and detail fields never write sums.
    std::unique_ptr<GroupRun> prepare(const Component& group) {
        auto g = std::make_unique<GroupRun>();
        const Parts& p = parts_[&group];
        g->group = &group;
        // A group without a data source of its own reads the report's.
        g->source = group.dataSource ? group.dataSource : report_.root().dataSource;
        g->open = "<GROUP ID=\"" + codepage::toCp1250(group.name()) + "\">";
        Dataset* rows = g->source ? g->source->dataset : nullptr;
        if (rows && !group.dataField.isEmpty()) {
            g->breakField = rows->fieldByName(group.dataField);
            g->breakCurrency = isNumber(*g->breakField) && g->source->isCurrency(g->breakField->name());
        }
        if (rows) {
            const auto& fields = rows->fields();
            const int count = std::min<int>(int(fields.size()), kSumCount);
            for (int i = 0; i < count; ++i) {
                const Field& f = *fields[i];
                if (!isNumber(f)) continue;
                const SumField::Kind kind = g->source->isCurrency(f.name()) ? SumField::Currency
                                          : f.dataType() == FieldType::Integer ? SumField::Integer
                                                                               : SumField::Text;
                g->sumFields.push_back({i, &f, kind});
            }
        }
        if (p.header) prepareBand(g->header, *p.header, "HEADER", nullptr);
        if (p.footer) prepareBand(g->footer, *p.footer, "FOOTER", g->source);
        if (p.detail) prepareBand(g->detail, *p.detail, "DETAIL", nullptr);
        if (p.sub) g->sub = prepare(*p.sub);
        return g;
    }

    /// `sums`: the group's data source for a footer, whose number fields write the group's sums.
    static void prepareBand(BandRun& b, const Component& band, const char* element, const DataSource* sums) {
        b.band = &band;
        b.open = '<' + QByteArray(element) + " ID=\"" + codepage::toCp1250(band.name());
        if (band.tag() == Tag::Detail) {
            // Three digits, zero-padded; a longer height keeps its first three.
            b.open += "\" height=\"" + QByteArray::number(band.height).rightJustified(3, '0', true);
        }
        b.open += "\">";
        b.close = "</" + QByteArray(element) + '>';
        for (const auto& child : band.children()) {
            const Component& c = *child;
            // Labels produce no data line. A field lacking a data source, dataset or data field
            // keeps a null `field` and writes its hint, as a page number always does.
            if (c.tag() != Tag::Field && c.tag() != Tag::PageNo) continue;
            ValueLine v;
            v.element = &c;
            v.prefix = codepage::toCp1250(c.name()) + '=';
            if (c.tag() == Tag::Field && c.dataSource && c.dataSource->dataset && !c.dataField.isEmpty()) {
                v.source = c.dataSource;
                v.field = c.dataSource->dataset->fieldByName(c.dataField);
                v.currency = isNumber(*v.field) && c.dataSource->isCurrency(v.field->name());
                // Only footer fields reading the group's own source, numeric and below position
                // 151, write the sum instead of the row's value.
                if (sums && c.dataSource == sums && isNumber(*v.field) && v.field->index() < kSumCount) {
                    v.sumAt = v.field->index();
                }
            }
            b.values.push_back(std::move(v));
        }
    }

    // Groups break on the display text. A currency field with values 1.001 and 1.004 shows "1.00"
    // for both, so the two rows stay in one group.
    static QString breakText(const GroupRun& g) {
        return g.breakCurrency ? currencyText(g.breakField->asFloat()) : g.breakField->displayText();
    }

    // Opening resets the sums and records the current row's value. It then reopens each nested
    // level, so a break at an outer level restarts every inner group.
    void openGroup(GroupRun& g) {
        g.sums.fill(0.0);
        g.hasValue = g.breakField != nullptr;
        if (g.breakField) g.last = breakText(g);
        out_.line(g.open);
        if (g.header.band) writeBand(g.header, g);
        if (g.sub) openGroup(*g.sub);
    }

    // Inner footers come before the outer one, each showing the sums gathered since that group was
    // last opened.
    void closeGroup(GroupRun& g) {
        if (g.sub) closeGroup(*g.sub);
        if (g.footer.band) writeBand(g.footer, g);
        out_.line(QByteArrayLiteral("</GROUP>"));
    }

    // The break test comes first, so the previous group's footer is written before the new header.
    // addRow runs last, which counts the row into the newly opened group. On the first row,
    // openGroup has already stored this row's value, so no break occurs. A footer written at a
    // break reads its non-sum fields from the row that caused the break.
    void processGroup(GroupRun& g) {
        if (g.breakField) {
            const QString current = breakText(g);
            if (!g.hasValue || current != g.last) {
                if (g.hasValue) closeGroup(g);
                openGroup(g);
            }
        }
        if (g.sub) processGroup(*g.sub);
        else if (g.detail.band) writeBand(g.detail, g);
        addRow(g);
    }

    /// Adds the row to the group's sums: the value of each number field as its display text
    /// reads (a currency amount rounded to the hundredth); a text that does not convert is left out.
    void addRow(GroupRun& g) {
        for (const SumField& s : g.sumFields) {
            switch (s.kind) {
            case SumField::Integer: g.sums[s.position] += s.field->asInteger(); break;
            case SumField::Currency: g.sums[s.position] += std::round(s.field->asFloat() * 100.0) / 100.0; break;
            case SumField::Text: {
                QString text;
                try {
                    text = g.source->displayText(*s.field).trimmed();
                } catch (const std::exception&) {
                    prompt::error(QStringLiteral("Hiba"), QStringLiteral("hiba Wgroup összegzésnél/1 i=%1 %2 %3")
                                                              .arg(s.position)
                                                              .arg(s.field->name(), text));
                    break;
                }
                text.remove(QLatin1Char(' '));
                bool ok = false;
                const double v = text.toDouble(&ok);
                if (ok) g.sums[s.position] += v;
            }
            }
        }
    }

    /// A header, detail or footer: its OnEnter, then a line per field (a page number only when
    /// it has a hint; labels write nothing).
    void writeBand(const BandRun& b, const GroupRun& g) {
        // onEnter runs before the band's opening tag is written, so it can still change values
        // that the band's lines then read.
        if (b.band->onEnter) b.band->onEnter();
        out_.line(b.open);
        for (const ValueLine& v : b.values) {
            if (v.element->tag() == Tag::PageNo && v.element->hint.isEmpty()) continue;
            out_.bytes(v.prefix);
            // A sum that is not a currency amount is written as Field::floatText gives it.
            if (v.sumAt >= 0) {
                const double sum = g.sums[v.sumAt];
                if (v.currency) out_.currency(sum);
                else out_.text(Field::floatText(sum));
            } else if (v.currency) {
                out_.currency(v.field->asFloat());
            } else if (v.field) {
                writeDisplayText(*v.field);  // not a currency amount: decided once in prepareBand
            } else {
                out_.text(v.element->hint);
            }
            out_.endLine();
        }
        out_.line(b.close);
    }

    /// The field's display text. Values read unchanged from the stored rows are written straight
    /// from their slots, the same bytes as the text of Field::displayText().
    void writeDisplayText(const Field& f) {
        // A null slot means the value cannot be read straight from the stored row, so displayText
        // is used. For dates, an invalid date writes nothing, a year outside 1..9999 also falls
        // back to displayText, and any other date is written as YYYY.MM.DD. Field types not
        // handled below also fall back to displayText.
        if (const unsigned char* slot = f.dataset()->storedSlot(f)) {
            switch (f.dataType()) {
            case FieldType::String: out_.utf8(StoredResult::utf8At(slot)); return;
            case FieldType::Integer: {
                char digits[12];
                const auto r = std::to_chars(digits, digits + sizeof digits, StoredResult::integerAt(slot));
                out_.bytes(std::string_view(digits, std::size_t(r.ptr - digits)));
                return;
            }
            case FieldType::Date: {
                const QDate d = StoredResult::dateAt(slot);
                int y = 0, m = 0, day = 0;
                d.getDate(&y, &m, &day);
                if (!d.isValid()) return;
                if (y < 1 || y > 9999) break;
                const char text[10] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10),
                                       char('0' + y % 10), '.', char('0' + m / 10), char('0' + m % 10), '.',
                                       char('0' + day / 10), char('0' + day % 10)};
                out_.bytes(std::string_view(text, sizeof text));
                return;
            }
            default: break;
            }
        }
        out_.text(f.displayText());
    }

    struct Parts {
        const Component* header = nullptr;
        const Component* footer = nullptr;
        const Component* detail = nullptr;
        const Component* sub = nullptr;
    };

    const Report& report_;
    Sink& out_;
    std::unordered_map<const Component*, Parts> parts_;
};

} // namespace

// A CR LF pair becomes one blank, and every other break character becomes one blank each, so
// "a\r\nb\nc" gives "a b c".
QString ReportWriter::oneLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u'\r':
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
            out += QLatin1Char(' ');
            break;
        case u'\n': case u'\v': case u'\f': case u'\u0085': case u'\u2028': case u'\u2029':
            out += QLatin1Char(' ');
            break;
        default:
            out += QChar(c);
        }
    }
    return out;
}

bool ReportWriter::writeLayout(const QString& folder, QString* error) {
    const QString& name = report_.name();
    Sink def(filePath(folder, name, ".def"));
    if (!def.open(error)) return false;
    def.line(QByteArrayLiteral("<MEZOK>"));
    QByteArray fields;
    collectFields(report_.root(), fields);
    def.line(fields);
    def.line(QByteArrayLiteral("</MEZOK>"));

    // If this file cannot be opened, `def` is destroyed uncommitted and QSaveFile drops its
    // temporary file, so neither file changes.
    Sink frm(filePath(folder, name, ".frm"));
    if (!frm.open(error)) return false;
    const QByteArray pageSequence(layoutformat::kPageSequenceElement);
    for (const char* l : {"<root>", "   <layout-master-set>", "   <simple-page-master", "     page-master-name=\"PAGE0\"",
                          "     page-height=\"380MM\"", "     page-width=\"210MM\">", "</simple-page-master>",
                          "</layout-master-set>", "<page-sequence>"})
        frm.line(QByteArray(l));
    frm.line('<' + pageSequence + " page-master-name=\"PAGE0\">");
    frm.line(QByteArrayLiteral("<flow section-name=\"xsl-body\">"));
    int total = 0;
    writeLayoutBands(frm, report_.root(), total);
    frm.line(QByteArrayLiteral("</flow>"));
    frm.line("</" + pageSequence + '>');
    for (const char* l : {"</page-sequence>", "</root>"}) frm.line(QByteArray(l));
    // The .def file is committed first; if that fails, the && skips the .frm commit and its
    // temporary file is dropped.
    return def.commit(error) && frm.commit(error);
}

bool ReportWriter::writeData(const QString& folder, QString* error) {
    Sink out(filePath(folder, report_.name(), ".xml"));
    if (!out.open(error)) return false;
    try {
        // Exceptions thrown while reading rows or looking up fields end the run here, before the
        // file is committed.
        DataWriter(report_, out).run();
    } catch (const std::exception& e) {
        if (error) *error = QStringLiteral("A(z) %1 lista nem írható: %2").arg(report_.name(), QString::fromUtf8(e.what()));
        return false;  // the temporary file is dropped; the old report stays
    }
    return out.commit(error);
}

} // namespace reports
