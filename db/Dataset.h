#pragma once
// The dataset framework: a cursor over records with fields, the browse/edit/insert states,
// navigation, bookmarks, record number and count, and the Before/After events. Descendants fill
// in the record-level contract (the protected virtual functions).
#include "Field.h"
#include "FieldTypes.h"
#include "RecordBuffer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

enum class DatasetState { Inactive, Browse, Edit, Insert };
enum class GetMode { Current, Next, Prior };
enum class GetResult { Ok, Bof, Eof, Error };

class Dataset : public QObject {
    Q_OBJECT
public:
    using Event = std::function<void(Dataset&)>;

    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    // Opening and closing.
    void open();
    void close();
    bool active() const { return state_ != DatasetState::Inactive; }
    void setActive(bool a) { a ? open() : close(); }
    DatasetState state() const { return state_; }

    // Navigation.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return active() && eof_ && bof_; }
    int recordCount();
    int recNo();
    void setRecNo(int n);

    /// The bookmark of the active record (its row position), -1 when there is none.
    int bookmark();
    bool bookmarkValid(int bm);
    /// Moves to the bookmarked record; throws "No record" when it is not reachable.
    void gotoBookmark(int bm);

    // Fields.
    const QList<FieldDef>& fieldDefs();
    int fieldCount() const { return int(fields_.size()); }
    Field* field(int index) const;
    Field* findField(const QString& name) const;
    /// Throws EDatabaseError when the dataset has no field of that name.
    Field* fieldByName(const QString& name) const;
    const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }

    // Editing.
    bool canModify() const { return getCanModify(); }
    void edit();
    void append();
    void insert() { append(); }
    void post();
    void cancel();
    void deleteRecord();
    /// Posts a pending edit or insert.
    void checkBrowseMode();

    /// Carries out a re-read the dataset has put off (deferRefresh), so that what is read next
    /// is current; true when it re-read. Navigation, the record count and number, bookmarks,
    /// edit, delete and every read of a row in browse state do this first; appending and posting
    /// do not. Nothing happens while a record is being edited or inserted.
    bool settle() {
        if (!refreshDeferred_ || state_ != DatasetState::Browse) return false;
        refreshDeferred_ = false;
        internalRefresh();
        return true;
    }

    // Values of the active record (used by Field).
    QVariant fieldValue(const Field& f);
    bool fieldHasValue(const Field& f);
    /// The field's slot in the stored rows when the active record is read from them unchanged
    /// (Field's typed reads decode it without a QVariant); nullptr otherwise.
    const unsigned char* storedSlot(const Field& f) {
        settle();
        return hasRecord_ ? internalStoredSlot(active_, f) : nullptr;
    }
    /// The text of a String field when the active record is read from the stored rows
    /// unchanged; false otherwise.
    bool storedText(const Field& f, QString* out) {
        settle();
        return hasRecord_ && internalStoredText(active_, f, out);
    }
    void setFieldValue(const Field& f, const QVariant& v);

    /// Reads a value of any row without moving the cursor (for grids). The row is the position
    /// used by the record number minus one. An invalid QVariant when the row is not readable.
    virtual QVariant peekValue(int row, const Field& f) { Q_UNUSED(row) Q_UNUSED(f) return {}; }
    /// True when the row at that position is shown (not deleted through this dataset).
    virtual bool rowVisible(int row) { Q_UNUSED(row) return true; }

    // Events, called around the operations; an exception thrown by a Before event aborts it.
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit, AfterEdit,
        BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll,
        OnNewRecord;

signals:
    /// The dataset was opened, closed or re-read: everything may have changed.
    void datasetReset();
    /// The active record moved.
    void scrolled();
    /// A value of the active record changed (in edit or insert state).
    void fieldChanged(int fieldIndex);
    /// The state changed (browse, edit, insert).
    void stateChanged();
    /// A record was posted or deleted; the count or a row's values changed.
    void dataModified();

protected:
    // The record-level contract.
    virtual void internalOpen() = 0;
    virtual void internalClose() = 0;
    virtual void internalInitFieldDefs() = 0;
    virtual GetResult getRecord(RecordBuffer& buffer, GetMode mode, bool doCheck) = 0;
    virtual void internalFirst() = 0;
    virtual void internalLast() = 0;
    virtual void internalSetToRecord(const RecordBuffer& buffer) = 0;
    virtual void internalGotoBookmark(int bookmark) = 0;
    virtual int getRecordCount() = 0;
    virtual int getRecNo() = 0;
    virtual void setRecNoInternal(int n) = 0;
    virtual void internalInitRecord(RecordBuffer& buffer);
    virtual void internalEdit() {}
    virtual void internalPost() {}
    virtual void internalDelete() {}
    virtual void internalCancel() {}
    /// Called after a post or a delete has completed and the cursor is re-read.
    virtual void internalAfterChange() {}
    /// The re-read put off by deferRefresh, run by settle() in browse state.
    virtual void internalRefresh() {}
    /// Puts a re-read off until the next read of a row or move of the cursor (settle()).
    /// Closing drops it.
    void deferRefresh() { refreshDeferred_ = true; }
    bool refreshDeferred() const { return refreshDeferred_; }
    /// The bookmark of the active record as it stands, without settling.
    int activeBookmark() const { return hasRecord_ ? active_.bookmark : -1; }
    virtual bool getCanModify() const { return false; }
    virtual QVariant getFieldData(const RecordBuffer& buffer, const Field& f, bool* hasValue) const = 0;
    virtual const unsigned char* internalStoredSlot(const RecordBuffer& buffer, const Field& f) const {
        Q_UNUSED(buffer) Q_UNUSED(f) return nullptr;
    }
    virtual bool internalStoredText(const RecordBuffer& buffer, const Field& f, QString* out) const {
        Q_UNUSED(buffer) Q_UNUSED(f) Q_UNUSED(out) return false;
    }
    virtual void setFieldData(RecordBuffer& buffer, const Field& f, const QVariant& v) = 0;

    /// For descendants: create the fields from the field definitions.
    void createFields();
    void destroyFields();
    /// Re-reads the current record after the cursor moved underneath (record number, bookmark).
    void resync();
    /// After the rows were replaced underneath: goes to the bookmarked row when it is reachable,
    /// otherwise to the first row, and tells the views that everything may have changed.
    void resyncAt(int bookmark);
    /// Puts the cursor on the first row (or on none for an empty result), bof set.
    void loadFirstRow();
    RecordBuffer& activeBuffer() { return active_; }
    const RecordBuffer& activeBuffer() const { return active_; }
    QList<FieldDef>& fieldDefList() { return fieldDefs_; }
    void setFieldDefsValid(bool v) { fieldDefsValid_ = v; }

private:
    void checkActive() const;
    void fire(const Event& e) {
        if (e) e(*this);
    }
    void setState(DatasetState s);
    void moveBy(GetMode mode);

    DatasetState state_ = DatasetState::Inactive;
    RecordBuffer active_;
    RecordBuffer saved_;  // the record as it was before edit or insert
    bool hasRecord_ = false;
    bool eof_ = true;
    bool bof_ = true;
    QList<FieldDef> fieldDefs_;
    bool fieldDefsValid_ = false;
    bool refreshDeferred_ = false;
    std::vector<std::unique_ptr<Field>> fields_;
    mutable std::vector<int> firstMatch_;  // per field: the first field of its name ignoring case, -1 not yet known
};
