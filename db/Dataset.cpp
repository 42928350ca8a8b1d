/*
 * Implements the dataset cursor on top of the record-level virtual functions. open and close
 * switch between Inactive and Browse, edit and append enter Edit or Insert, and post, cancel and
 * deleteRecord return to Browse. active_ holds the active record, saved_ a copy of it while
 * editing, and hasRecord_, bof_ and eof_ tell where the cursor stands. Each navigation reads the
 * active record through getRecord and sets these flags. Most reads and moves call settle() first,
 * and moves post a pending edit through checkBrowseMode.
 */
#include "Dataset.h"

#include "DatabaseError.h"

Dataset::Dataset(QObject* parent) : QObject(parent) {}

Dataset::~Dataset() = default;

void Dataset::checkActive() const {
    // Navigation, counting and editing throw this error when the dataset is closed.
    if (!active()) throw EDatabaseError(QStringLiteral("Az adathalmaz nincs megnyitva."));
}

void Dataset::setState(DatasetState s) {
    // The signal fires only on a real change. open assigns state_ directly and emits stateChanged
    // itself.
    if (state_ == s) return;
    state_ = s;
    emit stateChanged();
}

const QList<FieldDef>& Dataset::fieldDefs() {
    // The descendant builds the definitions only while the dataset is closed and they are not yet
    // valid; once open, the definitions set while opening are returned.
    if (!fieldDefsValid_ && !active()) {
        internalInitFieldDefs();
        fieldDefsValid_ = true;
    }
    return fieldDefs_;
}

void Dataset::createFields() {
    fields_.clear();
    firstMatch_.clear();
    int index = 0;
    for (const FieldDef& d : fieldDefs_) {
        // fieldNo counts from 1, so the Field gets fieldNo minus one along with its position in
        // fields_.
        fields_.push_back(std::make_unique<Field>(this, d, index, d.fieldNo - 1));
        ++index;
    }
}

void Dataset::destroyFields() {
    fields_.clear();
    firstMatch_.clear();
}

Field* Dataset::field(int index) const {
    // An out-of-range index throws instead of returning null.
    if (index < 0 || index >= int(fields_.size()))
        throw EDatabaseError(QStringLiteral("Nincs %1. mező").arg(index));
    return fields_[std::size_t(index)].get();
}

Field* Dataset::findField(const QString& name) const {
    // Names are nearly always written as the result has them, and an exact comparison is far
    // cheaper. The field found is still the first one whose name matches ignoring case
    // (remembered per field after its first lookup).
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i]->name() != name) continue;
        // The cache is sized lazily to the field count; createFields and destroyFields clear it,
        // so it is rebuilt for new fields.
        if (firstMatch_.size() != fields_.size()) firstMatch_.assign(fields_.size(), -1);
        int& first = firstMatch_[i];
        // For example, with fields "ID" and "id" and a lookup of "id", the exact match is index 1.
        // The scan finds "ID" at index 0, so firstMatch_[1] becomes 0 and field 0 is returned, as
        // the case-insensitive search would give.
        if (first < 0) {
            first = int(i);
            for (std::size_t j = 0; j < i; ++j)
                if (fields_[j]->name().compare(name, Qt::CaseInsensitive) == 0) {
                    first = int(j);
                    break;
                }
        }
        return fields_[std::size_t(first)].get();
    }
    // Without an exact match, the first name equal ignoring case is returned, or null.
    for (const auto& f : fields_)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field* Dataset::fieldByName(const QString& name) const {
    Field* f = findField(name);
    if (!f) throw EDatabaseError(QStringLiteral("Nincs ilyen mező: %1").arg(name));
    return f;
}

void Dataset::open() {
    if (active()) return;
    fire(BeforeOpen);
    try {
        internalOpen();
    } catch (...) {
        destroyFields();
        fieldDefsValid_ = false;
        throw;
    }
    fieldDefsValid_ = true;
    state_ = DatasetState::Browse;
    loadFirstRow();
    emit stateChanged();
    emit datasetReset();
    fire(AfterOpen);
}

void Dataset::close() {
    if (!active()) return;
    // A pending edit or insert is discarded, not posted, when closing.
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) {
        internalCancel();
        state_ = DatasetState::Browse;
    }
    fire(BeforeClose);
    // A put-off re-read is dropped because the rows are released.
    refreshDeferred_ = false;
    internalClose();
    destroyFields();
    fieldDefsValid_ = false;
    active_ = RecordBuffer();
    saved_ = RecordBuffer();
    hasRecord_ = false;
    bof_ = eof_ = true;
    setState(DatasetState::Inactive);
    emit datasetReset();
    fire(AfterClose);
}

