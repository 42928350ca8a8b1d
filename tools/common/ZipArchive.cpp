/*
 * Reads and writes ZIP archives through libzip, with failure texts passed through the Hungarian
 * error wording. Writing wraps each caller's Reader in a StreamSource that libzip pulls from
 * through sourceCallback. libzip does that pulling only inside zip_close, so every reader,
 * progress callback and StreamSource must outlive writeStreams. Reading opens the archive
 * read-only, streams entries in chunks of kChunk bytes, and hands each failure back as text. Every
 * function opens and releases its own zip_t, so nothing is shared between calls.
 */
#include "ZipArchive.h"
#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <memory>
#include <vector>

namespace ziparchive {

namespace {

// One MiB: the largest single read handed to a Reader and the buffer size used by test and
// extract.
constexpr qint64 kChunk = 1 << 20;

/// libzip's reason in Hungarian.
QString zipText(const char* text) { return syserror::hungarian(QString::fromUtf8(text)); }
QString zipError(zip_error_t* e) { return zipText(zip_error_strerror(e)); }

// zip_open reports failure only as an int code; turning it into text needs a zip_error_t that is
// initialised from the code and finalised afterwards.
QString openError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = zipError(&e);
    zip_error_fini(&e);
    return text;
}

// State of one entry being written: the caller's reader and progress callback, the bytes given so
// far, and the error libzip asks for after a failed command.
struct StreamSource {
    const Reader* read;
    const Progress* progress;
    qint64 done = 0;
    bool failed = false;
    zip_error_t error;
};

zip_int64_t sourceCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<StreamSource*>(state);
    switch (cmd) {
    // Nothing is rewound on open, so each source can be read only once; ZIP_SOURCE_SEEK is not
    // among the supported commands below.
    case ZIP_SOURCE_OPEN:
        return 0;
    case ZIP_SOURCE_READ: {
        // Reads at most kChunk bytes even when libzip offers a larger buffer.
        const qint64 got = (*s->read)(static_cast<char*>(data), qint64(std::min<zip_uint64_t>(len, kChunk)));
        if (got < 0) {
            // The flag lets writeStreams tell a reader failure apart from an archive failure,
            // since zip_close reports only its own error.
            s->failed = true;
            zip_error_set(&s->error, ZIP_ER_READ, 0);
            return -1;
        }
        s->done += got;
        // The progress callback receives the running total for this entry, not the chunk size.
        if (*s->progress) (*s->progress)(s->done);
        return got;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        // Every field is left invalid, so the entry's size is learned only by reading it to the
        // end.
        zip_stat_init(st);
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

namespace {

/// Writes `count` entries into a new `zipPath`; entry i is named `names[i]` and read through
/// `states[i]`. False, with `error`, when a source or the archive failed (nothing left then).
bool writeStreams(const QString& zipPath, const QStringList& names, std::vector<StreamSource>& states, QString* error) {
    // The old file is removed before zip_open, on top of ZIP_TRUNCATE, so that a damaged file at
    // that path cannot make the open fail.
    QFile::remove(zipPath);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        if (error) *error = openError(code);
        return false;
    }
    bool ok = true;
    for (int i = 0; ok && i < names.size(); ++i) {
        zip_error_t err;
        zip_error_init(&err);
        // The source only borrows states[i]; that element is read later, when zip_close pulls the
        // data.
        zip_source_t* src = zip_source_function_create(sourceCallback, &states[size_t(i)], &err);
        zip_error_fini(&err);
        if (!src) {
            ok = false;
            break;
        }
        const zip_int64_t idx = zip_file_add(za, names[i].toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            // zip_file_add takes ownership of the source only when it succeeds, so a rejected
            // source is freed here.
            zip_source_free(src);
            ok = false;
        } else {
            ok = zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 9) == 0;
        }
    }
    // zip_close is the call that actually reads every source, compresses it and writes the file;
    // the loop above only registered the entries.
    if (ok && zip_close(za) == 0) return true;
    bool sourceFailed = false;
    for (const StreamSource& st : states) sourceFailed = sourceFailed || st.failed;
    // A reader failure wins over libzip's message, which would give only a generic read error.
    if (error) *error = sourceFailed ? QStringLiteral("a forrás olvasása nem sikerült") : zipText(zip_strerror(za));
    // After a failed close the handle is still open, so zip_discard drops it; the partial file is
    // then removed.
    zip_discard(za);
    QFile::remove(zipPath);
    return false;
}

// Finalises every StreamSource error when it leaves scope, whichever way writeStreams returned.
struct ErrorsFreed {
    std::vector<StreamSource>& states;
    ~ErrorsFreed() {
        for (StreamSource& st : states) zip_error_fini(&st.error);
    }
};

} // namespace

bool writeEntry(const QString& zipPath, const QString& entryName, const Reader& read, QString* error,
                const Progress& progress) {
    // A single state whose pointers refer to the caller's read and progress, which stay alive for
    // the whole call.
    std::vector<StreamSource> states(1, StreamSource{&read, &progress, 0, false, {}});
    zip_error_init(&states[0].error);
    const ErrorsFreed freed{states};
    return writeStreams(zipPath, QStringList{entryName}, states, error);
}

bool writeFiles(const QString& zipPath, const QList<FileEntry>& entries, QString* error, const FileProgress& progress) {
    // libzip reads the sources one after the other while it closes the archive: each file is
    // opened when its entry is reached, so only one is open at a time.
    std::vector<std::unique_ptr<QFile>> files;
    std::vector<Reader> readers;
    std::vector<Progress> progresses;
    files.reserve(size_t(entries.size()));
    readers.reserve(size_t(entries.size()));
    progresses.reserve(size_t(entries.size()));
    QString readError;
    QStringList names;
    qint64 before = 0; // bytes of the entries ahead of this one
    for (const FileEntry& e : entries) {
        names << e.name;
        files.push_back(std::make_unique<QFile>(e.path));
        QFile* f = files.back().get();
        const QString name = e.name;
        // Each reader opens its file on first use and closes it when a read returns 0, so files
        // are opened one at a time in the order libzip reads them. Open and read failures are
        // stored in readError, which is captured by reference.
        readers.push_back([f, name, &readError](char* buffer, qint64 max) -> qint64 {
            if (!f->isOpen() && !f->open(QIODevice::ReadOnly)) {
                readError = QDir::toNativeSeparators(f->fileName()) + QStringLiteral(": ") + syserror::of(*f);
                return -1;
            }
            const qint64 got = f->read(buffer, max);
            if (got < 0) readError = QDir::toNativeSeparators(f->fileName()) + QStringLiteral(": ") + syserror::of(*f);
            if (got == 0) f->close();
            return got;
        });
        // Turns per-entry bytes into an archive-wide total: with entries of 10 and 20 bytes, 5
        // bytes into the second entry report 10 + 5 = 15.
        progresses.push_back([name, before, &progress](qint64 bytes) {
            if (progress) progress(name, before + bytes);
        });
        // Sizes are taken when the list is built, so the total is only as exact as the files'
        // sizes at that moment.
        before += QFileInfo(e.path).size();
    }
    std::vector<StreamSource> states;
    states.reserve(size_t(entries.size()));
    for (size_t i = 0; i < readers.size(); ++i) {
        states.push_back(StreamSource{&readers[i], &progresses[i], 0, false, {}});
        zip_error_init(&states.back().error);
    }
    const ErrorsFreed freed{states};
    QString why;
    if (writeStreams(zipPath, names, states, &why)) return true;
    // readError names the file and the system reason, so it replaces the shorter text from
    // writeStreams.
    if (error) *error = readError.isEmpty() ? why : readError;
    return false;
}

TestResult test(const QString& zipPath,
                const std::function<void(const QString&, const char*, qint64)>& consume, const Progress& progress) {
    TestResult r;
    int code = 0;
    // ZIP_CHECKCONS has libzip check the archive's consistency when it is opened, so a damaged
    // central directory fails here.
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        r.error = openError(code);
        return r;
    }
    r.entries = int(zip_get_num_entries(za, 0));
    std::vector<char> buffer(kChunk);
    qint64 done = 0;
    for (int i = 0; i < r.entries; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        r.names << name;
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!f) {
            // Only the first error is kept; the loop goes on so that `names` and `tested` cover
            // every entry.
            if (r.error.isEmpty()) r.error = name + QStringLiteral(": ") + zipText(zip_strerror(za));
            continue;
        }
        bool good = true;
        for (;;) {
            // A CRC mismatch appears as a negative return from zip_fread once the entry has been
            // read to its end.
            const zip_int64_t got = zip_fread(f, buffer.data(), buffer.size());
            if (got < 0) {
                good = false;
                if (r.error.isEmpty()) r.error = name + QStringLiteral(": ") + zipText(zip_file_strerror(f));
                break;
            }
            if (got == 0) break;
            if (consume) consume(name, buffer.data(), got);
            done += got;
            // The progress callback receives the bytes of all entries read so far, not per entry.
            if (progress) progress(done);
        }
        zip_fclose(f);
        if (good) ++r.tested;
    }
    zip_discard(za);
    return r;
}

