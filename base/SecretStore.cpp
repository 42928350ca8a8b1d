/*
 * Encrypts and decrypts the passwords kept in settings files with a per-user key file and
 * libsodium's secretbox. protect() loads the key, or creates it on first use, then returns "ENC1:"
 * plus base64 of nonce, MAC and ciphertext. reveal() only loads the key, and it gives back values
 * without the mark unchanged. writeProtected() and readProtected() apply these to one IniFile
 * entry, and secureKeyFile() tightens the key file's permissions. Key bytes live in guarded memory
 * for the length of one call, and plain-text byte copies are zeroed once used.
 */
#include "SecretStore.h"
#include "SystemError.h"

#include "IniFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace secretstore {
namespace {

const QString kMark = QStringLiteral("ENC1:");

/// Key bytes held in libsodium's guarded memory and wiped when released.
class Key {
public:
    // sodium_malloc can return null, so callers test valid() before using data().
    Key() : bytes_(static_cast<unsigned char*>(sodium_malloc(crypto_secretbox_KEYBYTES))) {}
    ~Key() {
        if (bytes_) sodium_free(bytes_);
    }
    // Copying is deleted so that the guarded block is released by exactly one destructor.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    unsigned char* data() { return bytes_; }
    bool valid() const { return bytes_ != nullptr; }

private:
    unsigned char* bytes_;
};

// The bytes are zeroed before clear() releases them, so the plain text does not stay behind in
// freed heap memory.
void wipe(QByteArray& b) {
    if (!b.isEmpty()) sodium_memzero(b.data(), static_cast<size_t>(b.size()));
    b.clear();
}

// Reads exactly n bytes, retrying after EINTR and continuing after short reads; end of file or an
// error before n bytes gives false.
bool readAll(int fd, unsigned char* buf, size_t n) {
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, buf + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    unsigned char extra;
    // A file one byte longer than the key fails here; a shorter one has already failed in the loop
    // when read returned 0.
    return ::read(fd, &extra, 1) == 0; // exactly the key, nothing after it
}

bool writeAll(int fd, const unsigned char* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, buf + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        // A zero-byte write also counts as failure; otherwise the loop could spin forever without
        // progress.
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

bool loadKey(const QByteArray& path, Key& key) {
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile. A missing file fails here,
    // and protect() then goes on to createKey.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = readAll(fd, key.data(), crypto_secretbox_KEYBYTES);
    ::close(fd);
    return ok;
}

/// Writes a new random key without ever exposing a partial file: it is written to a private
/// temporary file and linked into place, which fails when another process was first.
bool createKey(const QByteArray& path, Key& key) {
    // The key's folder, created with any missing parents and then restricted to the owner.
    const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(path)).path());
    if (!QDir().mkpath(QFile::decodeName(dir))) return false;
    ::chmod(dir.constData(), 0700);

    // The temporary file sits in the key's own folder because link() needs both names on one file
    // system.
    QByteArray tmp = dir + "/.secret.key.XXXXXX";
    const int fd = ::mkstemp(tmp.data()); // mode 0600
    if (fd < 0) return false;
    // The buffer is filled before writing, so on success the caller already holds the new key.
    randombytes_buf(key.data(), crypto_secretbox_KEYBYTES);
    // fsync runs before linking, so the key's bytes are written out before the file appears under
    // its real name.
    const bool written =
        ::fchmod(fd, 0600) == 0 && writeAll(fd, key.data(), crypto_secretbox_KEYBYTES) && ::fsync(fd) == 0;
    ::close(fd);
    // link() fails when path already exists, so an existing key is never replaced; the temporary
    // name is removed in every case, leaving the key only under path.
    const bool linked = written && ::link(tmp.constData(), path.constData()) == 0;
    ::unlink(tmp.constData());
    if (linked) return true;
    // loadKey overwrites the random bytes with the key on disk; a failed write with no key file
    // present ends in false here as well.
    return loadKey(path, key); // another process created it meanwhile
}

bool ready() {
    // The function-local static runs sodium_init() once, on first use; it returns 1 when the
    // library was already set up, so any non-negative value counts as ready.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

} // namespace

QString keyPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/bilvora/secret.key");
}

