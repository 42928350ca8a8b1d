/*
 * Lets several workstations edit the same dataset through a shared folder. A file lock is taken by
 * renaming a free-marker file to a taken-marker file, and a per-table stamp file's modification
 * time tells other workstations that the table changed. In network mode, Post and Delete capture
 * the record's values, take the lock, close and reopen the dataset to get current rows, and find
 * the row again by its values. They then apply the change, touch the stamp and release the lock.
 * Field labels and visibility are saved before each reopen and restored afterwards. setDataSet
 * must come first, because every editing call throws without a dataset.
 */
#include "TNetTbl.h"

#include "DatabaseError.h"
#include "Dataset.h"
#include "EventPump.h"
#include "Prompt.h"
#include "TUniSQLQuery.h"
#include "TUniSQLTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <cstdio>

namespace {

// A function-local static, so the switch exists before first use and is shared by every TNetTbl
// instance.
bool& networkModeFlag() {
    static bool on = false;
    return on;
}

/// rename(2): atomic, and unlike QFile::rename never falls back to copying. Of two workstations
/// renaming the same file, exactly one succeeds.
bool renameFile(const QString& from, const QString& to, int* error = nullptr) {
    // The rename fails when the source is missing, which is how a lock already taken by someone
    // else shows up.
    const bool ok = std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    if (error) *error = ok ? 0 : errno;
    return ok;
}

const QString kChangedElsewhere =
    QStringLiteral("Ezt a sort közben egy másik munkahely módosította vagy törölte, a változás nem menthető.");

} // namespace

// ---------------------------------------------------------------------------------------------
// DbFileLock

DbFileLock::DbFileLock(const QString& folder, int waitLimitMs) : folder_(folder) {
    // Retries every 20 ms, keeping the UI responsive, until waitLimitMs has passed. It then warns
    // and takes the lock by force; with a limit of 0 there is one attempt only.
    const QDir dir(folder);
    const QString freePath = dir.filePath(QString::fromLatin1(kFree));
    const QString takenPath = dir.filePath(QString::fromLatin1(kTaken));
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (renameFile(freePath, takenPath)) {
            held_ = true;
            return;
        }
        if (waited.elapsed() >= waitLimitMs) break;
        eventpump::process();
        QThread::msleep(20);
    }
    prompt::message(QStringLiteral("FIGYELEM!"), QStringLiteral("waitLock time-limit"), prompt::Icon::Warning);
    // QSaveFile commits by renaming a finished temporary file, so the taken marker never appears
    // half-written. The earlier holder still believes it holds the lock, so forced_ is set.
    QSaveFile f(takenPath);
    if (!f.open(QIODevice::WriteOnly) || f.write("DB Lock - unlock\r\n") < 0 || !f.commit())
        throw EDatabaseError(QStringLiteral("A hálózati zár nem írható: ") + QDir::toNativeSeparators(takenPath));
    held_ = true;
    forced_ = true;
}

// Only logs a failed release, because a destructor must not throw.
DbFileLock::~DbFileLock() {
    if (held_ && !release())
        qWarning("The network lock %s could not be released", qPrintable(QDir(folder_).filePath(QString::fromLatin1(kTaken))));
}

bool DbFileLock::release() {
    if (!held_) return true;
    // Cleared before the rename so that a failed release is not tried again by the destructor.
    held_ = false;
    const QDir dir(folder_);
    int error = 0;
    if (renameFile(dir.filePath(QString::fromLatin1(kTaken)), dir.filePath(QString::fromLatin1(kFree)), &error)) return true;
    // Gone already: after a forced lock the other holder gave it back first.
    return error == ENOENT;
}

// ---------------------------------------------------------------------------------------------
// TNetTbl

TNetTbl::TNetTbl(QObject* parent) : QObject(parent) {}

// The scroll lambda captures this, so it must be cut before the object goes.
TNetTbl::~TNetTbl() { disconnect(scrollConnection_); }

bool TNetTbl::networkMode() { return networkModeFlag(); }
void TNetTbl::setNetworkMode(bool on) { networkModeFlag() = on; }
bool TNetTbl::networkParameter(const QString& firstParameter) { return firstParameter.contains(QLatin1String("/net")); }

void TNetTbl::setDataSet(Dataset* dataset) {
    disconnect(scrollConnection_);
    dataset_ = dataset;
    // The stamp is read on attach, so scrolling reopens only for changes made after this point.
    seenStamp_ = stampTime();
    if (dataset) scrollConnection_ = connect(dataset, &Dataset::scrolled, this, [this] { DataSetScroll(); });
}

