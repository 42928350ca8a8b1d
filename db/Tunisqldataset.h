#pragma once
#include "Dataset.h"
#include "StoredResult.h"
#include "TUniSQLDatabase.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

/// A read-only dataset over the complete result of one statement. The whole result is kept
/// client-side: the record count is known at once and any row is reached by index. Rows posted
/// or deleted by a descendant since the last open are kept in the change overlay.
class Tunisqldataset : public Dataset {
    Q_OBJECT
public:
    /// True when the open result says the field's column is declared NOT NULL.
    bool isNotNullColumn(const Field& f) const;
    explicit Tunisqldataset(QObject* parent = nullptr);
    ~Tunisqldataset() override;

    TUniSQLDatabase* Database() const { return database_; }
    void setDatabase(TUniSQLDatabase* db) { database_ = db; }
    QString About() const { return QString(); }
    void setAbout(const QString&) {}

    /// Runs the statement text as one statement without a result.
    virtual void ExecSQL();
    /// Closes, opens and returns to the current bookmark (the first row when it is gone); when
    /// reopening fails it closes, opens and goes to the first row.
    void Reopen();

    QVariant peekValue(int row, const Field& f) override;
    bool rowVisible(int row) override;

    /// The statement text last sent by an open of this dataset.
    const QString& lastStatement() const { return lastStatement_; }
    /// Bytes the stored result holds (rows and texts), 0 while closed.
    qint64 resultBytes() const { return result_ ? result_->bytesHeld() : 0; }
    /// How often the rows were re-read because the change overlay had reached its bound.
    int overlayRereads() const { return overlayRereads_; }

protected:
    /// The statement text, one entry a line, joined with CR LF when sent.
    QStringList statement_;
    /// Runs one statement without reading a result (base execution): "Database not defined!"
    /// without a database, "MySQL Error ..." when refused. Returns the rows it inserted,
    /// deleted or found to update (-1 when unknown).
    qint64 execStatement(const QString& text);
    /// Reopen, returning to the given bookmark (the first row when it is not reachable).
    void reopenAt(int bookmark);
    /// Writes the statement to "teszt.sql" when "teszt.ini" exists in the working directory.
    static void trace(const QString& text);
    /// The handle to use; throws when there is no database or it is not connected.
    MYSQL* requireHandle() const;
    /// Builds the statement text before an open (descendants).
    virtual QString statementText() { return statement_.join(QStringLiteral("\r\n")); }

    // Change overlay.
    struct OverlayEntry {
        int row;
        std::unique_ptr<RecordBuffer> buffer;  // null: the row was deleted
    };
    std::vector<OverlayEntry> overlay_;
    OverlayEntry* findOverlay(int row);
    void clearOverlay() {
        overlay_.clear();
        droppedDeletes_.clear();
    }
    /// Empties the overlay and puts re-reading the rows off until the next read of a row or move
    /// of the cursor, which returns to the active row (Dataset::settle()). Posting goes on into
    /// the empty overlay meanwhile.
    void dropOverlayAndDeferReread();
    void internalRefresh() override;
    int currentRow_ = -1;
    int recordCount_ = 0;
    const StoredResult* result() const { return result_.get(); }

    // Record-level contract.
    void internalOpen() override;
    void internalClose() override;
    void internalInitFieldDefs() override;
    GetResult getRecord(RecordBuffer& buffer, GetMode mode, bool doCheck) override;
    void internalFirst() override { currentRow_ = -1; }
    void internalLast() override { currentRow_ = recordCount_; }
    void internalSetToRecord(const RecordBuffer& buffer) override { currentRow_ = buffer.bookmark; }
    void internalGotoBookmark(int bm) override { currentRow_ = bm; }
    int getRecordCount() override { return recordCount_; }
    int getRecNo() override;
    void setRecNoInternal(int n) override;
    void internalInitRecord(RecordBuffer& buffer) override;
    QVariant getFieldData(const RecordBuffer& buffer, const Field& f, bool* hasValue) const override;
    const unsigned char* internalStoredSlot(const RecordBuffer& buffer, const Field& f) const override {
        if (buffer.materialized || !buffer.row || !result_) return nullptr;
        return buffer.row + result_->columns()[std::size_t(f.column())].slotOffset;
    }
    bool internalStoredText(const RecordBuffer& buffer, const Field& f, QString* out) const override {
        if (buffer.materialized || !buffer.row || !result_) return false;
        *out = result_->text(f.column(), buffer.row);
        return true;
    }
    void setFieldData(RecordBuffer& buffer, const Field& f, const QVariant& v) override;

private:
    bool isDeleted(int row);
    bool fillBuffer(RecordBuffer& buffer, int row);
    /// The position a row will have after re-reading: rows deleted above it are gone then.
    int positionAfterReread(int bookmark) const;
    /// Runs the statement again and puts its result in place of the rows held, keeping the
    /// fields (callers hold them); then goes to the bookmarked row. A result of other columns
    /// reopens the dataset instead. When the statement fails, the re-read stays due and the
    /// error is raised.
    void rereadInPlace(int bookmark);

    QPointer<TUniSQLDatabase> database_;
    const DriverOps* ops_ = nullptr;  // the database's driver, taken at open: read for every field
    std::unique_ptr<StoredResult> result_;
    MYSQL* borrowed_ = nullptr;
    QString lastStatement_;
    std::vector<QVariant> newRecordValues_;  // the values of a new record, by column
    std::vector<int> droppedDeletes_;  // rows deleted before the overlay was dropped, until re-read
    int overlayRereads_ = 0;
};
