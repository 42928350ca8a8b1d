/*
 * Runs statements and holds the stored rows of a dataset over a connection borrowed from its
 * database component. Opening executes statementText(), stores the whole result and builds field
 * definitions and fields from it; rows are then read by index through the driver. Posted and
 * deleted rows live in an overlay keyed by row index that takes precedence over the stored result:
 * an entry with a buffer replaces the row, one without a buffer marks it deleted. When the overlay
 * is dropped the deleted rows are kept in droppedDeletes_ so a later re-read can move the cursor
 * up by the rows deleted above it.
 */
#include "Tunisqldataset.h"

#include "DatabaseError.h"
#include "SqlWaitCursor.h"
#include "CodePage.h"

#include <QFile>

#include <unistd.h>

Tunisqldataset::Tunisqldataset(QObject* parent) : Dataset(parent) {}

Tunisqldataset::~Tunisqldataset() {
    if (active()) {
        try {
            close();
        } catch (...) {
        }
    }
}

// Writes only the latest statement, converted to code page 1250, to teszt.sql, and only while
// teszt.ini exists; each call truncates the file.
void Tunisqldataset::trace(const QString& text) {
    // Looked for at every statement (the file may appear at any time); one system call.
    if (::access("teszt.ini", F_OK) != 0) return;
    QFile f(QStringLiteral("teszt.sql"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(codepage::toCp1250(text));
}

// Both checks throw EDatabaseError, so no statement path goes on without a connected handle.
MYSQL* Tunisqldataset::requireHandle() const {
    if (!database_) throw EDatabaseError(QStringLiteral("Database not defined!"));
    if (!database_->Connected())
        throw EDatabaseError(QStringLiteral("MySQL Error Nincs kapcsolat az adatbázissal (%1).")
                                 .arg(database_->Databasename));
    return database_->handle();
}

// Returns the driver's affected-row count; a refused statement throws the connection's error text
// before any count is read.
qint64 Tunisqldataset::execStatement(const QString& text) {
    sqlwait::Guard wait;
    MYSQL* h = requireHandle();
    const DriverOps& ops = database_->driver();
    trace(text);
    if (!ops.Execute(h, text)) throw EDatabaseError(ops.ErrorText(h));
    const qint64 affected = ops.AffectedRows(h);
    // A statement that returned rows anyway must not leave them pending on the connection.
    ops.DiscardResults(h);
    return affected;
}

// Sends the dataset's own statement text without opening it; the affected count is dropped.
void Tunisqldataset::ExecSQL() { execStatement(statementText()); }

// ops_ and borrowed_ are set before the statement runs so the read methods use this driver; on
// failure the result, the borrowed handle and the fields are undone.
void Tunisqldataset::internalOpen() {
    sqlwait::Guard wait;
    MYSQL* h = requireHandle();
    const DriverOps& ops = database_->driver();
    ops_ = &ops;
    const QString text = statementText();
    lastStatement_ = text;
    trace(text);
    borrowed_ = h;
    try {
        if (!ops.Execute(h, text)) throw EDatabaseError(ops.ErrorText(h));
        result_ = ops.StoreResult(h);
        newRecordValues_.clear();
        // -1 places the cursor before the first row.
        currentRow_ = -1;
        ops.BuildFieldDefs(*result_, fieldDefList());
        createFields();
        recordCount_ = int(ops.RowCount(*result_));
    } catch (const EDatabaseError& e) {
        result_.reset();
        borrowed_ = nullptr;
        destroyFields();
        // A refused statement reports its own text; a failure after sending reports the
        // connection's last error (or what went wrong reading the rows).
        if (e.message().startsWith(QLatin1String("MySQL Error "))) throw;
        throw EDatabaseError(QStringLiteral("MySQL Error ") + e.message());
    }
}

// Returns every read-side member to its unopened value; the connection stays with the database
// component.
void Tunisqldataset::internalClose() {
    currentRow_ = -1;
    result_.reset();
    newRecordValues_.clear();
    clearOverlay();
    borrowed_ = nullptr;
    recordCount_ = 0;
}

// Runs the statement only to learn its columns: the stored result is a temporary released at the
// end of the call and no fields are created.
void Tunisqldataset::internalInitFieldDefs() {
    sqlwait::Guard wait;
    MYSQL* h = requireHandle();
    const DriverOps& ops = database_->driver();
    const QString text = statementText();
    trace(text);
    if (!ops.Execute(h, text)) throw EDatabaseError(ops.ErrorText(h));
    try {
        auto temp = ops.StoreResult(h);
        ops.BuildFieldDefs(*temp, fieldDefList());
    } catch (const EDatabaseError& e) {
        throw EDatabaseError(QStringLiteral("MySQL Error ") + e.message());
    }
}

// Linear search over the overlay; rememberPosted updates an existing entry, so a row has at most
// one.
Tunisqldataset::OverlayEntry* Tunisqldataset::findOverlay(int row) {
    for (auto& e : overlay_)
        if (e.row == row) return &e;
    return nullptr;
}

bool Tunisqldataset::isDeleted(int row) {
    const OverlayEntry* e = findOverlay(row);
    return e && !e->buffer;
}

bool Tunisqldataset::rowVisible(int row) {
    settle();
    return row >= 0 && row < recordCount_ && !isDeleted(row);
}

// An overlay buffer wins over the stored row, so a posted row reads as posted; the bookmark is
// always the row index.
bool Tunisqldataset::fillBuffer(RecordBuffer& buffer, int row) {
    if (const OverlayEntry* e = findOverlay(row); e && e->buffer) {
        buffer = *e->buffer;
    } else if (!ops_->FetchRow(*result_, buffer, row)) {
        throw EDatabaseError(database_->errorText());
    }
    buffer.bookmark = row;
    buffer.bookmarkFlag = 0;
    return true;
}

GetResult Tunisqldataset::getRecord(RecordBuffer& buffer, GetMode mode, bool doCheck) {
    if (recordCount_ < 1) return GetResult::Eof;
    switch (mode) {
    case GetMode::Current:
        if (currentRow_ < 0 || currentRow_ > recordCount_ - 1 || isDeleted(currentRow_)) {
            if (doCheck) throw EDatabaseError(QStringLiteral("No record"));
            return GetResult::Error;
        }
        break;
    case GetMode::Next:
        if (currentRow_ < recordCount_ - 1) ++currentRow_;
        else return GetResult::Eof;
        while (isDeleted(currentRow_) && currentRow_ < recordCount_ - 1) ++currentRow_;
        if (isDeleted(currentRow_)) return GetResult::Eof;
        break;
    case GetMode::Prior:
        if (currentRow_ > 0) --currentRow_;
        else {
            // Stepping back from the first row parks the cursor before it.
            currentRow_ = -1;
            return GetResult::Bof;
        }
        while (isDeleted(currentRow_) && currentRow_ > 0) --currentRow_;
        if (isDeleted(currentRow_)) return GetResult::Bof;
        break;
    }
    fillBuffer(buffer, currentRow_);
    return GetResult::Ok;
}

int Tunisqldataset::getRecNo() {
    if (recordCount_ < 1) return 0;  // also after last(), which puts the index past the end
    if (currentRow_ == -1) return 1;
    return currentRow_ + 1;
}

void Tunisqldataset::setRecNoInternal(int n) {
    // Numbers outside 1..recordCount_ are ignored, leaving the cursor where it was.
    if (n >= 1 && n <= recordCount_) currentRow_ = n - 1;
}

void Tunisqldataset::internalInitRecord(RecordBuffer& buffer) {
    buffer = RecordBuffer();
    buffer.materialized = true;
    if (!result_) return;
    // A new record reads as zero: 0 for numbers, empty text, no date. Made once per open.
    const auto& cols = result_->columns();
    // internalOpen and internalClose clear the template, so a new open rebuilds it from the new
    // columns.
    if (newRecordValues_.size() != cols.size()) {
        newRecordValues_.assign(cols.size(), QVariant());
        for (std::size_t i = 0; i < cols.size(); ++i) {
            switch (cols[i].fieldType) {
            case FieldType::String: newRecordValues_[i] = QString(); break;
            case FieldType::Integer: newRecordValues_[i] = 0; break;
            case FieldType::Float: newRecordValues_[i] = 0.0; break;
            case FieldType::Date: newRecordValues_[i] = QDate(); break;
            case FieldType::Time: newRecordValues_[i] = QTime(); break;
            case FieldType::DateTime: newRecordValues_[i] = QDateTime(); break;
            // Unknown columns keep an invalid QVariant.
            case FieldType::Unknown: break;
            }
        }
    }
    buffer.values = newRecordValues_;
}

// Without a stored result no field has a value; otherwise the driver decides hasValue from the
// buffer.
QVariant Tunisqldataset::getFieldData(const RecordBuffer& buffer, const Field& f, bool* hasValue) const {
    QVariant v;
    if (!result_) {
        *hasValue = false;
        return v;
    }
    *hasValue = ops_->GetFieldValue(buffer, *result_, f.column(), v);
    return v;
}

void Tunisqldataset::setFieldData(RecordBuffer& buffer, const Field& f, const QVariant& v) {
    // An invalid QVariant reaches the driver as a null pointer.
    ops_->SetFieldValue(buffer, *result_, f.column(), v.isValid() ? &v : nullptr);
}

// Reads a row without moving the cursor: out-of-range and deleted rows give an invalid QVariant, a
// posted row its overlay value, any other the stored row decoded for the field's column.
QVariant Tunisqldataset::peekValue(int row, const Field& f) {
    settle();
    if (!result_ || row < 0 || row >= recordCount_) return {};
    if (const OverlayEntry* e = findOverlay(row)) {
        if (!e->buffer) return {};
        return e->buffer->values[std::size_t(f.column())];
    }
    const unsigned char* r = result_->row(row);
    if (!r) return {};
    return StoredResult::decode(result_->columns()[std::size_t(f.column())], r);
}

// Example: bookmark 10, droppedDeletes_ {3, 12} and an overlay delete at row 5 count two rows
// above it, giving 8. Negative bookmarks pass through unchanged.
int Tunisqldataset::positionAfterReread(int bm) const {
    if (bm < 0) return bm;
    int deletedAbove = 0;
    for (const int row : droppedDeletes_)
        if (row < bm) ++deletedAbove;
    for (const OverlayEntry& e : overlay_)
        if (!e.buffer && e.row < bm) ++deletedAbove;
    return bm - deletedAbove;
}

// Posted rows need no record, since the re-read returns them as the server holds them; deleted
// rows must be counted later by positionAfterReread.
void Tunisqldataset::dropOverlayAndDeferReread() {
    for (const OverlayEntry& e : overlay_)
        if (!e.buffer) droppedDeletes_.push_back(e.row);
    overlay_.clear();
    deferRefresh();
}

void Tunisqldataset::internalRefresh() {
    // The rows deleted above the cursor are gone from the re-read result: the current row moves
    // up by their number. Returning to the old index would land on a row further down, and a
    // loop that deletes as it goes would skip the rows in between.
    ++overlayRereads_;
    rereadInPlace(positionAfterReread(activeBookmark()));
}

namespace {

// Columns match only when count, names, type codes and field types agree in order.
bool sameColumns(const StoredResult& a, const StoredResult& b) {
    const auto& ca = a.columns();
    const auto& cb = b.columns();
    if (ca.size() != cb.size()) return false;
    for (std::size_t i = 0; i < ca.size(); ++i)
        if (ca[i].name != cb[i].name || ca[i].typeCode != cb[i].typeCode || ca[i].fieldType != cb[i].fieldType)
            return false;
    return true;
}

} // namespace

void Tunisqldataset::rereadInPlace(int bm) {
    std::unique_ptr<StoredResult> fresh;
    try {
        sqlwait::Guard wait;
        MYSQL* h = requireHandle();
        const DriverOps& ops = database_->driver();
        const QString text = statementText();
        lastStatement_ = text;
        trace(text);
        if (!ops.Execute(h, text)) throw EDatabaseError(ops.ErrorText(h));
        try {
            fresh = ops.StoreResult(h);
        } catch (const EDatabaseError& e) {
            throw EDatabaseError(QStringLiteral("MySQL Error ") + e.message());
        }
    } catch (const EDatabaseError&) {
        deferRefresh();  // the rows held are out of date: the next read tries again
        throw;
    }
    // Other columns would leave the existing fields wrong, so the dataset is closed and opened
    // again instead.
    if (!sameColumns(*result_, *fresh)) {
        fresh.reset();
        reopenAt(bm);
        return;
    }
    // The active record may point into the old rows: it is read again right below.
    result_ = std::move(fresh);
    // The fresh rows already hold every change, so the overlay entries would only shadow them.
    clearOverlay();
    recordCount_ = int(result_->rowCount());
    currentRow_ = -1;
    resyncAt(bm);
}

// Without a deferred re-read no deletes were dropped, so the current bookmark is used as it is.
void Tunisqldataset::Reopen() {
    if (refreshDeferred()) {
        // Reopening is the put-off re-read (also while a record is being inserted).
        ++overlayRereads_;
        reopenAt(positionAfterReread(activeBookmark()));
        return;
    }
    reopenAt(bookmark());
}

// Does nothing on a closed dataset. An unusable bookmark goes to the first row; if reopening or
// positioning throws, the dataset is closed, opened once more and put on the first row, and a
// failure there propagates.
void Tunisqldataset::reopenAt(int bm) {
    if (!active()) return;
    try {
        close();
        open();
        if (bm >= 0 && bookmarkValid(bm)) gotoBookmark(bm);
        else first();
    } catch (const EDatabaseError&) {
        close();
        open();
        first();
    }
}

bool Tunisqldataset::isNotNullColumn(const Field& f) const {
    constexpr unsigned int kNotNullFlag = 1; // the client API's NOT_NULL_FLAG
    // False when no result is stored or the field's column lies outside it.
    if (!result_ || f.column() < 0 || std::size_t(f.column()) >= result_->columns().size()) return false;
    return (result_->columns()[std::size_t(f.column())].flags & kNotNullFlag) != 0;
}
