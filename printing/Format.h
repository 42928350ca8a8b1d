#pragma once
// Value formatting of the invoice layouts: the 12.2 amount text that the print engine writes into
// the value table, and Format, which turns a value text into the printed text of a FIELD element
// by the element's mask. Pure functions; the only outside input is the placeholder lookup of
// templates.
#include <QString>

#include <functional>

namespace printing {

/// Rounds to a whole number, ties to the even neighbour: 2.5 → 2, 3.5 → 4, -2.5 → -2.
double RoundHalfEven(double value);

/// The 12.2 text of an amount: right-aligned in 12 characters, exactly two decimals after a ".",
/// no grouping: 123 → "      123.00", -1234.5 → "    -1234.50". Amounts go into the value table
/// in this form; the masks "Ft" and "ww:dS" read its characters (integer part 1-9, point 10,
/// decimals 11-12).
/// The amount is rounded to hundredths as the invoice totals round (half to even on value × 100),
/// so a printed amount shows what the totals computed; a result of zero is "0.00", never "-0.00".
/// Amounts from 10^9 up and from -10^8 down do not fit: the text is then longer than 12.
QString Text122(double amount);

/// Reads a value text as a number: blanks around it, an optional sign, "." as the decimal point,
/// no grouping ("    -1234.50", "1234.5", "+2"). False for anything else, also for inf and nan.
bool ParseNumber(const QString& text, double* number);

/// The placeholder lookup of templates: the value table entry of a name (the layout holder's
/// Lookup, which also answers "LAPSZAM" and gives a single blank for an unknown name).
using PlaceholderLookup = std::function<QString(const QString& name)>;

/// The printed text of `value` under a FIELD element's `mask`. Checked in this order:
///
/// 1. Template: the mask, leading blanks ignored, begins with "{TXT}".
///    - value "{HIDE}" gives "" (the element prints nothing; only a template hides);
///    - "{TXT}text": the text with every "{MEZO}" replaced by the value;
///    - "{TXT}text{FMT}inner": the text with every "{MEZO}" replaced by Format(value, inner);
///    - in the text every other "{NAME}" is replaced by lookup(NAME) (a single blank when no
///      lookup is given, as with an empty value table). Replaced texts are not searched again.
///    "{TXT}Összesen: {MEZO} Ft{FMT}$" with "1234.5" gives "Összesen:" + 7 blanks + "1.234,50 Ft".
///    A text without "{MEZO}" prints as it stands (the engine's rewritten currency masks).
/// 2. A value that is empty or only blanks: mask "$0" or "Ft0" gives "          0,00" (ten
///    blanks), mask "***Ft***" gives "", any other mask the value unchanged.
/// 3. Otherwise the first that matches (masks compared exactly, case-sensitive):
///    - "dd/mm/yyyy": value "yyyy.mm.dd" → "dd/mm/yyyy" ("2005.03.01" → "01/03/2005");
///    - "mm/dd/yyyy": → "mm/dd/yyyy" ("03/01/2005");
///    - "" (no mask): the value;
///    - a value beginning with "---" or "===": the value (the engine's "no amount" marks);
///    - "***Ft***": the number rounded to whole (ties to even) between stars: "***1234***";
///    - "$": the number's 12.2 text (rounded to hundredths as by Text122) grouped with ".", the
///      two decimals after ",", right-aligned in 14:
///      1234567.89 → "  1.234.567,89", 27 → "         27,00", -0.5 → "         -0,50";
///    - "ww:dS" (third character ":", w two digits, d one digit, S the decimal separator, "." when
///      blank or missing; "12:2,", "08:0"), meant for 12.2 texts: the last min(w − d − 1, 9)
///      characters of the part before the point (9 in a 12.2 text: it comes out right-aligned),
///      S and d decimals; with d = 0 the last w characters before the point and no decimals (no
///      blanks are added to a shorter value). Decimals are cut, not rounded
///      ("     1234.56" → "     1234,56" with "12:2,", "    1234" with "08:0"); missing decimals
///      are filled with "0". Only blanks are cut from the left, never digits or the sign: a
///      number wider than the mask comes out wider. When w or d is not a number the mask is
///      tried against the rules below;
///    - "Cstart,len" (or "c..."): characters start..start+len−1 of the value, counted from 1
///      ("ABCDEFGH" with "C3,4" → "CDEF"); the value when start or len is not a positive number;
///    - "(pattern)": the pattern between the parentheses with each "X" replaced by the next
///      character of the value, other characters kept; an "X" past the value's end gives
///      nothing ("12345678" with "(XX-XXX-XXX)" → "12-345-678", "123" with "(XX-XX)" → "12-3");
///    - "Ft": the integer part (cut, not rounded) grouped with ".", right-aligned in 11:
///      "  1234567.89" → "  1.234.567", -123 → "       -123", -0.5 → "          0";
///    - any other mask (also "$0", "Ft0" with a value): the value.
/// The number masks "***Ft***", "$" and "Ft" leave a value that is not a number unchanged.
/// Amounts wider than a 12.2 text keep every digit in "$" and "Ft" ("-123.456.789,00").
QString Format(const QString& value, const QString& mask, const PlaceholderLookup& lookup = {});

} // namespace printing
