#include "ReportWriter.h"

#include "CodePage.h"
#include "Dataset.h"
#include "Field.h"
#include "Prompt.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <exception>
#include <unordered_map>

namespace reports {
namespace {

const QByteArray kDeclaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>");
constexpr int kSumCount = 151;  // running sums per group: dataset field positions 0..150
constexpr qsizetype kFlushAt = 1 << 16;

bool isBand(Tag t) {
    return t == Tag::Header || t == Tag::Footer || t == Tag::PageHeader || t == Tag::PageFooter || t == Tag::Detail;
}
bool isElement(Tag t) { return t == Tag::Field || t == Tag::Label || t == Tag::PageNo; }

/// A report file under construction: Windows-1250 lines with CR LF, kept in a temporary file
/// until commit() renames it over the real name.
class Sink {
public:
    explicit Sink(const QString& path) : file_(path) {}

    bool open(QString* error) {
        if (file_.open(QIODevice::WriteOnly)) {
            line(kDeclaration);
            return true;
        }
        if (error) *error = QStringLiteral("A(z) %1 fájl nem írható: %2").arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString());
        return false;
    }
    void line(const QByteArray& bytes) {
        buffer_ += bytes;
        buffer_ += "\r\n";
        if (buffer_.size() >= kFlushAt) flush();
    }
    void line(const QString& text) { line(codepage::toCp1250(text)); }
    /// A "name=value" line of the data file.
    void value(const QString& name, const QString& text) {
        buffer_ += codepage::toCp1250(name);
        buffer_ += '=';
        buffer_ += codepage::toCp1250(ReportWriter::oneLine(text));
        buffer_ += "\r\n";
        if (buffer_.size() >= kFlushAt) flush();
    }
    bool commit(QString* error) {
        flush();
        if (!failed_ && file_.commit()) return true;
        if (error) *error = QStringLiteral("A(z) %1 fájl nem írható: %2").arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString());
        file_.cancelWriting();
        return false;
    }

private:
    void flush() {
        if (!buffer_.isEmpty() && file_.write(buffer_) != buffer_.size()) failed_ = true;
        buffer_.clear();
    }
    QSaveFile file_;
    QByteArray buffer_;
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

void collectFields(const Component& c, QByteArray& out) {
    for (const auto& child : c.children()) {
        if (child->tag() == Tag::Field) out += '[' + codepage::toCp1250(child->name()) + "],";
        collectFields(*child, out);
    }
}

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
    std::stable_sort(elements.begin(), elements.end(), [](const Mezo& a, const Mezo& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });

    QString head = QStringLiteral("<block ID=\"%1\" top=\"%2\" left=\"0\" width=\"%3\" height=\"%4")
                       .arg(band.name())
                       .arg(total)
                       .arg(band.width)
                       .arg(band.height);
    if (band.tag() == Tag::Detail) {
        head += QStringLiteral("\" minspace=\"%1").arg(band.minSpaceInPage);
    } else if (band.tag() == Tag::Header || band.tag() == Tag::Footer) {
        head += QStringLiteral("\" minspace=\"%1\" repeatnewpage=\"%2")
                    .arg(band.minSpaceInPage)
                    .arg(band.repeatNewPage ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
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

void writeLayoutBands(Sink& out, const Component& c, int& total) {
    for (const auto& child : c.children()) {
        if (isBand(child->tag())) writeLayoutBand(out, *child, total);
        else if (child->tag() == Tag::Group) writeLayoutBands(out, *child, total);
    }
}

// ---- Data ----

/// A group as the writer uses it: its first header, footer, detail and nested group.
struct GroupParts {
    const Component* header = nullptr;
    const Component* footer = nullptr;
    const Component* detail = nullptr;
    const Component* sub = nullptr;
};

struct GroupState {
    bool hasValue = false;  // false: the no-value marker (created, or no break field)
    QString last;
    std::array<double, kSumCount> sums{};
};

void checkBand(const Component& band, bool detail) {
    for (const auto& child : band.children()) {
        const Tag t = child->tag();
        const bool allowed = t == Tag::Field || t == Tag::Label || (!detail && t == Tag::PageNo);
        if (!allowed) prompt::error(QStringLiteral("ReportHeader Hiba"), QStringLiteral("Nem megengedett elem: ") + child->name());
    }
}

class DataWriter {
public:
    DataWriter(const Report& report, Sink& out) : report_(report), out_(out) {}

    void run() {
        const Component* mainGroup = checkReport();
        out_.line(QByteArrayLiteral("<REPORT>"));
        const Component& r = report_.root();
        out_.line(QStringLiteral("<info Title=\"%1\" Email=\"%2\" Fax=\"%3\">")
                      .arg(ReportWriter::oneLine(r.title), ReportWriter::oneLine(r.email), ReportWriter::oneLine(r.fax)));
        out_.line(QByteArrayLiteral("</info>"));
        if (mainGroup) {
            Dataset* rows = r.dataSource ? r.dataSource->dataset : nullptr;
            if (rows) rows->first();
            openGroup(*mainGroup);
            if (rows) {
                for (; !rows->eof(); rows->next()) processGroup(*mainGroup);
            }
            closeGroup(*mainGroup);
        }
        out_.line(QByteArrayLiteral("</REPORT>"));
    }

private:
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

    void checkGroup(const Component& group) {
        GroupParts p;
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

    /// The group's data source; a group without one reads the report's.
    const DataSource* groupSource(const Component& group) const {
        return group.dataSource ? group.dataSource : report_.root().dataSource;
    }

    /// The display text of the group-break field on the current row; false without one.
    bool breakValue(const Component& group, QString* value) const {
        const DataSource* src = groupSource(group);
        if (group.dataField.isEmpty() || !src || !src->dataset) return false;
        *value = src->displayText(*src->dataset->fieldByName(group.dataField));
        return true;
    }

    void openGroup(const Component& group) {
        GroupState& st = state_[&group];
        st.sums.fill(0.0);
        st.hasValue = breakValue(group, &st.last);
        out_.line(QStringLiteral("<GROUP ID=\"%1\">").arg(group.name()));
        const GroupParts& p = parts_[&group];
        if (p.header) writeHeader(*p.header);
        if (p.sub) openGroup(*p.sub);
    }

    void closeGroup(const Component& group) {
        const GroupParts& p = parts_[&group];
        if (p.sub) closeGroup(*p.sub);
        if (p.footer) writeFooter(*p.footer, group);
        out_.line(QByteArrayLiteral("</GROUP>"));
    }

    void processGroup(const Component& group) {
        GroupState& st = state_[&group];
        QString current;
        const bool hasValue = breakValue(group, &current);
        if (hasValue && (!st.hasValue || current != st.last)) {
            if (st.hasValue) closeGroup(group);
            openGroup(group);
        }
        const GroupParts& p = parts_[&group];
        if (p.sub) processGroup(*p.sub);
        else if (p.detail) writeDetail(*p.detail);
        addRow(group);
    }

    void addRow(const Component& group) {
        const DataSource* src = groupSource(group);
        if (!src || !src->dataset) return;
        GroupState& st = state_[&group];
        const auto& fields = src->dataset->fields();
        const int count = std::min<int>(int(fields.size()), kSumCount);
        for (int p = 0; p < count; ++p) {
            const Field& f = *fields[p];
            if (f.dataType() != FieldType::Integer && f.dataType() != FieldType::Float) continue;
            QString text;
            try {
                text = src->displayText(f).trimmed();
            } catch (const std::exception&) {
                prompt::error(QStringLiteral("Hiba"), QStringLiteral("hiba Wgroup összegzésnél/1 i=%1 %2 %3").arg(p).arg(f.name(), text));
                continue;
            }
            text.remove(QLatin1Char(' '));
            bool ok = false;
            const double v = text.toDouble(&ok);
            if (ok) st.sums[p] += v;
        }
    }

    /// The value a field writes: the display text of its data field, or its hint without one.
    QString fieldValue(const Component& f) const {
        if (f.dataSource && f.dataSource->dataset && !f.dataField.isEmpty())
            return f.dataSource->displayText(*f.dataSource->dataset->fieldByName(f.dataField));
        return f.hint;
    }

    void writeValues(const Component& band) {
        for (const auto& child : band.children()) {
            if (child->tag() == Tag::Field) out_.value(child->name(), fieldValue(*child));
            else if (child->tag() == Tag::PageNo && !child->hint.isEmpty()) out_.value(child->name(), child->hint);
        }
    }

    void writeHeader(const Component& band) {
        if (band.onEnter) band.onEnter();
        out_.line(QStringLiteral("<HEADER ID=\"%1\">").arg(band.name()));
        writeValues(band);
        out_.line(QByteArrayLiteral("</HEADER>"));
    }

    void writeDetail(const Component& band) {
        if (band.onEnter) band.onEnter();
        // Three digits, zero-padded; a longer height keeps its first three.
        const QString height = QString::number(band.height).rightJustified(3, QLatin1Char('0'), true);
        out_.line(QStringLiteral("<DETAIL ID=\"%1\" height=\"%2\">").arg(band.name(), height));
        writeValues(band);
        out_.line(QByteArrayLiteral("</DETAIL>"));
    }

    void writeFooter(const Component& band, const Component& group) {
        if (band.onEnter) band.onEnter();
        out_.line(QStringLiteral("<FOOTER ID=\"%1\">").arg(band.name()));
        const DataSource* own = groupSource(group);
        const GroupState& st = state_[&group];
        for (const auto& child : band.children()) {
            const Component& c = *child;
            if (c.tag() == Tag::PageNo) {
                if (!c.hint.isEmpty()) out_.value(c.name(), c.hint);
                continue;
            }
            if (c.tag() != Tag::Field) continue;
            if (c.dataSource && c.dataSource == own && own->dataset && !c.dataField.isEmpty()) {
                const Field& f = *own->dataset->fieldByName(c.dataField);
                if ((f.dataType() == FieldType::Integer || f.dataType() == FieldType::Float) && f.index() < kSumCount) {
                    const double sum = st.sums[f.index()];
                    out_.value(c.name(), own->isCurrency(f.name()) ? currencyText(sum) : Field::floatText(sum));
                    continue;
                }
            }
            out_.value(c.name(), fieldValue(c));
        }
        out_.line(QByteArrayLiteral("</FOOTER>"));
    }

    const Report& report_;
    Sink& out_;
    std::unordered_map<const Component*, GroupParts> parts_;
    std::unordered_map<const Component*, GroupState> state_;
};

} // namespace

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

    Sink frm(filePath(folder, name, ".frm"));
    if (!frm.open(error)) return false;
    for (const char* l : {"<root>", "   <layout-master-set>", "   <simple-page-master", "     page-master-name=\"PAGE0\"",
                          "     page-height=\"380MM\"", "     page-width=\"210MM\">", "</simple-page-master>",
                          "</layout-master-set>", "<page-sequence>",
                          "<sequence-specification-single page-master-name=\"PAGE0\">", "<flow section-name=\"xsl-body\">"})
        frm.line(QByteArray(l));
    int total = 0;
    writeLayoutBands(frm, report_.root(), total);
    for (const char* l : {"</flow>", "</sequence-specification-single>", "</page-sequence>", "</root>"}) frm.line(QByteArray(l));
    return def.commit(error) && frm.commit(error);
}

bool ReportWriter::writeData(const QString& folder, QString* error) {
    Sink out(filePath(folder, report_.name(), ".xml"));
    if (!out.open(error)) return false;
    try {
        DataWriter(report_, out).run();
    } catch (const std::exception& e) {
        if (error) *error = QStringLiteral("A(z) %1 lista nem írható: %2").arg(report_.name(), QString::fromUtf8(e.what()));
        return false;  // the temporary file is dropped; the old report stays
    }
    return out.commit(error);
}

} // namespace reports