void Dataset::first() {
    checkActive();
    checkBrowseMode();
    settle();
    fire(BeforeScroll);
    loadFirstRow();
    emit scrolled();
    fire(AfterScroll);
}

void Dataset::last() {
    checkActive();
    checkBrowseMode();
    settle();
    fire(BeforeScroll);
    // After internalLast, one Prior read fetches the last row. eof stays set, and bof is set only
    // when there is no row.
    internalLast();
    RecordBuffer buf;
    hasRecord_ = getRecord(buf, GetMode::Prior, false) == GetResult::Ok;
    active_ = hasRecord_ ? std::move(buf) : RecordBuffer();
    eof_ = true;
    bof_ = !hasRecord_;
    emit scrolled();
    fire(AfterScroll);
}

void Dataset::moveBy(GetMode mode) {
    checkActive();
    checkBrowseMode();
    settle();
    // A step beyond an end already reached does nothing and fires no events.
    if ((mode == GetMode::Next && eof_) || (mode == GetMode::Prior && bof_)) return;
    fire(BeforeScroll);
    // The descendant's cursor is put back on the active record so the step starts from it.
    if (hasRecord_) internalSetToRecord(active_);
    RecordBuffer buf;
    const GetResult r = getRecord(buf, mode, false);
    if (r == GetResult::Ok) {
        active_ = std::move(buf);
        hasRecord_ = true;
        bof_ = eof_ = false;
    } else if (mode == GetMode::Next) {
        eof_ = true;
    } else {
        bof_ = true;
    }
    if (hasRecord_) internalSetToRecord(active_);
    emit scrolled();
    fire(AfterScroll);
}

void Dataset::next() { moveBy(GetMode::Next); }
void Dataset::prior() { moveBy(GetMode::Prior); }

int Dataset::recordCount() {
    checkActive();
    settle();
    return getRecordCount();
}

int Dataset::recNo() {
    checkActive();
    settle();
    if (hasRecord_) internalSetToRecord(active_);
    return getRecNo();
}

void Dataset::setRecNo(int n) {
    checkActive();
    checkBrowseMode();
    settle();
    // Numbers outside 1..recordCount are ignored without events.
    if (n < 1 || n > getRecordCount()) return;
    fire(BeforeScroll);
    setRecNoInternal(n);
    resync();
    emit scrolled();
    fire(AfterScroll);
}

void Dataset::resync() {
    RecordBuffer buf;
    GetResult r = getRecord(buf, GetMode::Current, false);
    // If the current row cannot be read, resync falls back to the next row, then to the prior one.
    // With none, both bof and eof are set, which isEmpty reports.
    if (r != GetResult::Ok) r = getRecord(buf, GetMode::Next, false);
    if (r != GetResult::Ok) r = getRecord(buf, GetMode::Prior, false);
    hasRecord_ = r == GetResult::Ok;
    active_ = hasRecord_ ? std::move(buf) : RecordBuffer();
    bof_ = eof_ = !hasRecord_;
}

void Dataset::loadFirstRow() {
    internalFirst();
    RecordBuffer buf;
    hasRecord_ = getRecord(buf, GetMode::Next, false) == GetResult::Ok;
    active_ = hasRecord_ ? std::move(buf) : RecordBuffer();
    // bof is always set here; eof is set only for an empty result.
    bof_ = true;
    eof_ = !hasRecord_;
}

void Dataset::resyncAt(int bm) {
    // The bookmark is a row position, reused only while it is within the count and its row is
    // visible.
    if (bm >= 0 && bm < getRecordCount() && rowVisible(bm)) {
        internalGotoBookmark(bm);
        resync();
    } else {
        loadFirstRow();
    }
    emit datasetReset();
    emit scrolled();
}

int Dataset::bookmark() {
    settle();
    return activeBookmark();
}

bool Dataset::bookmarkValid(int bm) {
    if (!active() || bm < 0) return false;
    settle();
    return bm < getRecordCount() && rowVisible(bm);
}

void Dataset::gotoBookmark(int bm) {
    checkActive();
    checkBrowseMode();
    settle();
    fire(BeforeScroll);
    internalGotoBookmark(bm);
    RecordBuffer buf;
    getRecord(buf, GetMode::Current, true);  // "No record" when not reachable
    active_ = std::move(buf);
    hasRecord_ = true;
    bof_ = eof_ = false;
    emit scrolled();
    fire(AfterScroll);
}

