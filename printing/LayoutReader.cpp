/*
 * Reads a layout file's text into a Layout in one pass. A Lexer cuts the trimmed, non-empty lines
 * into tokens at whatever delimiters each call passes, and a Parser walks those tokens: it skips
 * to <DOCU, then to the first <SECTION, then reads the body, where an element tag opens an Element
 * that gathers attributes, font, DATA and style tags and text until a closing tag files it in the
 * current section. Mends are collected by Warnings and stored in readWarnings at the end of the
 * run; only a file without <DOCU throws ParseError, which parse turns into a message and an empty
 * layout.
 */
#include "LayoutReader.h"

#include "CodePage.h"
#include "FileLookup.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace layout {

namespace {

// A null QChar as terminator lets callers tell a token that ended with its line from one ended by
// any real delimiter character.
constexpr QChar kEol = QChar(0); // terminator of the last token of a line
constexpr int kMaxWarnings = 50; // kept of one file; the rest are only counted

// `term` is the delimiter that ended the token (or kEol). `quoted` lets an empty quoted value
// count as content. `firstOfLine` lets body() reset its separator and afterLt refuse to join
// across lines.
struct Token {
    QString text;
    QChar term = kEol;
    bool quoted = false;
    bool firstOfLine = false;
    bool tag = false; ///< "<" joined with the following token
};

/// The file is no layout at all.
struct ParseError {
    int line;
    QString what;
};

// Keeps the first kMaxWarnings messages, each prefixed with its line number, and only counts the
// later ones; take() appends one summary line for that count and empties the list, so 53 warnings
// give 50 lines plus one line for the 3 more.
class Warnings {
public:
    void add(int line, const QString& what) {
        if (static_cast<int>(list_.size()) < kMaxWarnings) list_ << QStringLiteral("%1. sor: %2").arg(line).arg(what);
        else ++more_;
    }
    QStringList take() {
        if (more_ > 0) list_ << QStringLiteral("... és további %1 hiba").arg(more_);
        return std::exchange(list_, {});
    }

private:
    QStringList list_;
    int more_ = 0;
};

// Splits trimmed, non-empty lines into tokens by the delimiter set the caller gives.
class Lexer {
public:
    // Line numbers count every line, blank ones included, so warnings point at the real line;
    // trimming also drops the CR of CRLF ends, and `start <= size` takes a last line without a
    // newline. For "a\n\n b" the lines kept are 1 "a" and 3 "b".
    Lexer(const QString& text, Warnings& warnings) : warnings_(warnings) {
        qsizetype start = 0;
        int number = 1;
        while (start <= text.size()) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            if (end < 0) end = text.size();
            const QStringView line = QStringView(text).mid(start, end - start).trimmed();
            if (!line.isEmpty()) lines_.push_back({number, line.toString()});
            start = end + 1;
            ++number;
        }
    }

    // Once the tokens are used up, index_ is held to the last kept line, so end-of-file warnings
    // name that line; a file with no content lines gives 0.
    int lineNumber() const {
        if (lines_.empty()) return 0;
        return lines_[std::min(index_, lines_.size() - 1)].first;
    }

    /// The next raw token, or nothing at the end of the file.
    std::optional<Token> next(const QString& delims) {
        lastEndedWithLt_ = false;
        // A line consumed to its end moves the lexer to the next one, so a token never spans
        // lines.
        while (index_ < lines_.size() && pos_ >= lines_[index_].second.size()) {
            ++index_;
            pos_ = 0;
        }
        if (index_ >= lines_.size()) return std::nullopt;
        const QString& line = lines_[index_].second;
        Token t;
        t.firstOfLine = pos_ == 0;
        // A leading quoted part is taken without its quotes, delimiters inside it kept; characters
        // after the closing quote up to the next delimiter are appended, so `"a b"c=` reads as "a
        // bc" ending with '='.
        if (pos_ < line.size() && line[pos_] == QLatin1Char('"')) {
            qsizetype close = line.indexOf(QLatin1Char('"'), pos_ + 1);
            if (close < 0) {
                // A token never spans lines: an unterminated quote runs to the end of its line.
                warnings_.add(lines_[index_].first, QStringLiteral("lezáratlan idézőjel, az érték a sor végéig tart"));
                close = line.size();
            }
            t.text = line.mid(pos_ + 1, close - pos_ - 1);
            t.quoted = true;
            // With an unterminated quote `close` is the line size, and min keeps pos_ at the line
            // end.
            pos_ = std::min(close + 1, line.size());
        }
        // For "left=100 top" with the body delimiters this gives "left" ended by '=', then "100"
        // ended by ' ', then "top" ended by kEol.
        const qsizetype start = pos_;
        while (pos_ < line.size() && !delims.contains(line[pos_])) ++pos_;
        t.text += QStringView(line).mid(start, pos_ - start);
        // A delimiter as the line's last character ends the line's last token: no empty token
        // follows it.
        t.term = pos_ < line.size() ? line[pos_++] : kEol;
        // Remembering a '<' that ended a token lets nextJoined join it with the following token
        // even when it ended a non-empty text.
        lastEndedWithLt_ = t.term == QLatin1Char('<');
        return t;
    }

