#pragma once
// The posting rule tables of a company database: KONTSZAB (per article: numbering mode, debit and
// credit account and journal, once for cash invoices and once for the other payment methods) and
// AFAKONT (the VAT account per VAT key). Both are created when missing.
#include <QString>

class TAfak;
class TUniSQLDatabase;
class TUniSQLTable;

namespace postingrules {

/// The two numbering modes a rule may name; a mode beginning with "P" means cash-voucher numbering.
inline const QString kInvoiceNumbering = QStringLiteral("Szla.sorszám");
inline const QString kVoucherNumbering = QStringLiteral("Pénztár biz.szám/x");

/// The rule editor's grid: every article with its rule (empty columns when it has none).
inline const QString kRuleGridSql = QStringLiteral(
    "select C.CIKKSZ Cikkszám, K.KP_BSZMOD KP_BszMod, K.KP_T KP_Tart, K.KP_K KP_Köv, K.KP_NAPLO KP_Naplo, "
    "K.B_BSZMOD Átut_BszMod, K.B_T Átut_Tart, K.B_K Átut_Köv, K.B_NAPLO Átut_Naplo, C.MEGN Cikk_neve "
    "from CIKK C left outer join KONTSZAB K on C.CIKKSZ = K.CIKKSZ order by C.CIKKSZ");

/// Creates KONTSZAB when the database has no such table.
void ensureRuleTable(TUniSQLDatabase& db);
/// Creates AFAKONT when the database has no such table.
void ensureVatAccountTable(TUniSQLDatabase& db);
/// Opens the table component on its table; when that fails creates KONTSZAB or AFAKONT (by the
/// component's table name) and opens it again. A second failure throws EDatabaseError.
void openOrCreate(TUniSQLTable& table);

/// The eight rule columns of one article.
struct Rule {
    QString kpMode, kpDebit, kpCredit, kpJournal; ///< KP_BSZMOD, KP_T, KP_K, KP_NAPLO
    QString bMode, bDebit, bCredit, bJournal;     ///< B_BSZMOD, B_T, B_K, B_NAPLO
};

/// The editor's check of a rule before it is stored, in this order: both journals, all four
/// accounts, both numbering modes. The message of the first failure, empty when the rule is
/// complete.
QString checkRule(const Rule& rule);

/// Stores the rule of `article`: updates its KONTSZAB row, or inserts one (reserve columns
/// empty) when there is none. Journals are stored in upper case. Throws EDatabaseError.
void saveRule(TUniSQLDatabase& db, const QString& article, const Rule& rule);

/// Empties the eight rule columns of the article's row, keeping CIKKSZ; nothing when it has no
/// row. Throws EDatabaseError.
void clearRule(TUniSQLDatabase& db, const QString& article);

/// True when a rule with these columns counts as complete for the export: none of the six
/// account and journal columns is lower than "0" in text order (empty or beginning with a blank
/// counts as missing).
bool isComplete(const Rule& rule);

/// The name of VAT key `key` among the keys valid today (the register is activated for today),
/// or a null string when the key is not valid today.
QString vatKeyNameToday(TAfak& afak, int key);

} // namespace postingrules