bool extract(const QString& zipPath, const QString& entryName, const QString& target, QString* error,
             const Progress& progress, bool direct) {
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
    if (!za) {
        if (error) *error = openError(code);
        return false;
    }
    zip_file_t* f = zip_fopen(za, entryName.toUtf8().constData(), 0);
    if (!f) {
        if (error) *error = entryName + QStringLiteral(": ") + zipText(zip_strerror(za));
        zip_discard(za);
        return false;
    }
    QSaveFile saved(target);
    QFile plain(target);
    // Both file objects are built but only one is opened: QSaveFile writes to a temporary file and
    // renames it over `target` on commit, while the plain QFile truncates `target` itself.
    QFileDevice& out = direct ? static_cast<QFileDevice&>(plain) : saved;
    bool ok = direct ? plain.open(QIODevice::WriteOnly | QIODevice::Truncate) : saved.open(QIODevice::WriteOnly);
    if (!ok && error) *error = syserror::of(out);
    std::vector<char> buffer(kChunk);
    qint64 done = 0;
    // A read or write failure sets ok, which ends the loop; a write error still updates the
    // progress once before the loop exits.
    while (ok) {
        const zip_int64_t got = zip_fread(f, buffer.data(), buffer.size());
        if (got < 0) {
            if (error) *error = entryName + QStringLiteral(": ") + zipText(zip_file_strerror(f));
            ok = false;
            break;
        }
        if (got == 0) break;
        if (out.write(buffer.data(), got) != got) {
            if (error) *error = syserror::of(out);
            ok = false;
        }
        done += got;
        if (progress) progress(done);
    }
    zip_fclose(f);
    zip_discard(za);
    if (direct) {
        // A QFile can buffer data, so flush is needed to catch a write error before close.
        if (ok && !plain.flush()) {
            if (error) *error = syserror::of(plain);
            ok = false;
        }
        plain.close();
        if (!ok) QFile::remove(target);
        return ok;
    }
    if (!ok) {
        // The temporary file is dropped and the old target stays as it was.
        saved.cancelWriting();
        return false;
    }
    if (!saved.commit()) {
        if (error) *error = syserror::of(saved);
        return false;
    }
    return true;
}

