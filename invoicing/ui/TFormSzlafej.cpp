/*
 * Builds the standard invoice header screen on HeaderScreen and keeps four free-text edits, three
 * remark lines and a note, each tied one-to-one to a header column: KOZL1, KOZL2, KOZL3 and MEGJ1.
 * The base class supplies the partner rows, currency, state, credit mark and date row, and calls
 * the loadTexts and writeTexts overrides to move the four texts between the edits and the header
 * row. The constructor creates the edits before the layout and calls load() last, so loadTexts
 * always finds them built.
 */
#include "TFormSzlafej.h"

#include "InvoiceUi.h"
#include "TKiegyGrid.h"
#include "TdateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormSzlafej::TFormSzlafej(TUniSQLDatabase& db, TUniSQLTable& header, TUniSQLTable& deductions,
                           const invoicescreens::HeaderOptions& options, QWidget* parent)
    : HeaderScreen(db, header, deductions, options, false, parent) {
    setObjectName(QStringLiteral("TFormSzlafej"));
    const char* names[4] = {"EditKOZL1", "EditKOZL2", "EditKOZL3", "EditMEGJ1"};
    for (int i = 0; i < 4; ++i) {
        remarks_[i] = makeEdit(names[i], 60);
        remarks_[i]->setMinimumWidth(420);
    }

    auto* g = new QGridLayout;
    const Captions captions{QStringLiteral("Partner kód:"),     QStringLiteral("Név:"),
                            QStringLiteral("Név folyt.:"),      QStringLiteral("Irsz:"),
                            QStringLiteral("Település:"),       QStringLiteral("Cím:"),
                            QStringLiteral("Adószám:"),         QStringLiteral("Eu. adószám:"),
                            QStringLiteral("Bank:"),            QStringLiteral("Fizetési mód:"),
                            QStringLiteral("Számla kategória:"), QStringLiteral("Számla kelte:"),
                            QStringLiteral("Teljesítés:"),      QStringLiteral("Fizetési határidő:")};
    // addPartnerRows returns the first free grid row; each later r++ moves on only after the last
    // widget of a row is placed.
    int r = addPartnerRows(g, 0, captions);
    g->addWidget(caption(QStringLiteral("Pénznem:"), currencyBox()), r, 0);
    auto* currencyRow = new QHBoxLayout;
    currencyRow->addWidget(currencyBox());
    currencyRow->addWidget(stateBox());
    currencyRow->addStretch();
    g->addLayout(currencyRow, r, 1);
    // The credit box closes the currency row in column 3, so the post-increment sends the date row
    // to the next row.
    g->addWidget(creditBox(), r++, 3);
    addDateRow(g, r++, captions);
    g->addWidget(caption(QStringLiteral("Közlemény:"), remarks_[0]), r, 0);
    // Each text spans one row and three columns (1 to 3); only the first remark line and the note
    // get a caption in column 0.
    g->addWidget(remarks_[0], r++, 1, 1, 3);
    g->addWidget(remarks_[1], r++, 1, 1, 3);
    g->addWidget(remarks_[2], r++, 1, 1, 3);
    g->addWidget(caption(QStringLiteral("Megjegyzés:"), remarks_[3]), r, 0);
    g->addWidget(remarks_[3], r++, 1, 1, 3);
    setScreenLayout(g);
    // Must stay after the edits are created, because load() fills them through loadTexts.
    load();
}

QLineEdit* TFormSzlafej::remark(int line) const { return line >= 1 && line <= 4 ? remarks_[line - 1] : nullptr; }

void TFormSzlafej::loadTexts() {
    remarks_[0]->setText(field("KOZL1"));
    remarks_[1]->setText(field("KOZL2"));
    remarks_[2]->setText(field("KOZL3"));
    remarks_[3]->setText(field("MEGJ1"));
}

void TFormSzlafej::writeTexts() {
    setField("KOZL1", remarks_[0]->text());
    setField("KOZL2", remarks_[1]->text());
    setField("KOZL3", remarks_[2]->text());
    setField("MEGJ1", remarks_[3]->text());
}