Dataset& TNetTbl::requireDataSet() const {
    if (!dataset_) throw EDatabaseError(QStringLiteral("A TNetTbl-nek nincs adathalmaza."));
    return *dataset_;
}

void TNetTbl::Edit() { requireDataSet().edit(); }
void TNetTbl::Insert() { requireDataSet().insert(); }
void TNetTbl::Append() { requireDataSet().append(); }
void TNetTbl::Cancel() { requireDataSet().cancel(); }

// hasValue keeps NULL apart from empty text; values are compared later in their string form.
QList<TNetTbl::FieldState> TNetTbl::capture(Dataset& ds) {
    QList<FieldState> out;
    for (const auto& f : ds.fields()) {
        const bool has = ds.fieldHasValue(*f);
        out << FieldState{f->name(), has, has ? f->asString() : QString()};
    }
    return out;
}

bool TNetTbl::matches(Dataset& ds, const QList<FieldState>& values) {
    for (const FieldState& v : values) {
        const Field* f = ds.findField(v.name);
        if (!f) return false;
        const bool has = ds.fieldHasValue(*f);
        if (has != v.hasValue || (has && f->asString() != v.text)) return false;
    }
    return true;
}

// The bookmark is tried first, then every row from the start; the first match wins, so among
// identical rows the earliest is used. On success the cursor is left on that row.
void TNetTbl::locate(Dataset& ds, const QList<FieldState>& values, int bookmark) {
    // The remembered position is only a guess: rows added or removed by other workstations move
    // the record, and writing at the old position would overwrite someone else's row.
    if (bookmark >= 0 && ds.bookmarkValid(bookmark)) {
        ds.gotoBookmark(bookmark);
        if (matches(ds, values)) return;
    }
    for (ds.first(); !ds.eof(); ds.next())
        if (matches(ds, values)) return;
    throw EDatabaseError(kChangedElsewhere);
}

// Close and open lose labels and visibility set at run time, so they are saved by field name.
QList<TNetTbl::FieldLook> TNetTbl::looks() const {
    QList<FieldLook> out;
    if (dataset_)
        for (const auto& f : dataset_->fields()) out << FieldLook{f->name(), f->displayLabel(), f->visible()};
    return out;
}

void TNetTbl::restore(const QList<FieldLook>& looks) {
    if (dataset_)
        for (const FieldLook& l : looks)
            if (Field* f = dataset_->findField(l.name)) {
                f->setDisplayLabel(l.label);
                f->setVisible(l.visible);
            }
    // onReOpen runs even without a dataset.
    if (onReOpen) onReOpen(*this);
}

void TNetTbl::Post() {
    Dataset& ds = requireDataSet();
    const DatasetState state = ds.state();
    // Outside network mode, or when not editing, this is a plain post.
    if (!networkMode() || (state != DatasetState::Edit && state != DatasetState::Insert)) return ds.post();
    const bool inserting = state == DatasetState::Insert;
    const QList<FieldLook> look = looks();
    // Captured before the cancel inside underLock, which discards the entered values.
    const QList<FieldState> entered = capture(ds);
    const int bookmark = ds.bookmark();
    underLock(look, QStringLiteral("Az adat mentve, de a hálózati zár nem oldható fel: "), [&] {
        ds.cancel();
        // After the cancel the record shows what it held before the edit: the row to find again.
        const QList<FieldState> before = inserting ? QList<FieldState>() : capture(ds);
        ds.close();
        ds.open();
        if (inserting) {
            ds.append();
        } else {
            locate(ds, before, bookmark);
            ds.edit();
        }
        // Fields gone after the reopen are skipped. A NULL entry clears a field only when the
        // fresh record has a value there.
        for (const FieldState& v : entered) {
            Field* f = ds.findField(v.name);
            if (!f) continue;
            if (v.hasValue) f->setAsString(v.text);
            else if (ds.fieldHasValue(*f)) f->clear();
        }
        ds.post();
    });
}

void TNetTbl::Delete() {
    Dataset& ds = requireDataSet();
    // A row being inserted, or one without a bookmark, exists only locally, so it is deleted
    // directly.
    if (!networkMode() || ds.state() == DatasetState::Insert || ds.bookmark() < 0) return ds.deleteRecord();
    // Cancelled first so that the captured values are the stored ones, which locate must find.
    ds.cancel();
    const QList<FieldLook> look = looks();
    const QList<FieldState> before = capture(ds);
    const int bookmark = ds.bookmark();
    underLock(look, QStringLiteral("A sor törölve, de a hálózati zár nem oldható fel: "), [&] {
        ds.close();
        ds.open();
        locate(ds, before, bookmark);
        ds.deleteRecord();
    });
}

