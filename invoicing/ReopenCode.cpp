/*
 * Hashes and checks the access code that reopens a finalised invoice, finds the stored hash, and
 * reopens the invoice in SZLAFEJ and SZLAPLD. hash and verify both go through ready(), so
 * libsodium is initialised before its first use; storedHash falls back to a hash of the built-in
 * code when the settings hold none.
 */
#include "ReopenCode.h"

#include "DatabaseError.h"
#include "IniFile.h"
#include "SqlSteps.h"
#include "Tini.h"

#include <sodium.h>

namespace reopencode {

namespace {

bool ready() {
    // The static runs sodium_init once per process; it returns 1 when libsodium is already
    // initialised, so any non-negative result counts as ready.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// The code the program has always shipped with; only its hash is ever kept or compared.
QString builtInCode() { return QStringLiteral("71Tevesz"); }

} // namespace

QString hash(const QString& code) {
    if (!ready()) throw EDatabaseError(QStringLiteral("A titkosító könyvtár nem indítható."));
    const QByteArray bytes = code.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw EDatabaseError(QStringLiteral("A hozzáférési kód kivonata nem készíthető el (kevés a memória)."));
    return QString::fromLatin1(out);
}

bool verify(const QString& storedHash, const QString& typed) {
    // An empty stored hash never matches, whatever is typed.
    if (!ready() || storedHash.isEmpty()) return false;
    const QByteArray h = storedHash.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), bytes.constData(), quint64(bytes.size())) == 0;
}

QString storedHash(const QString& programFolder, const QString& companyFolder) {
    const IniFile ini(Tini::mainIniPath(programFolder, companyFolder));
    const QString stored = ini.readString(QStringLiteral("INI"), QStringLiteral("NYITKODHASH"));
    // The default is salted again on every call, so it differs each time, yet verify still accepts
    // the built-in code against it.
    return stored.isEmpty() ? hash(builtInCode()) : stored;
}

void reopen(TUniSQLDatabase& db, int number) {
    if (invsql::exec(db, QStringLiteral("update SZLAFEJ set SZLAJEL = 0, PENZNEM = if(trim(ifnull(PENZNEM, '')) = '', "
                                        "'HUF', PENZNEM) where SZLASZAM = %1")
                             .arg(number)) == 0)
        throw EDatabaseError(QStringLiteral("Nincs %1 számú számla.").arg(number));
    // Invoice 42 gives the key 0000000042.
    const invsql::Params key = {{QStringLiteral("PSZMSZAM"), QString::number(number).rightJustified(10, QLatin1Char('0'))}};
    // No row updated means the invoice has no counter row yet, so one is inserted at 0.
    if (invsql::exec(db, QStringLiteral("update SZLAPLD set PLD = 0 where SZMSZAM = ':PSZMSZAM'"), key) == 0)
        invsql::exec(db, QStringLiteral("insert into SZLAPLD (SZMSZAM, PLD) values (':PSZMSZAM', 0)"), key);
}

} // namespace reopencode