QStringList entryNames(const QString& zipPath, QString* error) {
    // The error is cleared up front, so callers can tell an empty archive (empty error) from an
    // unreadable one.
    if (error) error->clear();
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        if (error) *error = openError(code);
        return {};
    }
    QStringList names;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    // ZIP_FL_ENC_GUESS lets libzip choose how to decode names that are not marked as UTF-8.
    for (zip_int64_t i = 0; i < n; ++i) names << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
    zip_discard(za);
    return names;
}

bool readEntry(const QString& zipPath, const QString& entryName, QByteArray* bytes, qint64 maxSize, QString* error) {
    bytes->clear();
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
    if (!za) {
        if (error) *error = openError(code);
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // The size from the directory is needed for the maxSize check before anything is read.
    if (zip_stat(za, entryName.toUtf8().constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        if (error) *error = entryName + QStringLiteral(": ") + zipText(zip_strerror(za));
        zip_discard(za);
        return false;
    }
    if (qint64(st.size) > maxSize) {
        if (error) *error = entryName + QStringLiteral(": túl nagy (") + QString::number(qint64(st.size)) + QStringLiteral(" bájt)");
        zip_discard(za);
        return false;
    }
    bytes->reserve(qsizetype(st.size));  // within maxSize: the size is checked above
    zip_file_t* f = zip_fopen_index(za, st.index, 0);
    bool ok = f != nullptr;
    if (!ok && error) *error = entryName + QStringLiteral(": ") + zipText(zip_strerror(za));
    std::vector<char> buffer(64 * 1024);
    while (ok) {
        const zip_int64_t got = zip_fread(f, buffer.data(), buffer.size());
        if (got < 0) {
            if (error) *error = entryName + QStringLiteral(": ") + zipText(zip_file_strerror(f));
            ok = false;
        } else if (got == 0) {
            break;
        } else if (bytes->size() + got > maxSize) {
            if (error) *error = entryName + QStringLiteral(": túl nagy");
            ok = false;
        } else {
            bytes->append(buffer.data(), int(got));
        }
    }
    if (f) zip_fclose(f);
    zip_discard(za);
    // On failure the caller never sees a partial entry.
    if (!ok) bytes->clear();
    return ok;
}

} // namespace ziparchive
