#pragma once
#include "ConnectionFile.h"
#include "TUniSQLDatabase.h"

#include <QLabel>
#include <QMainWindow>

/// The main window: for now it connects to the company database named in "ABNEV.INI" and shows
/// its name.
class TFoKepernyo : public QMainWindow {
    Q_OBJECT
public:
    TFoKepernyo(const ConnectionSettings& settings, QWidget* parent = nullptr);
    ~TFoKepernyo() override;

    /// Connects DB1 to the company database; the error text of a refused connection, else empty.
    QString connectCompany();
    TUniSQLDatabase& DB1() { return db1_; }

private:
    ConnectionSettings settings_;
    TUniSQLDatabase db1_;
    QLabel* companyLabel_;
    QLabel* databaseButton_;
};
