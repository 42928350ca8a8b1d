/*
 * Looks up the e-mail address of an invoice's partner in two steps: the partner code PKOD from the
 * SZLAFEJ header row, then the email column of that partner's row. A missing header row, a blank
 * code or a missing partner row gives an empty string, and both values are trimmed.
 */
#include "PartnerAddress.h"

#include "TUniSQLQuery.h"

namespace email {

QString partnerAddress(TUniSQLDatabase& db, qint64 invoiceNumber) {
    TUniSQLQuery header;
    header.setDatabase(&db);
    header.setSQL(QStringLiteral("select PKOD from SZLAFEJ where SZLASZAM = :PSZLASZAM"));
    header.SetParam(QStringLiteral("PSZLASZAM"), invoiceNumber);
    header.open();
    if (header.eof()) return {};
    const QString code = header.fieldByName(QStringLiteral("PKOD"))->asString().trimmed();
    if (code.isEmpty()) return {};
    TUniSQLQuery partner;
    partner.setDatabase(&db);
    partner.setSQL(QStringLiteral("select email\nfrom partner\nwhere pkod = ':PKOD'"));
    partner.SetParam(QStringLiteral("PKOD"), code);
    partner.open();
    if (partner.eof()) return {};
    return partner.fieldByName(QStringLiteral("email"))->asString().trimmed();
}

} // namespace email
