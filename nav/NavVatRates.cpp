#include "NavVatRates.h"

#include "SqlSteps.h"
#include "TAfak.h"
#include "TUniSQLDatabase.h"
#include "TUniSQLQuery.h"

#include <QStringList>

namespace nav {

namespace {

struct KindName {
    VatKind kind;
    const char* text;
};
const KindName kKinds[] = {
    {VatKind::Percentage, "PERCENTAGE"},   {VatKind::Exemption, "EXEMPTION"}, {VatKind::OutOfScope, "OUT_OF_SCOPE"},
    {VatKind::ReverseCharge, "REVERSE_CHARGE"}, {VatKind::Margin, "MARGIN"},
};

// The reported form of the register's exempt cases, by their legal abbreviation.
struct CaseDefault {
    const char* code;
    VatKind kind;
    const char* reportedCase;
};
const CaseDefault kCases[] = {
    {"MAA", VatKind::Exemption, "AAM"},      // exempt from VAT (small business)
    {"TM", VatKind::Exemption, "TAM"},       // exempt activity
    {"AKÉ", VatKind::Exemption, "KBAET"},    // exempt intra-Community supply of goods
    {"E/I", VatKind::Exemption, "EAM"},      // export and the services tied to it
    {"AKK", VatKind::OutOfScope, "ATK"},     // outside the scope of VAT
    {"ÁTHK", VatKind::OutOfScope, "HO"},     // place of supply outside the country
    {"AKS", VatKind::OutOfScope, "EUFAD37"}, // service to a business of another member state
    {"AVF", VatKind::ReverseCharge, ""},     // the buyer pays the tax
    {"KLB", VatKind::Margin, "SECOND_HAND"}, // margin scheme
};

} // namespace

QString kindText(VatKind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return QLatin1String(k.text);
    return {};
}

bool kindFromText(const QString& text, VatKind* kind) {
    const QString t = text.trimmed().toUpper();
    for (const KindName& k : kKinds) {
        if (t == QLatin1String(k.text)) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

std::map<int, VatRule> defaultVatRules(const TAfak& afak) {
    std::map<int, VatRule> rules;
    // Later periods override earlier ones: the latest name and abbreviation of a key count.
    for (const TAfa* a : afak.Entries()) {
        VatRule r;
        r.key = a->key;
        if (a->key >= 1) {
            r.kind = VatKind::Percentage;
            r.percentage = a->key / 100.0;
        } else {
            r.kind = VatKind::Exemption;
            r.exemptionCase = QStringLiteral("AAM");
            for (const CaseDefault& c : kCases) {
                if (a->code == QString::fromUtf8(c.code)) {
                    r.kind = c.kind;
                    r.exemptionCase = QString::fromUtf8(c.reportedCase);
                }
            }
            r.reason = (a->builtInLongName.trimmed().isEmpty() ? a->longName : a->builtInLongName).trimmed().left(200);
            if (r.reason.isEmpty()) r.reason = QStringLiteral("ÁFA kulcs %1").arg(a->key);
        }
        rules[a->key] = r;
    }
    return rules;
}

void ensureVatRuleTable(TUniSQLDatabase& db, const TAfak& afak) {
    invsql::exec(db, QStringLiteral("create table if not exists NAVAFA (\n"
                                    "  AFA INTEGER NOT NULL PRIMARY KEY,\n"
                                    "  TIPUS VARCHAR(20) NOT NULL,\n"
                                    "  SZAZALEK NUMERIC(6,4),\n"
                                    "  ESET VARCHAR(50),\n"
                                    "  INDOK VARCHAR(200)\n"
                                    ") DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci"));
    QStringList values;
    invsql::Params params;
    for (const auto& [key, r] : defaultVatRules(afak)) {
        // The texts travel as parameters (escaped inside their quotes); key and rate are numbers.
        const QString n = QString::number(values.size()).rightJustified(4, QLatin1Char('0')); // no name a prefix of another
        values << QStringLiteral("(%1, ':PT%2', %3, ':PC%2', ':PR%2')")
                      .arg(key)
                      .arg(n, QString::number(r.percentage, 'f', 4));
        params << sqltext::Param{QStringLiteral("PT") + n, kindText(r.kind)}
               << sqltext::Param{QStringLiteral("PC") + n, r.exemptionCase}
               << sqltext::Param{QStringLiteral("PR") + n, r.reason};
    }
    if (values.isEmpty()) return;
    // One statement: the defaults are in whole or not at all; rows already there are kept.
    invsql::exec(db, QStringLiteral("insert ignore into NAVAFA (AFA, TIPUS, SZAZALEK, ESET, INDOK) values ") +
                         values.join(QStringLiteral(", ")),
                 params);
}

std::map<int, VatRule> readVatRules(TUniSQLDatabase& db) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select AFA, TIPUS, SZAZALEK, ESET, INDOK from NAVAFA order by AFA"));
    q.open();
    std::map<int, VatRule> rules;
    for (q.first(); !q.eof(); q.next()) {
        VatRule r;
        r.key = q.field(0)->asInteger();
        if (!kindFromText(q.field(1)->asString(), &r.kind)) continue;
        r.percentage = q.field(2)->isNull() ? 0.0 : q.field(2)->asFloat();
        r.exemptionCase = q.field(3)->asString().trimmed();
        r.reason = q.field(4)->asString().trimmed();
        rules[r.key] = r;
    }
    q.close();
    return rules;
}

} // namespace nav
