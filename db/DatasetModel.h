#pragma once
#include "Dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include <vector>

/// A table model over any dataset, so that a QTableView is a data-aware grid. Columns are the
/// dataset's visible fields; their labels are set by position. Rows deleted through the dataset
/// are not shown. Editing a cell moves the dataset to that row, edits the field and posts.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return dataset_; }
    /// Column labels by position; columns without a label show the field's display label.
    void setColumnLabels(const QStringList& labels);
    void setColumnLabel(int column, const QString& label);

    /// The record number (from 1) of a model row, and back; -1 when there is none.
    int recNoOfRow(int row) const;
    int rowOfRecNo(int recNo) const;
    /// The field shown in a column.
    Field* fieldOfColumn(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Posts the new value through the dataset; on a refused statement the dataset is put back
    /// and `lastError()` holds the message.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    const QString& lastError() const { return lastError_; }

private:
    void rebuild();
    void refreshRows();

    QPointer<Dataset> dataset_;
    QStringList labels_;
    std::vector<Field*> columns_;
    std::vector<int> rows_;  // record numbers - 1 of the shown rows; empty when all are shown
    int count_ = 0;
    bool identity_ = true;
    QString lastError_;
};
