#include "CodePage.h"

#include <array>

namespace codepage {
namespace {

#include "CodePageTables.inc"

struct Reverse {
    // Unicode code point -> byte, for the characters of 0x80..0xFF (0 = not in the code page).
    std::array<unsigned char, 0x10000> map{};
    explicit Reverse(const char16_t (&high)[128]) {
        for (int i = 0; i < 128; ++i) map[high[i]] = static_cast<unsigned char>(0x80 + i);
    }
};

QByteArray encode(const QString& text, const Reverse& rev) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *dst++ = static_cast<char>(u);
        } else {
            const unsigned char b = rev.map[u];
            *dst++ = b ? static_cast<char>(b) : '?';
        }
    }
    return out;
}

QString decode(const QByteArray& bytes, const char16_t (&high)[128]) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *dst++ = QChar(b < 0x80 ? char16_t(b) : high[b - 0x80]);
    }
    return out;
}

const Reverse& cp1250Reverse() {
    static const Reverse r(kCp1250High);
    return r;
}
const Reverse& cp852Reverse() {
    static const Reverse r(kCp852High);
    return r;
}

} // namespace

QByteArray toCp1250(const QString& text) { return encode(text, cp1250Reverse()); }
QString fromCp1250(const QByteArray& bytes) { return decode(bytes, kCp1250High); }
QByteArray toCp852(const QString& text) { return encode(text, cp852Reverse()); }
QString fromCp852(const QByteArray& bytes) { return decode(bytes, kCp852High); }

} // namespace codepage
