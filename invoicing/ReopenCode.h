#pragma once
// The access code that reopens a finalised invoice (Ctrl+F8 in the invoice browser). The code is
// kept only as a salted hash in the settings; its default is the hash of the built-in code.
#include <QString>

class TUniSQLDatabase;

namespace reopencode {

/// A salted hash of `code` (libsodium password hash, as text).
QString hash(const QString& code);
/// True when `typed` matches `storedHash`.
bool verify(const QString& storedHash, const QString& typed);
/// The hash stored in the settings, or the default hash when none is set.
QString storedHash(const QString& programFolder, const QString& companyFolder);

/// The reopen itself on invoice `number`: SZLAJEL 0, an empty PENZNEM becomes "HUF", and the
/// printed-copies counter of SZLAPLD (key: the number as 10 digits with leading zeros) set to 0,
/// created when missing.
void reopen(TUniSQLDatabase& db, int number);

} // namespace reopencode