QVariant Dataset::fieldValue(const Field& f) {
    settle();
    // In Insert state active_ holds the new record even when hasRecord_ is false, so its values
    // are read.
    if (!hasRecord_ && state_ != DatasetState::Insert) return {};
    bool has = false;
    return getFieldData(active_, f, &has);
}

bool Dataset::fieldHasValue(const Field& f) {
    settle();
    if (!hasRecord_ && state_ != DatasetState::Insert) return false;
    bool has = false;
    getFieldData(active_, f, &has);
    return has;
}

void Dataset::setFieldValue(const Field& f, const QVariant& v) {
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        throw EDatabaseError(QStringLiteral("Az adathalmaz nincs szerkesztés vagy felvitel állapotban."));
    setFieldData(active_, f, v);
    emit fieldChanged(f.index());
}

void Dataset::internalInitRecord(RecordBuffer& buffer) {
    // The buffer is reset to empty and marked materialized.
    buffer = RecordBuffer();
    buffer.materialized = true;
}

void Dataset::edit() {
    checkActive();
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) return;
    if (!getCanModify()) throw EDatabaseError(QStringLiteral("Az adathalmaz nem módosítható."));
    settle();
    // With no record to edit, edit starts an append instead.
    if (!hasRecord_) return append();
    fire(BeforeEdit);
    internalSetToRecord(active_);
    internalEdit();
    // cancel restores the record from saved_.
    saved_ = active_;
    setState(DatasetState::Edit);
    fire(AfterEdit);
}

void Dataset::append() {
    checkActive();
    checkBrowseMode();
    if (!getCanModify()) throw EDatabaseError(QStringLiteral("Az adathalmaz nem módosítható."));
    fire(BeforeInsert);
    // The record shown before the insert is kept so cancel can return to it.
    saved_ = active_;
    // A new record is always added after the last one: a row posted at a position is shown at
    // that position, and inserting in the middle would hide the row standing there.
    internalLast();
    RecordBuffer buf;
    internalInitRecord(buf);
    // The new record's bookmark is the current count, the position just after the last row; with 5
    // rows it gets 5.
    buf.bookmark = getRecordCount();
    active_ = std::move(buf);
    setState(DatasetState::Insert);
    fire(OnNewRecord);
    emit scrolled();
    fire(AfterInsert);
}

void Dataset::post() {
    checkActive();
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;
    fire(BeforePost);
    internalPost();  // throws on refusal: the state and the record stay as they are
    setState(DatasetState::Browse);
    saved_ = RecordBuffer();
    // The new state is set before resync, so settle() in later reads can run a put-off re-read.
    resync();
    eof_ = bof_ = !hasRecord_;
    internalAfterChange();
    emit dataModified();
    emit scrolled();
    fire(AfterPost);
}

void Dataset::cancel() {
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;
    fire(BeforeCancel);
    // Read before setState, which changes state_.
    const bool wasInsert = state_ == DatasetState::Insert;
    internalCancel();
    active_ = saved_;
    saved_ = RecordBuffer();
    setState(DatasetState::Browse);
    // A put-off re-read returns to the restored record itself.
    if (settle()) {
    } else if (hasRecord_ || wasInsert) {
        // Without a re-read, the cursor returns to the restored record, or, after an insert
        // cancelled with no record before it, to the start; resync then sets the flags.
        if (hasRecord_) internalSetToRecord(active_);
        else internalFirst();
        resync();
    }
    emit scrolled();
    fire(AfterCancel);
}

void Dataset::deleteRecord() {
    checkActive();
    // Deleting an unposted insert only cancels it.
    if (state_ == DatasetState::Insert) return cancel();
    settle();
    if (!hasRecord_) throw EDatabaseError(QStringLiteral("No record"));
    if (!getCanModify()) throw EDatabaseError(QStringLiteral("Az adathalmaz nem módosítható."));
    // A pending edit is cancelled, not posted, before the delete.
    if (state_ == DatasetState::Edit) cancel();
    fire(BeforeDelete);
    internalSetToRecord(active_);
    internalDelete();
    // resync moves to a neighbouring row; with no rows left, both ends are set.
    resync();
    internalAfterChange();
    emit dataModified();
    emit scrolled();
    fire(AfterDelete);
}

void Dataset::checkBrowseMode() {
    // Navigation calls this first, so moving during an edit posts it. A refused post throws, and
    // the move is not made.
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) post();
}
