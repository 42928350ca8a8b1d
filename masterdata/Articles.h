#pragma once
// Rules of the article master data (CIKK): the VAT key typed or chosen on the article form, the
// rounding mode from its two check boxes, code proposals for new articles, the lists the form
// offers, and deleting an article with its posting rule.
#include <QString>
#include <QStringList>

class TUniSQLDatabase;

namespace articles {

/// The VAT key of the text of the VAT field: an optional leading "-" and the decimal digits that
/// follow it ("5%" -> 5, "-3 Adómentes ..." -> -3, "0% Exp/Imp ..." -> 0). -9 when no key can be
/// read ("abc", "-", an empty text, a number too large for a key).
int parseVatText(const QString& text);
/// The key -9 given to a text without a key: no period has it, so the form refuses it.
inline constexpr int kNoVatKey = -9;

/// KEREKITES from the boxes "Kerekítés a tétel sorokban" (A) and "ÁFA összesítőben kerekítés
/// tételenként" (B): A gives 1; B alone gives 0; neither gives 2.
int roundingFromBoxes(bool perLine, bool perLineInSummary);
/// The boxes of a stored KEREKITES: A = (1), B = (not 2).
struct RoundingBoxes {
    bool perLine = false;
    bool perLineInSummary = false;
};
RoundingBoxes boxesFromRounding(int kerekites);

/// The code proposed for an article added after `lastCode` (the last code in code order): when it
/// is an integer v, v + 1 written with the length of `lastCode`, padded with leading zeros
/// ("0099" -> "0100"); otherwise nothing (empty).
QString proposeNextCode(const QString& lastCode);
/// "&Új kódot kér": the largest code + 1 written with that code's length, padded with leading
/// zeros; a largest code that is not an integer counts as 0 ("A12" -> "001").
QString newCodeFromLargest(const QString& largestCode);

/// The largest CIKKSZ of the table (text order); empty when there is no article.
QString largestCode(TUniSQLDatabase& db, const QString& table = QStringLiteral("CIKK"));
/// True when an article with exactly this code exists.
bool codeExists(TUniSQLDatabase& db, const QString& code, const QString& table = QStringLiteral("CIKK"));

/// Deletes the posting rule rows (KONTSZAB) of the article. A database without the rule table has
/// no rules to delete. Throws EDatabaseError when the server refuses the statement.
void deletePostingRules(TUniSQLDatabase& db, const QString& code);

/// The position in `vatTexts` of the list text whose key is `key`, -1 when none has it.
int vatTextIndex(const QStringList& vatTexts, int key);

} // namespace articles
