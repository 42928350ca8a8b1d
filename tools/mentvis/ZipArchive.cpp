/*
 * Writes, tests and extracts ZIP archives through libzip, turning libzip's error texts into
 * Hungarian through syserror. writeEntry wraps a caller's Reader in a libzip function source, and
 * libzip pulls the bytes only during zip_close. test and extract read entries in chunks of kChunk
 * bytes, where a CRC mismatch shows up as a failed zip_fread at the entry's end. Every opened
 * archive is released with zip_close or zip_discard on each return path. Progress callbacks always
 * receive a running byte total, never a per-chunk count.
 */
#include "ZipArchive.h"
#include "SystemError.h"

#include <QFile>
#include <QSaveFile>

#include <zip.h>

#include <vector>

namespace ziparchive {

namespace {

// One mebibyte (1048576 bytes): the size of each read from the Reader and of the read buffers in
// test and extract.
constexpr qint64 kChunk = 1 << 20;

/// libzip's reason in Hungarian.
QString zipText(const char* text) { return syserror::hungarian(QString::fromUtf8(text)); }
QString zipError(zip_error_t* e) { return zipText(zip_error_strerror(e)); }

// Turns a zip_open error code into text through a temporary zip_error_t, which is released before
// returning.
QString openError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = zipError(&e);
    zip_error_fini(&e);
    return text;
}

// The state shared between writeEntry and sourceCallback. It must outlive zip_close, because
// libzip calls the callback only then. failed records that the Reader itself failed, not libzip.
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
    case ZIP_SOURCE_OPEN:
        return 0;
    case ZIP_SOURCE_READ: {
        // Each request is capped at kChunk: if libzip asks for 8 MiB, the Reader is asked for 1
        // MiB. When the Reader returns 0, that 0 is passed on and libzip takes it as the end of
        // the data.
        const qint64 got = (*s->read)(static_cast<char*>(data), qint64(std::min<zip_uint64_t>(len, kChunk)));
        if (got < 0) {
            s->failed = true;
            zip_error_set(&s->error, ZIP_ER_READ, 0);
            return -1;
        }
        s->done += got;
        // The running total is reported, so after reads of 1 MiB and then 300 bytes the progress
        // callback sees 1048876.
        if (*s->progress) (*s->progress)(s->done);
        return got;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        // No stat field is marked valid, so libzip knows neither the size nor the CRC in advance
        // and works them out while it streams.
        zip_stat_init(st);
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        // Hands the error recorded by a failed read to libzip, so libzip can report it.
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

bool writeEntry(const QString& zipPath, const QString& entryName, const Reader& read, QString* error,
                const Progress& progress) {
    QFile::remove(zipPath);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        if (error) *error = openError(code);
        return false;
    }
    // The state is on the stack, so it stays valid through zip_close and zip_discard below.
    StreamSource state{&read, &progress, 0, false, {}};
    zip_error_init(&state.error);
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_function_create(sourceCallback, &state, &err);
    bool ok = src != nullptr;
    if (ok) {
        const zip_int64_t idx = zip_file_add(za, entryName.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        // On a failed add the source still belongs to this code and has to be freed here; after a
        // successful add, libzip owns it.
        if (idx < 0) {
            zip_source_free(src);
            ok = false;
        } else {
            ok = zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 9) == 0;
        }
    }
    // zip_close runs the whole stream through sourceCallback and writes the file. If it fails, za
    // stays open, so zip_strerror and zip_discard can still use it.
    if (ok && zip_close(za) == 0) {
        zip_error_fini(&state.error);
        zip_error_fini(&err);
        return true;
    }
    // When the Reader failed, its own message is used, because libzip's message would only
    // describe the failed read.
    if (error) *error = state.failed ? QStringLiteral("a forrás olvasása nem sikerült") : zipText(zip_strerror(za));
    zip_discard(za);
    zip_error_fini(&state.error);
    zip_error_fini(&err);
    // Removes whatever was left at zipPath by a run that did not end in a whole archive.
    QFile::remove(zipPath);
    return false;
}

TestResult test(const QString& zipPath,
                const std::function<void(const QString&, const char*, qint64)>& consume, const Progress& progress) {
    TestResult r;
    int code = 0;
    // ZIP_CHECKCONS makes zip_open check the central directory against the local headers, so a
    // damaged archive fails here with an open error.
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
        // An entry that cannot be opened keeps its name in names but is not counted in tested.
        // Only the first error met is kept.
        if (!f) {
            if (r.error.isEmpty()) r.error = name + QStringLiteral(": ") + zipText(zip_strerror(za));
            continue;
        }
        bool good = true;
        for (;;) {
            const zip_int64_t got = zip_fread(f, buffer.data(), buffer.size());
            // A negative count also covers a CRC mismatch, which zip_fread reports after the
            // entry's last bytes.
            if (got < 0) {
                good = false;
                if (r.error.isEmpty()) r.error = name + QStringLiteral(": ") + zipText(zip_file_strerror(f));
                break;
            }
            if (got == 0) break;
            if (consume) consume(name, buffer.data(), got);
            // done keeps counting across entries, so progress shows bytes read over the whole
            // archive.
            done += got;
            if (progress) progress(done);
        }
        zip_fclose(f);
        // Only entries read to the end without error are counted, so ok() fails if any entry fell
        // short.
        if (good) ++r.tested;
    }
    zip_discard(za);
    return r;
}

bool extract(const QString& zipPath, const QString& entryName, const QString& target, QString* error,
             const Progress& progress) {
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
    // QSaveFile writes to a temporary file and puts it under the target's name only on commit().
    QSaveFile out(target);
    bool ok = out.open(QIODevice::WriteOnly);
    std::vector<char> buffer(kChunk);
    qint64 done = 0;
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
    // cancelWriting drops the temporary file, so an earlier file at target is left as it was.
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        if (error) *error = syserror::of(out);
        return false;
    }
    return true;
}

} // namespace ziparchive
