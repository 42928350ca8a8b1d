/*
 * Writes an invoice amount in Hungarian words and splits that text into two printed lines.
 * AmountInWords rounds the amount to whole units and cuts it into milliárd, millió and ezer groups
 * plus a remainder, writes each as one to three digits with groupWords, and joins them with
 * hyphens. SplitWords then looks for a cut point in that text, preferring a hyphen.
 */
#include "AmountWords.h"

#include <cmath>

namespace printing {

namespace {

const char* const kOnes[] = {"", "egy", "kettő", "három", "négy", "öt", "hat", "hét", "nyolc", "kilenc"};
// Tens standing alone, and tens followed by ones ("tizen-egy", "huszon-egy").
const char* const kTens[] = {"", "tíz", "húsz", "harminc", "negyven", "ötven", "hatvan", "hetven", "nyolcvan", "kilencven"};
const char* const kTensBeforeOnes[] = {"", "tizen", "huszon", "harminc", "negyven", "ötven", "hatvan", "hetven", "nyolcvan", "kilencven"};

// One group of three digits (1..999).
QString groupWords(long long n) {
    // n must be below 1000, since hundreds indexes the ten-entry kOnes. For 215: hundreds 2, tens
    // 1, ones 5 gives "kettő" + "száz" + "tizen" + "öt".
    const int hundreds = static_cast<int>(n / 100);
    const int tens = static_cast<int>(n / 10 % 10);
    const int ones = static_cast<int>(n % 10);
    QString out = QString::fromUtf8(kOnes[hundreds]);
    if (hundreds > 0) out += QString::fromUtf8("száz");
    // Only the tens 1 and 2 change form before ones: 20 gives "húsz", 21 gives "huszonegy".
    out += QString::fromUtf8(ones > 0 ? kTensBeforeOnes[tens] : kTens[tens]);
    out += QString::fromUtf8(kOnes[ones]);
    return out;
}

} // namespace

QString AmountInWords(double amount) {
    const QString blank = QStringLiteral(" ");
    // The negated comparisons also turn nan away, because any comparison with nan is false.
    if (!(amount > 0) || !(amount < 1e12)) return blank;
    // Hundredths first, so that a total like 2499.9999999997 reads as the 2500.00 it stands for.
    const long long whole = static_cast<long long>(std::nearbyint(amount * 100)) / 100;
    // Rounding can still leave zero or reach the limit: 0.004 rounds to 0 cents, and
    // 999999999999.999 rounds up to 10^12.
    if (whole <= 0 || whole >= 1000000000000LL) return blank;

    struct Group {
        long long size;
        const char* name;
    };
    static const Group groups[] = {{1000000000LL, "milliárd"}, {1000000LL, "millió"}, {1000LL, "ezer"}};
    QString out;
    long long rest = whole;
    // For 1001000 the milliárd group is 0 and is skipped, millió adds "egymillió-", ezer adds
    // "egyezer-", and rest ends at 0.
    for (const Group& g : groups) {
        const long long n = rest / g.size;
        rest %= g.size;
        if (n > 0) out += groupWords(n) + QString::fromUtf8(g.name) + QLatin1Char('-');
    }
    if (rest > 0) out += groupWords(rest);
    // This removes the hyphen left by a last non-zero group when rest is 0.
    if (out.endsWith(QLatin1Char('-'))) out.chop(1);
    // Accented initials too: 5000 is "Ötezer".
    if (!out.isEmpty()) out[0] = out[0].toUpper();
    return out;
}

WordLines SplitWords(const QString& words, int width) {
    if (width < 1 || words.size() < width) return {words, {}};
    qsizetype cut = -1; // characters on the first line
    // This scans back from `width`, so the first hyphen found is the last one in range. For
    // "Egyezer-ötszáz" at width 10, pos 8 holds the hyphen, giving "Egyezer-" and "ötszáz".
    for (qsizetype pos = std::min<qsizetype>(width, words.size()); pos >= 2 && cut < 0; --pos)
        if (words[pos - 1] == QLatin1Char('-')) cut = pos;
    if (cut < 0) {
        const qsizetype hundred = words.indexOf(QString::fromUtf8("száz"));
        const qsizetype thousand = words.indexOf(QStringLiteral("ezer"));
        // Cutting at the index of the match moves "száz" or "ezer" to the start of the second
        // line.
        if (hundred >= 0 && hundred < width) cut = hundred;
        else if (thousand >= 0 && thousand < width) cut = thousand;
        else cut = width;
    }
    return {words.left(cut), words.mid(cut)};
}

} // namespace printing