    /// The next token with a "<" joined to the token after it (a tag such as "<TXT" or "</b"),
    /// also when the "<" ended a text (`Caption</b>`) or an attribute list.
    std::optional<Token> nextJoined(const QString& delims) {
        // For "Caption</b>" the previous call returned "Caption" ended by '<'; this call returns
        // the tag "</b".
        if (lastEndedWithLt_) return afterLt(delims, false);
        auto t = next(delims);
        // Only a bare empty token ended by '<' (as in " <TXT") starts a join; every other token is
        // returned as it is.
        if (!t || !t->text.isEmpty() || t->quoted || t->term != QLatin1Char('<')) return t;
        return afterLt(delims, t->firstOfLine);
    }

private:
    // For the line "<TXT left=...", the '<' gives an empty token, and this reads "TXT" and returns
    // "<TXT" as a tag that keeps the first-of-line flag of its '<'.
    std::optional<Token> afterLt(const QString& delims, bool firstOfLine) {
        auto n = next(delims);
        if (!n) return n;
        if (n->firstOfLine) {
            // "<" at the end of a line has nothing to join: the next line starts afresh.
            if (n->text.isEmpty() && !n->quoted && n->term == QLatin1Char('<')) return afterLt(delims, true);
            return n;
        }
        n->text.prepend(QLatin1Char('<'));
        n->tag = true;
        n->firstOfLine = firstOfLine;
        return n;
    }

    Warnings& warnings_;
    std::vector<std::pair<int, QString>> lines_;
    size_t index_ = 0;
    qsizetype pos_ = 0;
    bool lastEndedWithLt_ = false;
};

// Before the first section only blanks delimit, so "<DOCU" and "<SECTION" come out as whole
// tokens.
const QString kBlank = QStringLiteral(" ");
const QString kDocuDelims = QStringLiteral(" =<>");
const QString kBodyDelims = QStringLiteral("= <>");

// Any text that is not a whole integer, such as "12.5" or an empty value, reads as 0.
qint64 toNumber(const QString& s) {
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    return ok ? v : 0;
}

using Attributes = std::vector<std::pair<QString, QString>>;

// Case-sensitive; body() handles any other name as a section, closing, font, DATA, style or
// unknown tag.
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

class Parser {
public:
    // The lexer is built on warnings_, which must already exist: the member order below makes sure
    // of it.
    Parser(const QString& text, const FontScale& scale, Layout& out) : lx_(text, warnings_), scale_(scale), out_(out) {}

    void run() {
        // Everything before <DOCU is skipped.
        for (;;) {
            auto t = lx_.next(kBlank);
            // Reaching the end of the file without <DOCU is the only case that refuses the whole
            // file.
            if (!t) throw ParseError{lx_.lineNumber(), QStringLiteral("nem nyomtatási kép: hiányzik a <DOCU> elem")};
            if (t->text == QLatin1String("<DOCU")) {
                readDocu(*t);
                break;
            }
        }
        // Up to the first <SECTION only blanks delimit.
        for (;;) {
            auto t = lx_.next(kBlank);
            if (!t) {
                warnings_.add(lx_.lineNumber(), QStringLiteral("hiányzik a </DOCU> lezárás"));
                break;
            }
            if (t->text.startsWith(QLatin1String("</DOCU"))) break;
            // A bare "<SECTION>" is passed on ended by '>', so readAttributes reads nothing more
            // and the section opens without a name, with a warning.
            if (t->text == QLatin1String("<SECTION") || t->text.startsWith(QLatin1String("<SECTION>"))) {
                if (t->text == QLatin1String("<SECTION")) openSection(*t);
                else openSection(Token{t->text, QLatin1Char('>')});
                // body() reads every later section up to </DOCU> or the end, so no further
                // scanning is needed here.
                body();
                break;
            }
        }
        // Sections are reversed before the warnings are handed over, so the layout is complete
        // when run returns.
        finishSections();
        out_.readWarnings = warnings_.take();
    }

private:
    void readDocu(const Token& docu) {
        // DOCU attributes by position: the first value is the name, the second the count.
        QChar last = docu.term;
        int values = 0;
        // Values are taken by position, not by name: `name="X" sections="3"` gives the name X and
        // the count 3 (clamped to 0..kMaxSections); values after the second are read and ignored.
        while (last != QLatin1Char('>') && last != QLatin1Char('<')) {
            auto t = lx_.next(kDocuDelims);
            // At the end of the file the next loop in run() finds no token and warns of the
            // missing </DOCU>.
            if (!t) return;
            last = t->term;
            // A token not ended by '=' is a bare word and carries no value.
            if (t->term != QLatin1Char('=')) continue;
            auto v = lx_.next(kDocuDelims);
            if (!v) return;
            last = v->term;
            if (values == 0) out_.documentName = v->text;
            else if (values == 1) out_.sectionCount = static_cast<int>(std::clamp<qint64>(toNumber(v->text), 0, kMaxSections));
            ++values;
        }
    }

