#pragma once
#include "HeaderScreen.h"

/// The standard invoice header screen: partner, dates, payment method, category, currency,
/// the "STORNOZÓ" mark, three remark lines and a note, the deduction and the totals.
class TFormSzlafej : public HeaderScreen {
    Q_OBJECT
public:
    TFormSzlafej(TUniSQLDatabase& db, TUniSQLTable& header, TUniSQLTable& deductions,
                 const invoicescreens::HeaderOptions& options, QWidget* parent = nullptr);

    QLineEdit* remark(int line) const;  ///< KOZL1..KOZL3 (1..3), MEGJ1 (4)

protected:
    void loadTexts() override;
    void writeTexts() override;

private:
    QLineEdit* remarks_[4] = {};
};
