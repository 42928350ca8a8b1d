#pragma once
// The amount of an invoice written out in Hungarian words ("AZAZ" on the invoice), and its split
// into two printed lines.
#include <QString>

namespace printing {

/// The whole part of `amount` in Hungarian words, first letter upper case, no blanks:
/// 123 → "Egyszázhuszonhárom", 2500 → "Kettőezer-ötszáz", 1000000 → "Egymillió",
/// 200000 → "Kettőszázezer", 11 → "Tizenegy", 20 → "Húsz", 10000 → "Tízezer".
/// - Two is "kettő" everywhere ("kettőszáz", "kettőezer", "kettőmillió"), the form used in written
///   amounts because it cannot be altered into "hét"; hundreds always carry their count
///   ("egyszáz", "egyezer").
/// - Every non-zero thousand and million group ends in "-" except at the very end:
///   1500 → "Egyezer-ötszáz", 1001000 → "Egymillió-egyezer". A line split prefers these hyphens.
/// - The amount is taken to hundredths first (as stored), then its fraction is dropped:
///   123.99 → "Egyszázhuszonhárom", 2499.999999 (a total summed in binary) → "Kettőezer-ötszáz".
/// - An amount that is zero or negative (a storno invoice), or below 1 after the rounding to
///   hundredths, gives a single blank " ".
/// - Amounts up to 999 999 999 999 are written ("milliárd" above the millions); larger ones, and
///   inf or nan, give " ".
/// The words of amounts from about 10^8 can be longer than 80 characters (999 999 999 gives 87);
/// they are never cut here.
QString AmountInWords(double amount);

/// Two printed lines of the words.
struct WordLines {
    QString first;
    QString second;
};

/// Splits `words` for a first line of `width` characters (the engine uses 22 for AZAZ2/AZAZ3 and
/// 35 for AZAZ4/AZAZ5):
/// - words shorter than `width`: the whole text first, the second empty;
/// - else the cut is after the last "-" among characters 2..width (the hyphen stays on the first
///   line); without one, just before the first "száz" that starts at or before `width`; else just
///   before the first "ezer" that does; else after `width` characters;
/// - the second line is all the rest; it may be longer than `width`, and for the longest amounts
///   longer than 80 characters (999 999 999 at width 22 leaves 81), as no letter is dropped.
/// Counting is by characters (an "ő" is one). A `width` below 1 keeps the words on the first line.
WordLines SplitWords(const QString& words, int width);

} // namespace printing