    // Reads `name=value` pairs up to the ">" that closes the tag whose token was `tag`. A "<"
    // first (the next tag) or the end of the file also end it, with a warning.
    Attributes readAttributes(const Token& tag) {
        Attributes attrs;
        QChar last = tag.term;
        // Taken before reading, so a warning about the tag points at the line where it started.
        const int startLine = lx_.lineNumber();
        auto unclosed = [&](int line) {
            warnings_.add(line, QStringLiteral("a(z) %1 elem nincs \">\" jellel lezárva").arg(tag.text));
            return attrs;
        };
        // A tag ended by '<' has no attributes: the next tag follows at once.
        if (last == QLatin1Char('<')) return unclosed(startLine);
        while (last != QLatin1Char('>')) {
            auto t = lx_.next(kBodyDelims);
            if (!t) return unclosed(startLine);
            // Only `name=value` pairs are kept; a word without '=' is passed over.
            if (t->term == QLatin1Char('=')) {
                auto v = lx_.next(kBodyDelims);
                if (!v) return unclosed(startLine);
                attrs.emplace_back(t->text, v->text);
                last = v->term;
            } else {
                last = t->term;
            }
            // The lexer still remembers this '<', so the next nextJoined call joins it into the
            // following tag and that tag is not lost.
            if (last == QLatin1Char('<')) return unclosed(lx_.lineNumber());
        }
        return attrs;
    }

    // Returns v when it lies in lo..hi, else the nearest bound with a warning that names the
    // attribute and both values; for example a size of -5 with lo 0 becomes 0.
    int bounded(qint64 v, qint64 lo, qint64 hi, const QString& attr, int line) {
        if (v >= lo && v <= hi) return static_cast<int>(v);
        const qint64 b = std::clamp(v, lo, hi);
        warnings_.add(line, QStringLiteral("a(z) %1 értéke (%2) túl nagy, helyette %3").arg(attr).arg(v).arg(b));
        return static_cast<int>(b);
    }

    // Attributes apply by name and only to kinds that use them; a repeated name overwrites the
    // earlier value. `round` is a coordinate on a BORDER but an overprint count on a BMP, and
    // `source` sets both the picture's text and name, which a later DATA tag may replace.
    void setElementAttributes(Element& e, const Attributes& attrs, int line) {
        auto coordinate = [&](const QString& name, const QString& value) {
            return bounded(toNumber(value), -kMaxCoordinate, kMaxCoordinate, name, line);
        };
        for (const auto& [name, value] : attrs) {
            if (name == QLatin1String("left")) e.left = coordinate(name, value);
            else if (name == QLatin1String("top")) e.top = coordinate(name, value);
            else if (name == QLatin1String("right")) e.right = coordinate(name, value);
            else if (name == QLatin1String("bottom")) e.bottom = coordinate(name, value);
            else if (name == QLatin1String("size") && (e.kind == Kind::Line || e.kind == Kind::Border))
                e.size = bounded(toNumber(value), 0, kMaxCoordinate, name, line);
            else if (name == QLatin1String("round") && e.kind == Kind::Border)
                e.round = coordinate(name, value);
            else if (name == QLatin1String("round") && e.kind == Kind::Bitmap)
                e.round = bounded(toNumber(value), 0, kMaxOverprint, name, line);
            else if (name == QLatin1String("source") && e.kind == Kind::Bitmap) {
                e.text = value.left(kMaxText);
                e.name = value.left(kMaxName);
            }
        }
    }

