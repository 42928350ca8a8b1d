/*
 * Turns the system's English failure reasons into Hungarian. text() looks an errno code up in
 * kErrno and falls back to strerror(). hungarian() first rewrites Qt's messages that name a file
 * with regular expressions, then replaces every known English reason from both tables, longest
 * first and only where it stands as a whole phrase. of() passes a file device's errorString()
 * through hungarian(). The merged replacement table is built on first use and shared by every
 * later call.
 */
#include "SystemError.h"

#include <QFileDevice>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace syserror {

namespace {

// text() returns hungarian for a matching code, while hungarian() looks for english inside whole
// messages.
struct ErrnoText {
    int code;
    const char* english; // the GNU C library's text
    const char* hungarian;
};

// The reasons a user of this program meets: files, folders, disks, and connections.
const ErrnoText kErrno[] = {
    {ENOENT, "No such file or directory", "Nincs ilyen fájl vagy mappa"},
    {EACCES, "Permission denied", "Hozzáférés megtagadva (nincs jogosultság)"},
    {EPERM, "Operation not permitted", "A művelet nem engedélyezett"},
    {EROFS, "Read-only file system", "Csak olvasható fájlrendszer"},
    {ENOSPC, "No space left on device", "Nincs több szabad hely a lemezen"},
    {EDQUOT, "Disk quota exceeded", "Betelt a lemezkvóta"},
    {EEXIST, "File exists", "A fájl már létezik"},
    {ENOTDIR, "Not a directory", "Nem mappa"},
    {EISDIR, "Is a directory", "Ez egy mappa"},
    {ENOTEMPTY, "Directory not empty", "A mappa nem üres"},
    {EBUSY, "Device or resource busy", "Az eszköz vagy az erőforrás foglalt"},
    {EMFILE, "Too many open files", "Túl sok a megnyitott fájl"},
    {ENFILE, "Too many open files in system", "Túl sok a megnyitott fájl a rendszerben"},
    {EIO, "Input/output error", "Bemeneti/kimeneti hiba (a lemez vagy az eszköz hibás lehet)"},
    {ENAMETOOLONG, "File name too long", "Túl hosszú fájlnév"},
    {EXDEV, "Invalid cross-device link", "Két különböző eszköz között nem lehetséges"},
    {ETXTBSY, "Text file busy", "A fájl használatban van"},
    {EFBIG, "File too large", "Túl nagy fájl"},
    {ENOMEM, "Cannot allocate memory", "Elfogyott a memória"},
    {EINVAL, "Invalid argument", "Érvénytelen paraméter"},
    {ELOOP, "Too many levels of symbolic links", "Túl sok egymásba mutató hivatkozás"},
    {ENODEV, "No such device", "Nincs ilyen eszköz"},
    {ENXIO, "No such device or address", "Nincs ilyen eszköz vagy cím"},
    {ECONNREFUSED, "Connection refused", "A kapcsolatot a másik fél elutasította"},
    {ETIMEDOUT, "Connection timed out", "A kapcsolat túllépte az időkorlátot"},
    {EHOSTUNREACH, "No route to host", "A gép nem érhető el"},
    {EAGAIN, "Resource temporarily unavailable", "Az erőforrás átmenetileg nem érhető el"},
    {EPIPE, "Broken pipe", "Megszakadt a kapcsolat a másik programmal"},
};

// Qt's own file errors and libzip's texts (zip_error_strerror; the system's reason follows
// after ": ").
const std::pair<const char*, const char*> kTexts[] = {
    {"Unknown error", "Ismeretlen hiba"},
    {"Destination file exists", "A célfájl már létezik"},
    {"Cannot remove source file", "A forrásfájl nem törölhető"},
    {"Failure to write block", "Egy adatblokk írása nem sikerült"},
    {"Partial write. Partition full?", "Csak egy része íródott ki. Megtelt a lemez?"},
    {"Writing canceled by application", "Az írást a program megszakította"},
    {"Will not rename sequential file using block copy", "Folyamatos adatfolyam nem nevezhető át"},
    {"Multi-disk zip archives not supported", "Több lemezre osztott ZIP archívum nem támogatott"},
    {"Renaming temporary file failed", "Az ideiglenes fájl átnevezése nem sikerült"},
    {"Closing zip archive failed", "A ZIP archívum lezárása nem sikerült"},
    {"Seek error", "Pozicionálási hiba"},
    {"Read error", "Olvasási hiba"},
    {"Write error", "Írási hiba"},
    {"CRC error", "Ellenőrzőösszeg-hiba (CRC), az adat sérült"},
    {"Containing zip archive was closed", "A ZIP archívum közben lezárult"},
    {"No such file", "Nincs ilyen fájl"},
    {"File already exists", "A fájl már létezik"},
    {"Can't open file", "A fájl nem nyitható meg"},
    {"Failure to create temporary file", "Az ideiglenes fájl nem hozható létre"},
    {"Zlib error", "Tömörítési (zlib) hiba"},
    {"Malloc failure", "Elfogyott a memória"},
    {"Compression method not supported", "Nem támogatott tömörítési mód"},
    {"Premature end of file", "A fájl idő előtt véget ért (csonka)"},
    {"Not a zip archive", "Nem ZIP archívum"},
    {"Internal error", "Belső hiba"},
    {"Zip archive inconsistent", "A ZIP archívum sérült (ellentmondásos)"},
    {"Can't remove file", "A fájl nem törölhető"},
    {"Encryption method not supported", "Nem támogatott titkosítási mód"},
    {"Read-only archive", "Csak olvasható archívum"},
    {"No password provided", "Nincs megadva jelszó"},
    {"Wrong password provided", "Hibás jelszó"},
    {"Operation not supported", "Nem támogatott művelet"},
    {"Resource still in use", "Az erőforrás még használatban van"},
    {"Compressed data invalid", "A tömörített adat hibás"},
    {"Operation cancelled", "A művelet megszakadt"},
};

/// Every English text with its Hungarian one, the longest first, so that a text that holds a
/// shorter one ("No such file or directory", "No such file") is replaced whole.
const std::vector<std::pair<QString, QString>>& replacements() {
    // An immediately called lambda builds the table on first use; later calls return the same
    // vector.
    static const std::vector<std::pair<QString, QString>> table = [] {
        std::vector<std::pair<QString, QString>> t;
        for (const ErrnoText& e : kErrno) t.emplace_back(QString::fromLatin1(e.english), QString::fromUtf8(e.hungarian));
        for (const auto& [en, hu] : kTexts) t.emplace_back(QString::fromLatin1(en), QString::fromUtf8(hu));
        // stable_sort keeps texts of equal length in table order, errno texts before Qt's and
        // libzip's.
        std::stable_sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        return t;
    }();
    return table;
}

} // namespace

