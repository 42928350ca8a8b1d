/*
 * Checks a VAT key's reporting rule before it is stored. allowedCases gives the codes each kind
 * may carry, and vatRuleProblem chooses its check by the rule's kind, taking that list for margin,
 * exemption and out-of-scope rules.
 */
#include "NavVatRuleCheck.h"

namespace nav {

// Percentage and reverse charge break out of the switch and get the empty list.
QStringList allowedCases(VatKind kind) {
    switch (kind) {
    case VatKind::Exemption:
        return {QStringLiteral("AAM"), QStringLiteral("TAM"), QStringLiteral("KBAET"), QStringLiteral("KBAUK"),
                QStringLiteral("EAM"), QStringLiteral("NAM")};
    case VatKind::OutOfScope:
        return {QStringLiteral("ATK"), QStringLiteral("EUFAD37"), QStringLiteral("EUFADE"), QStringLiteral("EUE"),
                QStringLiteral("HO")};
    case VatKind::Margin:
        // MarginSchemeType of invoiceData.xsd.
        return {QStringLiteral("TRAVEL_AGENCY"), QStringLiteral("SECOND_HAND"), QStringLiteral("ARTWORK"),
                QStringLiteral("ANTIQUES")};
    case VatKind::Percentage:
    case VatKind::ReverseCharge: break;
    }
    return {};
}

QString vatRuleProblem(const VatRule& rule) {
    const QStringList cases = allowedCases(rule.kind);
    switch (rule.kind) {
    case VatKind::Percentage:
        // The percentage is a fraction, not a percent: 0.27 passes, while 27 is above 1 and is
        // refused.
        if (rule.percentage < 0 || rule.percentage > 1)
            return QStringLiteral("Az ÁFA mértéke 0 és 100 % közötti lehet.");
        return {};
    case VatKind::ReverseCharge: return {};
    case VatKind::Margin:
        // The case is compared exactly, untrimmed and case-sensitive: "second_hand" fails where
        // "SECOND_HAND" passes.
        if (!cases.contains(rule.exemptionCase))
            return QStringLiteral("A különbözet szerinti szabályozás esete ezek egyike lehet: %1.").arg(cases.join(QStringLiteral(", ")));
        return {};
    case VatKind::Exemption:
    case VatKind::OutOfScope: {
        const QString what = rule.kind == VatKind::Exemption ? QStringLiteral("adómentesség") : QStringLiteral("ÁFA tv. hatályán kívüli ügylet");
        // The case is checked before the reason, so a rule with a wrong case and an empty reason
        // reports only the case.
        if (!cases.contains(rule.exemptionCase))
            return QStringLiteral("A(z) %1 esetkódja nem „%2”, hanem ezek egyike lehet: %3.")
                .arg(what, rule.exemptionCase, cases.join(QStringLiteral(", ")));
        const QString reason = rule.reason.trimmed();
        if (reason.isEmpty()) return QStringLiteral("A(z) %1 indoklását meg kell adni.").arg(what);
        // The length is counted after trimming, so leading and trailing spaces never push a reason
        // over 200.
        if (reason.size() > 200) return QStringLiteral("Az indoklás legfeljebb 200 karakter lehet.");
        return {};
    }
    }
    return {};
}

} // namespace nav
