#include "SqlText.h"

#include <vector>

namespace sqltext {
namespace {

/// For every position of the text, the quote it stands inside: 0, '\'', '"' or '`'.
std::vector<char16_t> quoteStates(const QString& s) {
    std::vector<char16_t> state(std::size_t(s.size()) + 1, 0);
    char16_t q = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        state[std::size_t(i)] = q;
        if (q == 0) {
            if (c == '\'' || c == '"' || c == '`') q = c;
        } else if (c == '\\' && q != '`') {
            if (i + 1 < s.size()) state[std::size_t(i + 1)] = q;
            ++i;  // the escaped character belongs to the literal
        } else if (c == q) {
            if (i + 1 < s.size() && s[i + 1].unicode() == q) {
                state[std::size_t(i + 1)] = q;
                ++i;  // a doubled quote stands for itself
            } else {
                q = 0;
            }
        }
    }
    state[std::size_t(s.size())] = q;
    return state;
}

bool isBlank(QChar c) { return c.unicode() <= ' '; }

QString trimControls(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

} // namespace

QString escape(const QString& value, QChar quote) {
    QString out;
    out.reserve(value.size() + 8);
    for (QChar c : value) {
        if (c == QLatin1Char('\\')) {
            out += QLatin1String("\\\\");
        } else if (c == quote) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c.unicode() == 0) {
            out += QLatin1String("\\0");
        } else {
            out += c;
        }
    }
    return out;
}

QString substitute(const QString& sql, const QList<Param>& params) {
    if (params.isEmpty()) return sql;
    const std::vector<char16_t> states = quoteStates(sql);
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
            qsizetype from = 0;
            for (;;) {
                const qsizetype at = piece.text.indexOf(needle, from, Qt::CaseInsensitive);
                if (at < 0) break;
                if (at > from) out.push_back({piece.text.mid(from, at - from), piece.origin + from});
                const char16_t q = states[std::size_t(piece.origin + at)];
                QString value;
                if (q == '\'' || q == '"') value = escape(p.value, QChar(q));
                else value = p.value;
                out.push_back({value, -1});
                from = at + needle.size();
            }
            if (from == 0) out.push_back(std::move(piece));
            else if (from < piece.text.size()) out.push_back({piece.text.mid(from), piece.origin + from});
        }
        pieces = std::move(out);
    }
    QString result;
    result.reserve(sql.size());
    for (const Piece& piece : pieces) result += piece.text;
    return result;
}

QStringList split(const QString& text) {
    QStringList statements;
    QString rest = text;
    for (;;) {
        const std::vector<char16_t> states = quoteStates(rest);
        qsizetype semicolon = -1;
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i] == QLatin1Char(';') && states[std::size_t(i)] == 0) {
                semicolon = i;
                break;
            }
        }
        if (semicolon < 0) break;
        const QString one = trimControls(rest.left(semicolon));
        if (!one.isEmpty()) statements << one;
        rest = rest.mid(semicolon + 1);
    }
    const QString last = trimControls(rest);
    if (!last.isEmpty()) statements << last;
    return statements;
}

} // namespace sqltext
