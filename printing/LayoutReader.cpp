#include "LayoutReader.h"

#include "CodePage.h"
#include "FileLookup.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace layout {

namespace {

constexpr QChar kEol = QChar(0); // terminator of the last token of a line

struct Token {
    QString text;
    QChar term = kEol;
    bool quoted = false;
    bool firstOfLine = false;
    bool tag = false; ///< "<" joined with the following token
};

struct ParseError {
    int line;
    QString what;
};

// Splits trimmed, non-empty lines into tokens by the delimiter set the caller gives.
class Lexer {
public:
    explicit Lexer(const QString& text) {
        const QStringList raw = text.split(QLatin1Char('\n'));
        for (int i = 0; i < raw.size(); ++i) {
            QString line = raw[i].trimmed();
            if (!line.isEmpty()) lines_.push_back({i + 1, line});
        }
    }

    int lineNumber() const {
        if (lines_.empty()) return 0;
        return lines_[std::min(index_, lines_.size() - 1)].first;
    }

    /// The next raw token, or nothing at the end of the file.
    std::optional<Token> next(const QString& delims) {
        while (index_ < lines_.size() && pos_ >= lines_[index_].second.size()) {
            ++index_;
            pos_ = 0;
        }
        if (index_ >= lines_.size()) return std::nullopt;
        const QString& line = lines_[index_].second;
        Token t;
        t.firstOfLine = pos_ == 0;
        if (pos_ < line.size() && line[pos_] == QLatin1Char('"')) {
            const qsizetype close = line.indexOf(QLatin1Char('"'), pos_ + 1);
            if (close < 0) throw ParseError{lines_[index_].first, QStringLiteral("lezáratlan idézőjel")};
            t.text = line.mid(pos_ + 1, close - pos_ - 1);
            t.quoted = true;
            pos_ = close + 1;
        }
        while (pos_ < line.size() && !delims.contains(line[pos_])) t.text += line[pos_++];
        // A delimiter as the line's last character ends the line's last token: no empty token
        // follows it.
        t.term = pos_ < line.size() ? line[pos_++] : kEol;
        return t;
    }

    /// The next token with a "<" joined to the token after it (a tag such as "<TXT" or "</b").
    std::optional<Token> nextJoined(const QString& delims) {
        auto t = next(delims);
        if (!t || !t->text.isEmpty() || t->quoted || t->term != QLatin1Char('<')) return t;
        const bool first = t->firstOfLine;
        auto n = next(delims);
        if (!n || n->firstOfLine) throw ParseError{lineNumber(), QStringLiteral("a \"<\" után nincs elemnév")};
        n->text.prepend(QLatin1Char('<'));
        n->tag = true;
        n->firstOfLine = first;
        return n;
    }

private:
    std::vector<std::pair<int, QString>> lines_;
    size_t index_ = 0;
    qsizetype pos_ = 0;
};

const QString kBlank = QStringLiteral(" ");
const QString kDocuDelims = QStringLiteral(" =<>");
const QString kBodyDelims = QStringLiteral("= <>");

int toNumber(const QString& s) {
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok ? v : 0;
}

using Attributes = std::vector<std::pair<QString, QString>>;

// Reads `name=value` pairs up to the ">" that closes the tag whose token was `tag`.
Attributes readAttributes(Lexer& lx, const Token& tag) {
    Attributes attrs;
    QChar last = tag.term;
    const int startLine = lx.lineNumber();
    while (last != QLatin1Char('>')) {
        auto t = lx.next(kBodyDelims);
        if (!t) throw ParseError{startLine, QStringLiteral("a(z) %1 elem nincs \">\" jellel lezárva").arg(tag.text)};
        if (t->term == QLatin1Char('<'))
            throw ParseError{lx.lineNumber(), QStringLiteral("a(z) %1 elem nincs \">\" jellel lezárva").arg(tag.text)};
        if (t->term == QLatin1Char('=')) {
            auto v = lx.next(kBodyDelims);
            if (!v) throw ParseError{lx.lineNumber(), QStringLiteral("a(z) %1 jellemzőnek nincs értéke").arg(t->text)};
            attrs.emplace_back(t->text, v->text);
            last = v->term;
            if (last == QLatin1Char('<'))
                throw ParseError{lx.lineNumber(), QStringLiteral("a(z) %1 elem nincs \">\" jellel lezárva").arg(tag.text)};
        } else {
            last = t->term;
        }
    }
    return attrs;
}

std::optional<Kind> elementKind(const QString& tagName) {
    if (tagName == QLatin1String("TXT")) return Kind::Text;
    if (tagName == QLatin1String("FIELD")) return Kind::Field;
    if (tagName == QLatin1String("LINE")) return Kind::Line;
    if (tagName == QLatin1String("BORDER")) return Kind::Border;
    if (tagName == QLatin1String("BMP")) return Kind::Bitmap;
    return std::nullopt;
}

QString kindTag(Kind k) {
    switch (k) {
    case Kind::Text: return QStringLiteral("TXT");
    case Kind::Field: return QStringLiteral("FIELD");
    case Kind::Line: return QStringLiteral("LINE");
    case Kind::Border: return QStringLiteral("BORDER");
    case Kind::Bitmap: return QStringLiteral("BMP");
    }
    return {};
}

void setElementAttributes(Element& e, const Attributes& attrs) {
    for (const auto& [name, value] : attrs) {
        if (name == QLatin1String("left")) e.left = toNumber(value);
        else if (name == QLatin1String("top")) e.top = toNumber(value);
        else if (name == QLatin1String("right")) e.right = toNumber(value);
        else if (name == QLatin1String("bottom")) e.bottom = toNumber(value);
        else if (name == QLatin1String("size") && (e.kind == Kind::Line || e.kind == Kind::Border))
            e.size = toNumber(value);
        else if (name == QLatin1String("round") && (e.kind == Kind::Border || e.kind == Kind::Bitmap))
            e.round = toNumber(value);
        else if (name == QLatin1String("source") && e.kind == Kind::Bitmap) {
            e.text = value.left(kMaxText);
            e.name = value.left(kMaxName);
        }
    }
}

class Parser {
public:
    Parser(const QString& text, const FontScale& scale, Layout& out) : lx_(text), scale_(scale), out_(out) {}