    void openSection(const Token& tag) {
        const int line = lx_.lineNumber();
        const Attributes attrs = readAttributes(tag);
        QString name;
        // Only a first attribute called "name" names the section.
        if (!attrs.empty() && attrs.front().first == QLatin1String("name")) {
            name = attrs.front().second;
        } else {
            // Sections count by position: a nameless one still takes its place.
            warnings_.add(line, QStringLiteral("a <SECTION> elemnek nincs neve"));
        }
        // Once the limit is reached, skipping_ stays set for the rest of the file, so this and
        // every later section loses all of its elements; the warning is given only once.
        if (static_cast<int>(out_.sections.size()) >= kMaxSections) {
            if (!skipping_)
                warnings_.add(line, QStringLiteral("több mint %1 szakasz, a továbbiak kimaradnak").arg(kMaxSections));
            skipping_ = true;
            return;
        }
        out_.sections.push_back(Section{name, {}});
    }

    // Only warns; the caller resets or replaces the open element.
    void dropOpen(const std::optional<Element>& open, int openLine) {
        if (open)
            warnings_.add(openLine, QStringLiteral("a(z) <%1> elem nincs lezárva, kimarad").arg(kindTag(open->kind)));
    }

    // `open` is the element being built. `contentStarted` and `separator` join a text that arrives
    // as several tokens, keeping the delimiters found between them.
    void body() {
        std::optional<Element> open;
        int openLine = 0;
        bool contentStarted = false;
        QString separator;
        for (;;) {
            auto t = lx_.nextJoined(kBodyDelims);
            if (!t) {
                dropOpen(open, openLine);
                warnings_.add(lx_.lineNumber(), QStringLiteral("hiányzik a </DOCU> lezárás"));
                return;
            }
            if (t->firstOfLine) separator.clear(); // text continued on a new line joins without a blank
            if (!t->tag) {
                if (!open) continue; // text outside an element is ignored
                // An empty unquoted token is a run of delimiters: for "a  b" the tokens "a" (ended
                // by ' ') and "" (ended by ' ') build a separator of two blanks, so the text
                // becomes "a  b".
                if (t->text.isEmpty() && !t->quoted) {
                    if (contentStarted && t->term != kEol && t->term != QLatin1Char('<')) separator += t->term;
                    continue;
                }
                // The first text token replaces any text set earlier by attributes or a DATA tag.
                if (!contentStarted) open->text = t->text;
                else if (open->text.size() <= kMaxText) open->text += separator + t->text;
                contentStarted = true;
                // A token that ended its line or ran into '<' leaves no separator behind it.
                separator = t->term == kEol || t->term == QLatin1Char('<') ? QString() : QString(t->term);
                continue;
            }
            // Any tag ends the current run of text.
            contentStarted = false;
            separator.clear();
            const QString name = t->text.mid(1);
            const int line = lx_.lineNumber();
            // A new section drops an element still open.
            if (name == QLatin1String("SECTION")) {
                dropOpen(open, openLine);
                open.reset();
                openSection(*t);
            } else if (name == QLatin1String("/DOCU")) {
                dropOpen(open, openLine);
                return;
            } else if (auto kind = elementKind(name)) {
                dropOpen(open, openLine);
                open = Element{};
                open->kind = *kind;
                openLine = line;
                setElementAttributes(*open, readAttributes(*t), line);
            } else if (name.startsWith(QLatin1Char('/')) && elementKind(name.mid(1))) {
                skipTo(*t);
                const Kind kind = *elementKind(name.mid(1));
                if (!open) {
                    warnings_.add(line, QStringLiteral("a(z) %1> záró elemhez nem tartozik nyitó elem").arg(t->text));
                    continue;
                }
                if (open->kind != kind)
                    warnings_.add(line, QStringLiteral("a(z) <%1> elemet a(z) %2> zárja").arg(kindTag(open->kind), t->text));
                closeElement(*open);
                open.reset();
            } else if (open && name == QLatin1String("font")) {
                for (const auto& [a, v] : readAttributes(*t)) {
                    if (a == QLatin1String("name")) open->fontName = v.left(kMaxFontName);
                    else if (a == QLatin1String("size")) {
                        // Held within int before the scale converts it; the result is stored in a
                        // byte and copied into size as well.
                        const qint64 size = std::clamp<qint64>(toNumber(v), std::numeric_limits<int>::min(),
                                                               std::numeric_limits<int>::max());
                        open->fontSize = static_cast<std::uint8_t>(scale_.toInternal(static_cast<int>(size)));
                        open->size = open->fontSize;
                    }
                }
            } else if (open && name == QLatin1String("DATA")) {
                // The mask goes into the element's text; a text token that follows replaces it.
                for (const auto& [a, v] : readAttributes(*t)) {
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

    // Reads through the tag's closing '>' and discards what it finds, warning when the tag is left
    // unclosed.
    void skipTo(const Token& tag) { readAttributes(tag); }

    // Elements are gathered in file order and each section's list is turned round at the end,
    // which gives the list the renderer draws (reverse file order) in linear time.
    void closeElement(Element& e) {
        // Elements of sections skipped over the limit are dropped here.
        if (skipping_) return;
        e.text = e.text.left(kMaxText);
        // Numbers run 5, 10, 15, … across all sections in file order.
        e.order = order_++ * 5 + 5;
        // An element met before any section gets an unnamed section to live in.
        if (out_.sections.empty()) out_.sections.push_back(Section{});
        out_.sections.back().elements.push_back(std::move(e));
    }

    void finishSections() {
        for (auto& s : out_.sections) std::reverse(s.elements.begin(), s.elements.end());
    }

    // Declared before lx_, so it is built before the lexer that holds a reference to it.
    Warnings warnings_;
    Lexer lx_;
    FontScale scale_;
    Layout& out_;
    int order_ = 0;
    bool skipping_ = false;
};

// The limit is shown in whole megabytes (integer division).
QString tooLarge(const QString& fileName, qint64 size) {
    return QStringLiteral("A(z) \"%1\" nyomtatási kép túl nagy (%2 bájt), legfeljebb %3 MB lehet; nem olvasható be.")
        .arg(fileName)
        .arg(size)
        .arg(kMaxFileBytes / (1024 * 1024));
}

} // namespace

bool parse(const QByteArray& bytes, const QString& fileName, const FontScale& scale, Layout& out, QString* error) {
    // Cleared first, so a refused file leaves `out` empty.
    out.clear();
    // The size is checked before the bytes are decoded.
    if (bytes.size() > kMaxFileBytes) {
        if (error) *error = tooLarge(fileName, bytes.size());
        return false;
    }
    try {
        Parser(codepage::fromCp1250(bytes), scale, out).run();
    } catch (const ParseError& e) {
        // Drops whatever the parser filled in before it threw.
        out.clear();
        if (error)
            *error = QStringLiteral("A(z) \"%1\" nyomtatási kép hibás, %2. sor: %3.").arg(fileName).arg(e.line).arg(e.what);
        return false;
    }
    return true;
}

bool load(const QString& path, const FontScale& scale, Layout& out, QString* error) {
    out.clear();
    // The file is looked up through findFile before it is checked.
    const QString found = findFile(path);
    const QFileInfo info(found);
    // A missing file is no error: the result is true with an empty layout.
    if (!info.exists()) return true;
    // The size is checked before the file is read.
    if (info.size() > kMaxFileBytes) {
        if (error) *error = tooLarge(found, info.size());
        return false;
    }
    QFile f(found);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("A(z) \"%1\" nyomtatási kép nem olvasható: %2").arg(found, f.errorString());
        return false;
    }
    // One byte more than allowed tells a file that grew since it was measured.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    if (f.error() != QFileDevice::NoError) {
        if (error) *error = QStringLiteral("A(z) \"%1\" nyomtatási kép nem olvasható: %2").arg(found, f.errorString());
        return false;
    }
    // parse checks the size again, so a file that grew past the limit since it was measured is
    // refused.
    return parse(bytes, found, scale, out, error);
}

QString warningMessage(const QString& fileName, const QStringList& warnings) {
    if (warnings.isEmpty()) return {};
    // At most 10 warnings are shown, with one line saying that more exist.
    constexpr int kShown = 10;
    QStringList shown = warnings.mid(0, kShown);
    if (warnings.size() > kShown) shown << QStringLiteral("... és további hibák");
    return QStringLiteral("A(z) \"%1\" nyomtatási kép hibás; amit lehetett, beolvastam, a többi kimaradt:\n%2")
        .arg(fileName, shown.join(QLatin1Char('\n')));
}

} // namespace layout