// The lock lives inside reopening, so labels are restored even when it cannot be taken. The stamp
// is touched only after change succeeds, so others reopen only for real changes. If change throws,
// the lock's destructor releases it.
void TNetTbl::underLock(const QList<FieldLook>& look, const QString& notReleased, const std::function<void()>& change) {
    reopening(look, [&] {
        // Taken first: when it cannot be had the record stays as entered.
        DbFileLock lock(DBPath, waitLimitMs);
        change();
        touchStamp();
        if (!lock.release())
            prompt::error(QStringLiteral("HIBA!"),
                          notReleased + QDir::toNativeSeparators(QDir(DBPath).filePath(QString::fromLatin1(DbFileLock::kTaken))));
    });
}

void TNetTbl::reopening(const QList<FieldLook>& look, const std::function<void()>& work) {
    // busy_ keeps DataSetScroll from reopening again while close and open move the cursor.
    busy_ = true;
    try {
        work();
    } catch (...) {
        busy_ = false;
        restore(look);
        throw;
    }
    busy_ = false;
    restore(look);
}

void TNetTbl::Emptytable() {
    Dataset& ds = requireDataSet();
    // For an SQL table a single DELETE empties the whole table, and an active dataset is then
    // reopened to match. Any other dataset is emptied row by row.
    if (auto* table = qobject_cast<TUniSQLTable*>(&ds)) {
        ds.cancel();
        TUniSQLQuery q;
        q.setDatabase(table->Database());
        q.setSQL(QStringLiteral("DELETE FROM ") + table->Tablename);
        q.ExecSQL();
        if (ds.active()) table->Reopen();
        return;
    }
    for (ds.first(); !ds.isEmpty();) ds.deleteRecord();
}

// Copies by field name. Fields missing or NULL in the source stay unset in the appended row.
void TNetTbl::BatchMove(Dataset& source) {
    Dataset& ds = requireDataSet();
    for (source.first(); !source.eof(); source.next()) {
        ds.append();
        for (const auto& f : ds.fields()) {
            const Field* s = source.findField(f->name());
            if (s && source.fieldHasValue(*s)) f->setAsString(s->asString());
        }
        ds.post();
    }
}

QString TNetTbl::stampFile() const {
    const auto* table = qobject_cast<const TUniSQLTable*>(dataset_.data());
    if (!table || table->Tablename.isEmpty() || DBPath.isEmpty()) return {};
    // Uppercased so that every workstation names the same file; table orders gives
    // DBPath/ORDERS.stamp.
    return QDir(DBPath).filePath(table->Tablename.toUpper() + QStringLiteral(".stamp"));
}

QDateTime TNetTbl::stampTime() const {
    const QString path = stampFile();
    if (path.isEmpty()) return {};
    const QFileInfo info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}

void TNetTbl::touchStamp() {
    const QString path = stampFile();
    if (path.isEmpty()) return;
    QSaveFile f(path);
    // Only the file's modification time is ever read back; the text is for people.
    const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toLatin1() + "\r\n";
    if (!f.open(QIODevice::WriteOnly) || f.write(line) < 0 || !f.commit())
        qWarning("The table stamp %s could not be written", qPrintable(path));
    // Recorded so that this workstation's own write does not trigger a reopen on its next scroll.
    seenStamp_ = stampTime();
}

void TNetTbl::DataSetScroll() {
    if (!networkMode() || busy_ || !dataset_ || dataset_->state() != DatasetState::Browse) return;
    const QDateTime now = stampTime();
    // A missing stamp file gives an invalid time, which equals an invalid seenStamp_, so there is
    // no reopen.
    if (now == seenStamp_) return;
    seenStamp_ = now;
    Dataset& ds = *dataset_;
    const QList<FieldLook> look = looks();
    const int bookmark = ds.bookmark();
    reopening(look, [&] {
        ds.close();
        ds.open();
        // After the reopen the bookmark is only a position and is not checked against the row's
        // values.
        if (bookmark >= 0 && ds.bookmarkValid(bookmark)) ds.gotoBookmark(bookmark);
    });
}
