#include "SqlText.h"

#include "DatabaseError.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace sqltext {
namespace {

// What a position of the text stands in: code (0), a quoted text or name (the quote character),
// or a comment.
constexpr char16_t kLineComment = 1;   // "-- " or "#" to the end of the line
constexpr char16_t kBlockComment = 2;  // "/*" to "*/"

bool isBlank(QChar c) { return c.unicode() <= ' '; }

/// For every position of the text, what it stands in, as the server reads it: quotes with their
/// backslash escapes and doubled quotes, and comments. A comment's markers count as comment;
/// quote characters as the literal they open or close. "/*!" and "/*M!" are executable comments:
/// the server runs their content, so it is scanned as code. One pass over the text.
std::vector<char16_t> contexts(const QString& s) {
    const qsizetype n = s.size();
    std::vector<char16_t> state(std::size_t(n) + 1, 0);
    auto at = [&](qsizetype i) -> char16_t { return i < n ? s[i].unicode() : char16_t(0); };
    char16_t q = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        state[std::size_t(i)] = q;
        switch (q) {
        case 0:
            if (c == '\'' || c == '"' || c == '`') {
                q = c;
            } else if (c == '#' || (c == '-' && at(i + 1) == '-' && (i + 2 == n || isBlank(s[i + 2])))) {
                q = kLineComment;
                state[std::size_t(i)] = q;
            } else if (c == '/' && at(i + 1) == '*' && at(i + 2) != '!' && !(at(i + 2) == 'M' && at(i + 3) == '!')) {
                q = kBlockComment;
                state[std::size_t(i)] = state[std::size_t(i + 1)] = q;
                ++i;
            }
            break;
        case kLineComment:
            if (c == '\n') q = 0;
            break;
        case kBlockComment:
            if (c == '*' && at(i + 1) == '/') {
                state[std::size_t(i + 1)] = q;
                ++i;
                q = 0;
            }
            break;
        default:
            if (c == '\\' && q != '`') {
                if (i + 1 < n) state[std::size_t(i + 1)] = q;
                ++i;  // the escaped character belongs to the literal
            } else if (c == q) {
                if (at(i + 1) == q) {
                    state[std::size_t(i + 1)] = q;
                    ++i;  // a doubled quote stands for itself
                } else {
                    q = 0;
                }
            }
            break;
        }
    }
    state[std::size_t(n)] = q;
    return state;
}

bool isComment(char16_t state) { return state == kLineComment || state == kBlockComment; }

[[noreturn]] void refuse(const QString& name, const QString& why) {
    throw EDatabaseError(QStringLiteral("MySQL Error A(z) :%1 paraméter értéke %2, az utasítás nem küldhető el.").arg(name, why));
}

/// The value as it goes in at a placeholder standing in the given context.
QString placed(const Param& p, char16_t context) {
    switch (context) {
    case '\'':
    case '"': return escape(p.value, QChar(context));
    case '`': {
        // One name, whatever the value holds: a backtick of it is doubled.
        if (p.value.contains(QChar(0))) refuse(p.name, QStringLiteral("NUL karaktert tartalmaz"));
        QString out = p.value;
        out.replace(QLatin1Char('`'), QLatin1String("``"));
        return out;
    }
    default:
        // A bare value is program-built SQL. The client library sends a text only up to its
        // first NUL: the rest of the statement would be dropped without a word.
        if (p.value.contains(QChar(0))) refuse(p.name, QStringLiteral("NUL karaktert tartalmaz"));
        return p.value;
    }
}

/// The text from `b` to `e` trimmed; empty when it holds nothing but blanks and comments (the
/// server refuses an empty statement).
QString statementBetween(const QString& s, const std::vector<char16_t>& states, qsizetype b, qsizetype e) {
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    for (qsizetype i = b; i < e; ++i)
        if (!isComment(states[std::size_t(i)]) && !isBlank(s[i])) return s.mid(b, e - b);
    return QString();
}

} // namespace

void appendEscaped(QString& out, const QString& value, QChar quote) {
    const QChar* const begin = value.constData();
    const QChar* const end = begin + value.size();
    // Runs without a character to escape (most texts are one) go in whole.
    const QChar* run = begin;
    for (const QChar* p = begin; p != end; ++p) {
        const QChar c = *p;
        if (c != QLatin1Char('\\') && c != quote && c.unicode() != 0) continue;
        out.append(run, p - run);
        run = p + 1;
        if (c == QLatin1Char('\\')) {
            out += QLatin1String("\\\\");
        } else if (c == quote) {
            out += QLatin1Char('\\');
            out += c;
        } else {
            out += QLatin1String("\\0");
        }
    }
    out.append(run, end - run);
}

QString escape(const QString& value, QChar quote) {
    QString out;
    out.reserve(value.size() + 8);
    appendEscaped(out, value, quote);
    return out;
}

