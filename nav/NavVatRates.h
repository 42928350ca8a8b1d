#pragma once
// How each VAT key is reported: table NAVAFA (one row per key: kind, percentage, case, reason),
// created when missing and completed with defaults derived from the VAT key register, so that the
// user can correct a case beside the VAT keys.
#include <QString>

#include <map>

class TAfak;
class TUniSQLDatabase;

namespace nav {

/// TIPUS of a NAVAFA row, as stored.
enum class VatKind {
    Percentage,      ///< "PERCENTAGE": vatPercentage
    Exemption,       ///< "EXEMPTION": vatExemption with case and reason
    OutOfScope,      ///< "OUT_OF_SCOPE": vatOutOfScope with case and reason
    ReverseCharge,   ///< "REVERSE_CHARGE": vatDomesticReverseCharge
    Margin,          ///< "MARGIN": marginSchemeIndicator, the scheme in the case column
};

struct VatRule {
    int key = 0;
    VatKind kind = VatKind::Exemption;
    double percentage = 0; ///< 0.27 for 27 %
    QString exemptionCase; ///< ESET: "AAM", "TAM", "KBAET" ...; the scheme for Margin
    QString reason;        ///< INDOK
};

QString kindText(VatKind kind);
/// The kind of a stored TIPUS; false when the text is none of them.
bool kindFromText(const QString& text, VatKind* kind);

/// The default rule of every key of the register: a key of 1 or more is that percentage; the
/// exempt and out-of-scope keys by the legal abbreviation of their latest entry, with its name
/// as the reason; a key without a known abbreviation is an exemption "AAM".
std::map<int, VatRule> defaultVatRules(const TAfak& afak);

/// Creates NAVAFA when missing and adds the default row of every key that has none (existing rows
/// are the user's and stay). Throws EDatabaseError.
void ensureVatRuleTable(TUniSQLDatabase& db, const TAfak& afak);

/// The rules of NAVAFA by key. A row whose TIPUS is not known is left out (reported as missing
/// by the document builder). Throws EDatabaseError.
std::map<int, VatRule> readVatRules(TUniSQLDatabase& db);

} // namespace nav
