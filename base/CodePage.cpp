/*
 * Converts between QString and single-byte code pages by table. Each code page's 128 high
 * characters come from the included tables, and bytes below 0x80 pass as ASCII. A reverse map,
 * built on first use, turns code points back into bytes. The encoders write one byte per UTF-16
 * unit and turn unmapped characters into '?'. The Hungarian CP852 form runs the Windows-1250
 * encoder and then rewrites some bytes through a second table. The UTF-8 quick path decodes
 * sequences of up to three bytes itself and returns -1 for anything else.
 */
#include "CodePage.h"

#include <QStringDecoder>

#include <array>
#include <utility>

namespace codepage {
namespace {

#include "CodePageTables.inc"

// The map has an entry for every UTF-16 unit, so any char16_t indexes it without a range check;
// units that are not among the 128 high characters stay 0.
struct Reverse {
    // Unicode code point -> byte, for the characters of 0x80..0xFF (0 = not in the code page).
    std::array<unsigned char, 0x10000> map{};
    explicit Reverse(const char16_t (&high)[128]) {
        for (int i = 0; i < 128; ++i) map[high[i]] = static_cast<unsigned char>(0x80 + i);
    }
};

// The caller provides text.size() bytes at dst, because every UTF-16 unit gives exactly one byte,
// so a character beyond the basic plane gives two.
void encodeInto(char* dst, QStringView text, const Reverse& rev) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *dst++ = static_cast<char>(u);
        } else {
            const unsigned char b = rev.map[u];
            *dst++ = b ? static_cast<char>(b) : '?';
        }
    }
}

QByteArray encode(const QString& text, const Reverse& rev) {
    // Leaving the bytes uninitialised is fine, because encodeInto writes all text.size() of them.
    QByteArray out(text.size(), Qt::Uninitialized);
    encodeInto(out.data(), text, rev);
    return out;
}

QString decode(const QByteArray& bytes, const char16_t (&high)[128]) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    // One character per byte: a byte below 0x80 is itself, and byte 0x80+i is high[i], so the
    // output length equals bytes.size().
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *dst++ = QChar(b < 0x80 ? char16_t(b) : high[b - 0x80]);
    }
    return out;
}

// Built once on first call and kept for the program's life; initialising a static local is
// thread-safe in C++.
const Reverse& cp1250Reverse() {
    static const Reverse r(kCp1250High);
    return r;
}
const Reverse& cp852Reverse() {
    static const Reverse r(kCp852High);
    return r;
}

// Windows-1250 byte -> Hungarian CP852 byte; 0 where the byte passes unchanged.
struct Hungarian852 {
    std::array<unsigned char, 256> map{};
    Hungarian852() {
        const std::pair<unsigned char, unsigned char> letters[] = {
            {0xC1, 0xB5}, {0xE1, 0xA0}, {0xC9, 0x90}, {0xE9, 0x82}, {0xCD, 0xD6}, {0xED, 0xA1},
            {0xD3, 0xE0}, {0xF3, 0xA2}, {0xD6, 0x99}, {0xF6, 0x94}, {0xD4, 0x8A}, {0xD5, 0x8A},
            {0xF4, 0x8B}, {0xF5, 0x8B}, {0xDA, 0xE9}, {0xFA, 0xA3}, {0xDC, 0x9A}, {0xFC, 0x81},
            {0xDB, 0xEB}, {0xFB, 0xFB}};
        for (const auto& [from, to] : letters) map[from] = to;
    }
};

} // namespace

QByteArray hungarian852FromCp1250(const QByteArray& bytes) {
    // Each pair in the table is a Windows-1250 byte and the byte that replaces it; every other
    // entry stays 0.
    static const Hungarian852 table;
    QByteArray out = bytes;
    for (char& ch : out) {
        // An entry of 0 means the byte is copied unchanged.
        const unsigned char b = table.map[static_cast<unsigned char>(ch)];
        if (b) ch = static_cast<char>(b);
    }
    return out;
}

QByteArray toHungarian852(const QString& text) { return hungarian852FromCp1250(toCp1250(text)); }

QByteArray toCp1250(const QString& text) { return encode(text, cp1250Reverse()); }

char* encodeCp1250(QStringView text, char* dst) {
    encodeInto(dst, text, cp1250Reverse());
    return dst + text.size();
}

// Works on the raw bytes with no QString in between. Example: "é" is C3 A9; 0xC3 is a two-byte
// lead, so u = (0x03<<6)|(0xA9&0x3F) = 0xC0|0x29 = 0xE9, which is then looked up in the reverse
// map.
qsizetype cp1250FromUtf8(std::string_view utf8, char* dst) {
    const Reverse& rev = cp1250Reverse();
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    char* const start = dst;
    auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        char16_t u;
        if (c < 0x80) {
            *dst++ = static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead bytes 0x80..0xC1 (stray continuations and overlong two-byte leads) and 0xF0 and
        // above (four-byte sequences) match neither range and end up at the final -1.
        if (c >= 0xC2 && c <= 0xDF) {
            // i + 1 >= n catches a sequence cut off at the end of the input.
            if (i + 1 >= n || !continuation(s[i + 1])) return -1;
            u = char16_t((c & 0x1F) << 6 | (s[i + 1] & 0x3F));
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (i + 2 >= n || !continuation(s[i + 1]) || !continuation(s[i + 2])) return -1;
            u = char16_t((c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
            // Overlong forms and surrogates are malformed.
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF)) return -1;
            i += 3;
        } else {
            return -1;
        }
        const unsigned char b = rev.map[u];
        *dst++ = b ? static_cast<char>(b) : '?';
    }
    // Each sequence gives one byte and is at least one byte long, so the count never exceeds
    // utf8.size().
    return dst - start;
}

void appendCp1250(QByteArray& out, QStringView text) {
    const qsizetype at = out.size();
    // Grows the array first and then encodes in place at the old end, one byte per unit.
    out.resize(at + text.size());
    encodeInto(out.data() + at, text, cp1250Reverse());
}

QString fromCp1250(const QByteArray& bytes) { return decode(bytes, kCp1250High); }
QByteArray toCp852(const QString& text) { return encode(text, cp852Reverse()); }
QString fromCp852(const QByteArray& bytes) { return decode(bytes, kCp852High); }

} // namespace codepage

// One error anywhere in the bytes sends the whole input to Windows-1250; text is never decoded
// partly one way and partly the other.
QString codepage::fromUtf8OrCp1250(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? fromCp1250(bytes) : text;
}
