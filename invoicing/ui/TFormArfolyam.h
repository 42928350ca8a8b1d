#pragma once
#include "BaseDialog.h"

#include <QDate>

class Dataset;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;
class TAmountEdit;
class TUniSQLDatabase;
class TdateEdit;

/// The exchange-rate dialog "ÁRFOLYAM" of a foreign-currency invoice, on the current row of the
/// header table (in insert or edit state). First the date of the rate is chosen ("Számla kelte",
/// "Teljesítés kelte" or "Egyéb" with a date field); "Á&rfolyam megadása" proposes the rate of
/// another invoice of the currency and date and shows it as units of the currency = forints;
/// "&Rendben" checks them and writes ARFOLYAM and ARFDATUM into the row (not posted). Closing
/// otherwise ("&Nincs árfolyam", ESC) clears the rate, after the question "Biztosan törli az
/// árfolyamot?" when there is one to lose.
class TFormArfolyam : public BaseDialog {
    Q_OBJECT
public:
    enum class Choice { IssueDate, SupplyDate, Other };

    /// `title` replaces the heading "ÁFA számítás árfolyama".
    TFormArfolyam(TUniSQLDatabase& db, const QString& title, Dataset& header, const QString& currency,
                  const QDate& supplyDate, const QDate& issueDate, QWidget* parent = nullptr);

    Choice choice() const;
    /// Selects a date choice: the issue or supply date goes into the (disabled) date field,
    /// "Egyéb" enables it.
    void setChoice(Choice choice);

    /// "Á&rfolyam megadása": the proposal for the date field's date, shown in the amount panel.
    void propose();
    /// "&Vissza": back to the date choice.
    void back();
    /// "&Rendben" (F9): on the date choice the proposal; on the amount panel the checks, then the
    /// rate into the row and close with OK.
    void confirm();
    /// True while the amount panel is shown.
    bool amountShown() const;

    // The controls, for tests.
    QLabel* heading() const { return heading_; }
    QRadioButton* issueDateButton() const { return issue_; }
    QRadioButton* supplyDateButton() const { return supply_; }
    QRadioButton* otherDateButton() const { return other_; }
    TdateEdit* dateEdit() const { return date_; }
    QLabel* dateLabel() const { return dateLabel_; }
    TAmountEdit* unitsEdit() const { return units_; }
    TAmountEdit* forintsEdit() const { return forints_; }
    QPushButton* proposeButton() const { return propose_; }
    QPushButton* noRateButton() const { return noRate_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* rendbenButton() const { return ok_; }

protected:
    void done(int result) override;

private:
    double headerRate() const;
    /// ARFOLYAM := 0, ARFDATUM := empty.
    void clearRate();
    void showPage(bool amount);

    TUniSQLDatabase& db_;
    Dataset& header_;
    QString currency_;
    QDate supplyDate_;
    QDate issueDate_;
    bool stored_ = false;

    QLabel* heading_;
    QWidget* datePanel_;
    QGroupBox* choiceGroup_;
    QRadioButton* issue_;
    QRadioButton* supply_;
    QRadioButton* other_;
    TdateEdit* date_;
    QWidget* amountPanel_;
    QLabel* dateLabel_;
    TAmountEdit* units_;
    TAmountEdit* forints_;
    QPushButton* propose_;
    QPushButton* noRate_;
    QPushButton* back_;
    QPushButton* ok_;
};
