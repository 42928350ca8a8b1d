#pragma once
#include "BaseDialog.h"

class QLabel;
class QMenuBar;

/// "Számlázó program Adat feladás": the posting main window with its own menu (the rule editors,
/// the error filter command, the export dialog, help) and the program's logo in the middle.
class TFormFelad : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormFelad(QWidget* parent = nullptr);
    ~TFormFelad() override;

    QMenuBar* menu() const { return menu_; }
    /// "&Hiba szűrés": runs the ELLENOR command line of "Feladas.ini", waits, closes the window.
    void runErrorFilter();
    /// "&Feladás": the export dialog.
    void openExport();

private:
    QMenuBar* menu_;
    QLabel* logo_;
};