    void run() {
        // Everything before <DOCU is skipped.
        for (;;) {
            auto t = lx_.next(kBlank);
            if (!t) throw ParseError{lx_.lineNumber(), QStringLiteral("nem nyomtatási kép: hiányzik a <DOCU> elem")};
            if (t->text == QLatin1String("<DOCU")) {
                readDocu(*t);
                break;
            }
        }
        // Up to the first <SECTION only blanks delimit.
        for (;;) {
            auto t = lx_.next(kBlank);
            if (!t) throw ParseError{lx_.lineNumber(), QStringLiteral("a fájl csonka: hiányzik a </DOCU> lezárás")};
            if (t->text.startsWith(QLatin1String("</DOCU"))) return;
            if (t->text == QLatin1String("<SECTION")) {
                openSection(*t);
                break;
            }
            if (t->text.startsWith(QLatin1String("<SECTION>")))
                throw ParseError{lx_.lineNumber(), QStringLiteral("a <SECTION> elemnek nincs neve")};
        }
        body();
    }

private:
    void readDocu(const Token& docu) {
        // DOCU attributes by position: the first value is the name, the second the count.
        QChar last = docu.term;
        int values = 0;
        while (last != QLatin1Char('>')) {
            auto t = lx_.next(kDocuDelims);
            if (!t) throw ParseError{lx_.lineNumber(), QStringLiteral("a <DOCU> elem nincs \">\" jellel lezárva")};
            last = t->term;
            if (t->term != QLatin1Char('=')) continue;
            auto v = lx_.next(kDocuDelims);
            if (!v) throw ParseError{lx_.lineNumber(), QStringLiteral("a <DOCU> elem nincs \">\" jellel lezárva")};
            last = v->term;
            if (values == 0) out_.documentName = v->text;
            else if (values == 1) out_.sectionCount = toNumber(v->text);
            ++values;
        }
    }

    void openSection(const Token& tag) {
        const int line = lx_.lineNumber();
        const Attributes attrs = readAttributes(lx_, tag);
        if (attrs.empty() || attrs.front().first != QLatin1String("name"))
            throw ParseError{line, QStringLiteral("a <SECTION> elemnek nincs neve")};
        if (static_cast<int>(out_.sections.size()) >= kMaxSections)
            throw ParseError{line, QStringLiteral("több mint %1 szakasz").arg(kMaxSections)};
        out_.sections.push_back(Section{attrs.front().second, {}});
    }

