#pragma once
// Passwords kept in settings files are stored encrypted with a key of the user's own
// (libsodium secretbox), so that a copied settings file does not give the password away.
// Nothing here ever logs a value.
#include <QString>

class IniFile;

namespace secretstore {

/// The stored form of `plain`: "ENC1:" followed by base64 of nonce and ciphertext. The user's key
/// is created on first use (see keyPath()). Returns an empty string, with `ok` false, when the key
/// cannot be read or created; the plain text is never returned in its place.
QString protect(const QString& plain, bool* ok = nullptr);

/// The plain text of a stored value. A value protect() made is decrypted; any other value is an
/// older plain password and is returned as it is. A protected value that does not decrypt (other
/// user's key, damaged or altered text, missing key) gives an empty string and `ok` false.
QString reveal(const QString& stored, bool* ok = nullptr);

/// True when the value is in the form protect() makes.
bool isProtected(const QString& stored);

/// The key file: "bilvora/secret.key" in the user's configuration folder ($XDG_CONFIG_HOME, else
/// ~/.config). It is created with mode 0600, its folder with 0700.
QString keyPath();

/// Makes the key file 0600 (and its folder 0700) again when others could read them. Returns a
/// Hungarian warning naming the file when the key was readable by others (it may have been copied
/// meanwhile) or its permissions could not be changed; else an empty string.
QString secureKeyFile();

/// The plain password stored in `key` of `section` (an absent key reads as empty). False when a
/// protected value is there that does not decrypt: the caller keeps the stored form untouched
/// then, since writing it again would lose it for the user whose key can read it.
bool readProtected(const IniFile& ini, const QString& section, const QString& key, QString* password);

/// Writes `password` protected into `key` of `section` (empty: an empty value). The stored form
/// is kept when it already holds this password (a new nonce every save would rewrite the file for
/// nothing). False, with a Hungarian `error`, when it cannot be protected.
bool writeProtected(IniFile& ini, const QString& section, const QString& key, const QString& password,
                    QString* error);

} // namespace secretstore
