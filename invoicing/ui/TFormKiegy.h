#pragma once
#include "BaseDialog.h"

class QPushButton;
class QTableWidget;
class QWidget;
class TKiegyGrid;
class TUniSQLDatabase;

/// The settlement screen "Kiegyenlitések": every settlement (KIEGY, created when missing) in an
/// editable grid ordered by date and invoice number; a new row takes the date of the row posted
/// last (today at first). "Kintlévőségek" opens the panel of the outstanding receivables, whose
/// "&Bezárás" closes it again. Closing the screen ("&Bezárás", ESC) posts a pending row; when the
/// server refuses it the refusal is shown and the screen closes all the same.
class TFormKiegy : public BaseDialog {
    Q_OBJECT
public:
    TFormKiegy(TUniSQLDatabase& db, QWidget* parent = nullptr);
    ~TFormKiegy() override;

    /// "Kintlévőségek": fills the list and shows the panel.
    void showOutstanding();
    /// The panel's "&Bezárás".
    void hideOutstanding();
    bool outstandingShown() const;

    TKiegyGrid* kiegyGrid() const { return grid_; }
    QTableWidget* outstandingList() const { return list_; }
    QPushButton* outstandingButton() const { return outstanding_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* panelCloseButton() const { return panelClose_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool handleDialogKey(QKeyEvent* event) override;

private:
    TKiegyGrid* grid_;
    QWidget* panel_;
    QTableWidget* list_;
    QPushButton* outstanding_;
    QPushButton* close_;
    QPushButton* panelClose_;
    bool opened_ = false;
};

namespace invoicescreens {

/// The main menu's "Kiegyenlités": the settlement screen, modal.
void openSettlements(QWidget* parent, TUniSQLDatabase& db);

} // namespace invoicescreens