    void body() {
        std::optional<Element> open;
        int openLine = 0;
        bool contentStarted = false;
        QString separator;
        int order = 0;
        for (;;) {
            auto t = lx_.nextJoined(kBodyDelims);
            if (!t) {
                if (open)
                    throw ParseError{openLine, QStringLiteral("a(z) <%1> elem nincs lezárva").arg(kindTag(open->kind))};
                throw ParseError{lx_.lineNumber(), QStringLiteral("a fájl csonka: hiányzik a </DOCU> lezárás")};
            }
            if (t->firstOfLine) separator.clear(); // text continued on a new line joins without a blank
            if (!t->tag) {
                if (!open) continue; // text outside an element is ignored
                if (t->text.isEmpty() && !t->quoted) {
                    if (contentStarted && t->term != kEol) separator += t->term;
                    continue;
                }
                if (!contentStarted) open->text = t->text;
                else open->text += separator + t->text;
                contentStarted = true;
                separator = t->term == kEol ? QString() : QString(t->term);
                continue;
            }
            contentStarted = false;
            separator.clear();
            const QString name = t->text.mid(1);
            const int line = lx_.lineNumber();
            if (name == QLatin1String("SECTION")) {
                if (open) throw ParseError{openLine, QStringLiteral("a(z) <%1> elem nincs lezárva").arg(kindTag(open->kind))};
                openSection(*t);
            } else if (name == QLatin1String("/DOCU")) {
                if (open) throw ParseError{openLine, QStringLiteral("a(z) <%1> elem nincs lezárva").arg(kindTag(open->kind))};
                return;
            } else if (auto kind = elementKind(name)) {
                if (open) throw ParseError{openLine, QStringLiteral("a(z) <%1> elem nincs lezárva").arg(kindTag(open->kind))};
                open = Element{};
                open->kind = *kind;
                openLine = line;
                setElementAttributes(*open, readAttributes(lx_, *t));
            } else if (name.startsWith(QLatin1Char('/')) && elementKind(name.mid(1))) {
                skipTo(*t);
                const Kind kind = *elementKind(name.mid(1));
                if (!open) throw ParseError{line, QStringLiteral("a(z) <%1> záró elemhez nem tartozik nyitó elem").arg(t->text)};
                if (open->kind != kind)
                    throw ParseError{line, QStringLiteral("a(z) <%1> elemet a(z) %2> zárja").arg(kindTag(open->kind), t->text)};
                closeElement(*open, order++);
                open.reset();
            } else if (open && name == QLatin1String("font")) {
                for (const auto& [a, v] : readAttributes(lx_, *t)) {
                    if (a == QLatin1String("name")) open->fontName = v.left(kMaxFontName);
                    else if (a == QLatin1String("size")) {
                        open->fontSize = static_cast<std::uint8_t>(scale_.toInternal(toNumber(v)));
                        open->size = open->fontSize;
                    }
                }
            } else if (open && name == QLatin1String("DATA")) {
                for (const auto& [a, v] : readAttributes(lx_, *t)) {
                    if (a == QLatin1String("name")) open->name = v.left(kMaxName);
                    else if (a == QLatin1String("mask")) open->text = v.left(kMaxText);
                }
            } else if (open && name == QLatin1String("b")) {
                skipTo(*t);
                open->style |= Bold;
            } else if (open && name == QLatin1String("i")) {
                skipTo(*t);
                open->style |= Italic;
            } else if (open && name == QLatin1String("ul")) {
                skipTo(*t);
                open->style |= Underline;
            } else {
                skipTo(*t); // closing style tags, </SECTION, unknown tags
            }
        }
    }

    void skipTo(const Token& tag) { readAttributes(lx_, tag); }

    void closeElement(Element& e, int order) {
        e.text = e.text.left(kMaxText);
        e.order = order * 5 + 5;
        if (out_.sections.empty()) out_.sections.push_back(Section{});
        auto& list = out_.sections.back().elements;
        list.insert(list.begin(), std::move(e));
    }

    Lexer lx_;
    FontScale scale_;
    Layout& out_;
};

} // namespace

bool parse(const QByteArray& bytes, const QString& fileName, const FontScale& scale, Layout& out, QString* error) {
    out.clear();
    try {
        Parser(codepage::fromCp1250(bytes), scale, out).run();
    } catch (const ParseError& e) {
        out.clear();
        if (error)
            *error = QStringLiteral("A(z) \"%1\" nyomtatási kép hibás, %2. sor: %3.").arg(fileName).arg(e.line).arg(e.what);
        return false;
    }
    return true;
}

bool load(const QString& path, const FontScale& scale, Layout& out, QString* error) {
    out.clear();
    const QString found = findFile(path);
    if (!QFileInfo(found).exists()) return true;
    QFile f(found);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("A(z) \"%1\" nyomtatási kép nem olvasható: %2").arg(found, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error) *error = QStringLiteral("A(z) \"%1\" nyomtatási kép nem olvasható: %2").arg(found, f.errorString());
        return false;
    }
    return parse(bytes, found, scale, out, error);
}

} // namespace layout
