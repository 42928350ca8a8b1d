#pragma once
#include "HeaderScreen.h"

/// The extended (forwarding-agent) invoice header screen, chosen by SPEDITOR "I": bilingual
/// captions, the state list ("Tervezet/Opened", "Számla/Closed"), the credit note mark beside
/// the disabled storno mark, and seven shipping texts packed into KOZL1-KOZL3 and MEGJ1.
class TFormSzlafejSp : public HeaderScreen {
    Q_OBJECT
public:
    TFormSzlafejSp(TUniSQLDatabase& db, TUniSQLTable& header, TUniSQLTable& deductions,
                   const invoicescreens::HeaderOptions& options, QWidget* parent = nullptr);

    /// The seven shipping texts in the order of the table below.
    enum Text { Position, YourReference, Quantity, Goods, Containers, Despatch, Destination, TextCount };
    QLineEdit* shippingText(Text t) const { return texts_[t]; }

    /// Where each text is kept: column, first character (from 0) and width.
    struct Packing {
        const char* column;
        int offset;
        int width;
    };
    static Packing packing(Text t);
    /// The texts packed into their columns, each padded with blanks to its width.
    static QString pack(const QStringList& texts, const char* column);

protected:
    void loadTexts() override;
    void writeTexts() override;

private:
    QLineEdit* texts_[TextCount] = {};
};
