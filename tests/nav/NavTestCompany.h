#pragma once
// The company the reporting tests use, shared by the tests and the sender's worker process: the
// settings record and the [NAV] data the invoiceData needs.
#include "NavSettings.h"
#include "Tini.h"

namespace navtest {

inline void testCompany(Tini& ini, nav::NavSettings& company) {
    ini.SZNEV1 = QStringLiteral("Próba Kereskedő Kft.");
    ini.ADOSZ = QStringLiteral("12345678-2-41");
    ini.EUADOSZ = QStringLiteral("HU12345678");
    ini.BANK = QStringLiteral("OTP Bank 11773016-11111111-00000000");
    ini.BETUJEL.clear();
    ini.BIZSZAMW = 7;
    company.postalCode = QStringLiteral("1011");
    company.city = QStringLiteral("Budapest");
    company.streetName = QStringLiteral("Fő");
    company.streetType = QStringLiteral("utca");
    company.number = QStringLiteral("12");
}

} // namespace navtest
