#pragma once
#include "Tunisqldataset.h"

#include <functional>

/// An editable dataset bound to one table. Edits, inserts and deletes made through the dataset
/// framework become INSERT, UPDATE and DELETE statements built here. A row is identified by the
/// old values of all its fields; changed rows are shown from the change overlay.
class TUniSQLTable : public Tunisqldataset {
    Q_OBJECT
public:
    explicit TUniSQLTable(QObject* parent = nullptr);

    bool ReadOnly = false;
    /// Used verbatim in every statement.
    QString Tablename;
    /// Optional ORDER BY list, verbatim.
    QString IndexFields;
    /// Optional SQL condition, verbatim, applied when Filtered is true.
    QString Filter;
    bool Filtered = false;
    /// Optional integer field numbered MAX + 1 under a table lock on insert.
    QString AutoIncField;
    /// Called with every INSERT, UPDATE or DELETE the table built, once the server ran it (for a
    /// statement log). It must not throw: the change is stored by then.
    std::function<void(const QString&)> OnCommand;

    /// The overlay bound: when a post or delete leaves this many entries, the overlay is emptied
    /// and the table is re-read at the next read of a row or move of the cursor.
    static constexpr int kOverlayLimit = 100;

    /// The statements the component built, for inspection: the open statement, and the last
    /// INSERT, UPDATE or DELETE sent.
    QString openStatement() const;
    const QString& lastChange() const { return lastChange_; }
    /// The row condition captured when editing began.
    const QString& rowCondition() const { return rowCondition_; }

    /// Appending many rows (imports): the record being inserted, prepared and escaped exactly as
    /// post() would send it, appended to `rows` as "(v1,...,vn)"; the record stays in insert
    /// state. Not for a table with AutoIncField (its number is taken under a lock per row).
    void appendInsertValues(QString& rows) const;
    /// Sends the rows built by appendInsertValues (separated by commas) as one multi-row INSERT
    /// and returns the rows the server added; throws EDatabaseError when the server refuses it
    /// (then none of these rows is in). The table shows the rows once it is opened again.
    qint64 insertRows(const QString& rows);
    /// The multi-row INSERT of insertRows, for a caller that sends it itself.
    QString insertStatement(const QString& rows) const;

protected:
    QString statementText() override { return openStatement(); }
    bool getCanModify() const override { return !ReadOnly; }
    void internalOpen() override;
    void internalEdit() override;
    void internalPost() override;
    void internalDelete() override;
    void internalAfterChange() override;

private:
    QString buildRowCondition();
    /// Appends the SQL form of the field's value, after the preparation of inserts and updates.
    void appendSqlValue(QString& out, const Field& f, const QVariant& prepared) const;
    /// "INSERT INTO table (columns) VALUES", built once per open and table name.
    const QString& insertPrefix() const;
    /// The values as they go to the server: empty numbers become 0, dates before 1900.01.01
    /// (on update also that day) become 1900.01.01.
    std::vector<QVariant> preparedValues(bool forUpdate) const;
    void rememberPosted(std::unique_ptr<RecordBuffer> posted);
    /// The error text of an UPDATE or DELETE that found no row.
    QString noRowMatched(const QString& outcome) const;

    QString rowCondition_;
    /// The date-and-time values of the row when its edit began (see internalPost).
    std::vector<QVariant> editStartDateTimes_;
    QString lastChange_;
    mutable QString insertPrefix_;
    mutable QString insertPrefixTable_;
};
