#pragma once
// The technical user and software identification the tests of the API sign and send with.
#include "NavRequests.h"

namespace navtest {

inline nav::Credentials user() {
    return {QStringLiteral("tech0user1"), QStringLiteral("Titkos jelszó!"), QStringLiteral("12345678"),
            QStringLiteral("ab-12cd-34ef56ab78cd9XYZ"), QStringLiteral("0123456789abcdef")};
}

inline nav::Software software() {
    nav::Software s;
    s.id = QStringLiteral("HU12345678-BILV815");
    s.name = QStringLiteral("Bilvora számlázó");
    s.mainVersion = QStringLiteral("8.15");
    s.devName = QStringLiteral("Qardo Bt.");
    s.devContact = QStringLiteral("info@qardo.hu");
    s.devCountryCode = QStringLiteral("HU");
    s.devTaxNumber = QStringLiteral("87654321-2-42");
    return s;
}

} // namespace navtest
