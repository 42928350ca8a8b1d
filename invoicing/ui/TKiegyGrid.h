#pragma once
// The settlements of one invoice as an editable grid, shown in the header screen when the
// settlements are switched on (settlements::enabled).
#include <QWidget>

#include <memory>

class TUniSQLDatabase;
class TUniSQLTable;
class BrowseGrid;

class TKiegyGrid : public QWidget {
    Q_OBJECT
public:
    /// Creates KIEGY when missing; shows nothing until setInvoice.
    TKiegyGrid(TUniSQLDatabase& db, QWidget* parent = nullptr);
    ~TKiegyGrid() override;

    /// Shows the rows of invoice `number` (server filter "SZLASZAM = <number>"). A new row gets the
    /// number, the current date and time, FIZMOD "B", OSSZEG 0, empty KIEGYBIZ and NAPLO "F1".
    void setInvoice(int number);
    /// Posts a pending row (the header screen calls it when it closes).
    void postPending();

    TUniSQLTable& table() const;

private:
    TUniSQLDatabase& db_;
    std::unique_ptr<TUniSQLTable> table_;
    BrowseGrid* grid_ = nullptr;
    int number_ = 0;
};