QString substitute(const QString& sql, const QList<Param>& params) {
    if (params.isEmpty()) return sql;
    const std::vector<char16_t> states = contexts(sql);
    struct Piece {
        QString text;
        qsizetype origin;  // position in the original text; -1 for inserted values
    };
    std::vector<Piece> pieces{{sql, 0}};
    for (const Param& p : params) {
        const QString needle = QLatin1Char(':') + p.name;
        std::vector<Piece> out;
        out.reserve(pieces.size() + 2);
        for (Piece& piece : pieces) {
            if (piece.origin < 0) {
                out.push_back(std::move(piece));
                continue;
            }
            qsizetype from = 0, kept = 0;  // kept: the start of the original text not yet pushed
            for (;;) {
                const qsizetype at = piece.text.indexOf(needle, from, Qt::CaseInsensitive);
                if (at < 0) break;
                from = at + needle.size();
                const char16_t context = states[std::size_t(piece.origin + at)];
                // A comment is not run: its placeholder stays as written, and no value can end
                // the comment and become code.
                if (isComment(context)) continue;
                if (at > kept) out.push_back({piece.text.mid(kept, at - kept), piece.origin + kept});
                out.push_back({placed(p, context), -1});
                kept = from;
            }
            if (kept == 0) out.push_back(std::move(piece));
            else if (kept < piece.text.size()) out.push_back({piece.text.mid(kept), piece.origin + kept});
        }
        pieces = std::move(out);
    }
    QString result;
    result.reserve(sql.size());
    for (const Piece& piece : pieces) result += piece.text;
    return result;
}

QStringList split(const QString& text) {
    const std::vector<char16_t> states = contexts(text);
    QStringList statements;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && (text[i] != QLatin1Char(';') || states[std::size_t(i)] != 0)) continue;
        const QString one = statementBetween(text, states, start, i);
        if (!one.isEmpty()) statements << one;
        start = i + 1;
    }
    return statements;
}

bool splitScript(const QString& text, QList<ScriptStatement>* statements, QString* error) {
    statements->clear();
    const qsizetype n = text.size();
    std::vector<char16_t> states = contexts(text);
    QString delimiter = QStringLiteral(";");
    qsizetype start = 0;
    bool onlyBlanks = true;  // nothing but blanks and comments since `start`
    qsizetype counted = 0;
    int line = 1;
    auto lineAt = [&](qsizetype pos) {  // positions asked for only grow
        for (; counted < pos; ++counted)
            if (text[counted] == QLatin1Char('\n')) ++line;
        return line;
    };
    auto flush = [&](qsizetype end) {
        const QString one = statementBetween(text, states, start, end);
        if (one.isEmpty()) return;
        qsizetype b = start;
        while (isBlank(text[b])) ++b;
        statements->append({one, lineAt(b)});
    };
    static const QLatin1String kWord("delimiter");
    for (qsizetype i = 0; i < n; ++i) {
        if (states[std::size_t(i)] != 0) continue;
        const QChar c = text[i];
        if (onlyBlanks && !isBlank(c)) {
            onlyBlanks = false;
            const bool command = QStringView(text).mid(i, kWord.size()).compare(kWord, Qt::CaseInsensitive) == 0
                && (i + kWord.size() == n || isBlank(text[i + kWord.size()]));
            if (command) {
                qsizetype eol = text.indexOf(QLatin1Char('\n'), i);
                if (eol < 0) eol = n;
                const QString rest = text.mid(i + kWord.size(), eol - i - kWord.size()).trimmed();
                QString word;
                if (!rest.isEmpty() && (rest[0] == QLatin1Char('\'') || rest[0] == QLatin1Char('"') || rest[0] == QLatin1Char('`'))) {
                    const qsizetype close = rest.indexOf(rest[0], 1);
                    word = rest.mid(1, close < 0 ? -1 : close - 1);
                } else {
                    word = rest.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
                }
                if (word.isEmpty() || word.contains(QLatin1Char('\\'))) {
                    if (error)
                        *error = QStringLiteral("A(z) %1. sor DELIMITER parancsa hibás: %2.")
                                     .arg(lineAt(i))
                                     .arg(word.isEmpty() ? QStringLiteral("hiányzik az elválasztó jel")
                                                         : QStringLiteral("az elválasztó jel nem tartalmazhat \"\\\" jelet"));
                    statements->clear();
                    return false;
                }
                delimiter = word;
                const qsizetype next = eol < n ? eol + 1 : n;
                // The line is read as a command: a quote or comment mark in it must not carry over.
                if (states[std::size_t(next)] != 0) {
                    const std::vector<char16_t> fresh = contexts(text.mid(next));
                    std::copy(fresh.begin(), fresh.end(), states.begin() + next);
                }
                start = next;
                onlyBlanks = true;
                i = next - 1;
                continue;
            }
        }
        if (c == delimiter[0] && QStringView(text).mid(i, delimiter.size()) == delimiter) {
            flush(i);
            start = i + delimiter.size();
            onlyBlanks = true;
            i = start - 1;
        }
    }
    if (start < n) flush(n);
    return true;
}

} // namespace sqltext