QString secureKeyFile() {
    const QString key = keyPath();
    const QByteArray file = QFile::encodeName(key);
    const QByteArray dir = QFile::encodeName(QFileInfo(key).path());
    struct stat st {};
    // lstat does not follow links: a missing key, a symbolic link or any other non-regular file
    // returns empty without any change.
    if (::lstat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    bool opened = false;
    int failure = 0;
    // Any group or other bit counts: mode 0644 gives 0644 & 077 = 044, so the file is set to 0600
    // and a warning is returned; the errno of a failed chmod is kept for its text.
    if ((st.st_mode & 077) != 0) {
        opened = true;
        if (::chmod(file.constData(), 0600) != 0) failure = errno;
    }
    // The folder is closed again too; on its own (the key itself private) that needs no warning.
    struct stat dst {};
    if (::stat(dir.constData(), &dst) == 0 && (dst.st_mode & 077) != 0) ::chmod(dir.constData(), 0700);
    if (!opened) return {};
    const QString shown = QDir::toNativeSeparators(key);
    if (failure)
        return QStringLiteral("A jelszavak kulcsfájlja (%1) mások számára is olvasható, és a jogosultsága nem "
                              "állítható vissza: %2")
            .arg(shown, syserror::text(failure));
    return QStringLiteral("A jelszavak kulcsfájlja (%1) mások számára is olvasható volt; a jogosultsága "
                          "visszaállt (csak a tulajdonos olvashatja). Ha más is hozzáférhetett, adja meg újra az "
                          "adatbázis jelszót a szerver beállításokban.")
        .arg(shown);
}

bool isProtected(const QString& stored) {
    return stored.startsWith(kMark);
}

QString protect(const QString& plain, bool* ok) {
    if (ok) *ok = false;
    if (!ready()) return {};
    Key key;
    const QByteArray path = QFile::encodeName(keyPath());
    // A missing key is created here; when neither loading nor creating works, the result stays
    // empty with ok false.
    if (!key.valid() || (!loadKey(path, key) && !createKey(path, key))) return {};

    QByteArray message = plain.toUtf8();
    // Nonce first, then crypto_secretbox_easy's MAC and ciphertext. For the password "abc": 24 +
    // 16 + 3 = 43 bytes, 60 base64 characters, 65 with the mark.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A fresh random nonce each call means the same password gives a different stored text every
    // time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce, key.data());
    wipe(message);
    if (ok) *ok = true;
    // Base64 is plain ASCII, so the Latin-1 conversion keeps it unchanged. Key's destructor
    // releases and wipes the key on return.
    return kMark + QString::fromLatin1(box.toBase64());
}

QString reveal(const QString& stored, bool* ok) {
    if (ok) *ok = false;
    // An unmarked value, an empty one included, is taken as an older plain password and counts as
    // success.
    if (!isProtected(stored)) {
        if (ok) *ok = true;
        return stored;
    }
    if (!ready()) return {};
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kMark.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& box = decoded.decoded;
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Invalid base64, or a box shorter than nonce plus MAC (40 bytes), is rejected before the key
    // is read; this also keeps the message size below from going negative.
    if (!decoded || box.size() < overhead) return {};

    Key key;
    // Only loadKey: decryption never creates a key, since a fresh random key could not open
    // anything stored earlier.
    if (!key.valid() || !loadKey(QFile::encodeName(keyPath()), key)) return {};
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray message(box.size() - overhead, Qt::Uninitialized);
    // The length passed covers MAC and ciphertext; a wrong key or any changed byte fails the MAC
    // check and gives an empty result with ok false.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES),
                                   nonce, key.data()) != 0)
        return {};
    const QString plain = QString::fromUtf8(message);
    wipe(message);
    if (ok) *ok = true;
    return plain;
}

bool readProtected(const IniFile& ini, const QString& section, const QString& key, QString* password) {
    bool ok = true;
    *password = reveal(ini.readString(section, key), &ok);
    return ok;
}

bool writeProtected(IniFile& ini, const QString& section, const QString& key, const QString& password,
                    QString* error) {
    const QString old = ini.readString(section, key);
    // The entry is kept only when it decrypts to exactly this password; ok is tested because a
    // failed decryption returns empty, which would equal an empty password.
    if (isProtected(old)) {
        bool ok = false;
        if (reveal(old, &ok) == password && ok) return true;
    }
    if (password.isEmpty()) {
        ini.writeString(section, key, QString());
        return true;
    }
    // An older unmarked plain value reaches this point even when it equals the password, so it is
    // encrypted on this save.
    bool ok = false;
    const QString stored = protect(password, &ok);
    // On failure the entry is left as it was.
    if (!ok) {
        if (error) *error = QStringLiteral("A jelszó nem tárolható védetten.");
        return false;
    }
    ini.writeString(section, key, stored);
    return true;
}

} // namespace secretstore