QString text(int errnoCode) {
    for (const ErrnoText& e : kErrno)
        if (e.code == errnoCode) return QString::fromUtf8(e.hungarian);
    // A code not in the table gets strerror()'s text, read in the local encoding and left in
    // English.
    return QString::fromLocal8Bit(std::strerror(errnoCode));
}

QString hungarian(const QString& message) {
    QString out = message;
    // Qt's texts that name the file.
    static const std::pair<QRegularExpression, QString> kNamed[] = {
        {QRegularExpression(QStringLiteral("Cannot open (.+) for input")), QStringLiteral("A(z) \\1 nem nyitható meg olvasásra")},
        {QRegularExpression(QStringLiteral("Cannot open (.+) for output")), QStringLiteral("A(z) \\1 nem nyitható meg írásra")},
        {QRegularExpression(QStringLiteral("Cannot create (.+) for output")), QStringLiteral("A(z) \\1 nem hozható létre")},
        {QRegularExpression(QStringLiteral("Existing file (.+) is not writable")), QStringLiteral("A meglévő \\1 fájl nem írható")},
    };
    // Each pattern's \1 carries the file name captured by (.+) into the Hungarian text, so "Cannot
    // open /tmp/a.zip for output" becomes "A(z) /tmp/a.zip nem nyitható meg írásra".
    for (const auto& [pattern, replacement] : kNamed) out.replace(pattern, replacement);
    // Only whole phrases: a word inside another word is left alone.
    for (const auto& [english, hu] : replacements()) {
        // Each phrase is searched from the start of the message as it stands after the earlier
        // replacements.
        qsizetype from = 0;
        while ((from = out.indexOf(english, from)) >= 0) {
            const qsizetype end = from + english.size();
            // A letter or digit right before or after marks part of a longer word: in "Read
            // errors" nothing changes, while in "Read error: No space left on device" both phrases
            // are replaced.
            const bool startOk = from == 0 || !out.at(from - 1).isLetterOrNumber();
            const bool endOk = end == out.size() || !out.at(end).isLetterOrNumber();
            if (startOk && endOk) {
                out.replace(from, english.size(), hu);
                // The search resumes after the inserted Hungarian text, so a replacement is never
                // scanned again for the same phrase.
                from += hu.size();
            } else {
                // A rejected match is skipped over whole before the next search.
                from = end;
            }
        }
    }
    return out;
}

QString of(const QFileDevice& file) { return hungarian(file.errorString()); }

} // namespace syserror
