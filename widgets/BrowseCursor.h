#pragma once
#include <QString>
#include <QVariant>

#include <functional>

class Dataset;
class DatasetModel;
class QTableView;
class TFormKeres;
class TUniSQLTable;

/// Keeps a browser's grid row and its dataset's current record together: a move of the dataset
/// (scrolling, reopening, a search) moves the grid's current row, a row picked in the grid moves
/// the dataset. Only in browse state, and a move one side made is not echoed back by the other.
class BrowseCursor {
public:
    void attach(Dataset& table, DatasetModel& model, QTableView& grid);
    /// True while one side is being moved after the other.
    bool syncing() const { return syncing_; }
    /// Puts the grid's current row on the dataset's current record, keeping the grid's column.
    void syncGridToTable();
    /// Makes the record of the grid's current row current; true when the dataset moved.
    bool syncTableToGrid();
    /// Makes current the first visible row from `fromRow` (0-based) on whose `field` value
    /// satisfies `match`; false (and no move) when there is none or the field is missing.
    bool moveTo(const QString& field, const std::function<bool(const QVariant&)>& match, int fromRow = 0);

    /// The name search of a browser over `table` (the attached dataset), with what the search
    /// dialog `k` was given: the rows whose PNEV1/PNEV2 match (the text travels as a value) are
    /// queried with the grid hidden, and the browser moves to the first hit by `keyColumn` (from
    /// the first row, or after the current one). No hit: the last row, or with text anywhere the
    /// message "A szövegrészlet nem található: ". A database error is shown.
    void searchByName(const TFormKeres& k, TUniSQLTable& table, const QString& keyColumn);

private:
    Dataset* table_ = nullptr;
    DatasetModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    bool syncing_ = false;
};
