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

namespace {
/// A caption whose buddy is `field`, named after it so that the translation finds it.
QLabel* caption(QWidget* parent, const QString& text, QWidget* field) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(field->objectName() + QStringLiteral("Label"));
    l->setBuddy(field);
    return l;
}
} // namespace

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
    int r = 0;
    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(2);
    codeRow->addWidget(partnerCode());
    codeRow->addWidget(partnerButton());
    codeRow->addStretch();
    g->addWidget(caption(this, QStringLiteral("Partner kód:"), partnerCode()), r, 0);
    g->addLayout(codeRow, r, 1);
    g->addWidget(stornoCaption(), r++, 2, 1, 2);
    g->addWidget(caption(this, QStringLiteral("Név:"), name1()), r, 0);
    g->addWidget(name1(), r++, 1, 1, 3);
    g->addWidget(caption(this, QStringLiteral("Név folyt.:"), name2()), r, 0);
    g->addWidget(name2(), r++, 1, 1, 3);
    g->addWidget(caption(this, QStringLiteral("Irsz:"), postalCode()), r, 0);
    g->addWidget(postalCode(), r, 1);
    g->addWidget(caption(this, QStringLiteral("Település:"), town()), r, 2);
    g->addWidget(town(), r++, 3);
    g->addWidget(caption(this, QStringLiteral("Cím:"), address()), r, 0);
    g->addWidget(address(), r++, 1, 1, 3);
    g->addWidget(caption(this, QStringLiteral("Adószám:"), taxNumber()), r, 0);
    g->addWidget(taxNumber(), r, 1);
    g->addWidget(caption(this, QStringLiteral("Eu. adószám:"), euTaxNumber()), r, 2);
    g->addWidget(euTaxNumber(), r++, 3);
    g->addWidget(caption(this, QStringLiteral("Bank:"), bank()), r, 0);
    g->addWidget(bank(), r++, 1, 1, 3);
    g->addWidget(caption(this, QStringLiteral("Fizetési mód:"), methodBox()), r, 0);
    g->addWidget(methodBox(), r, 1);
    g->addWidget(caption(this, QStringLiteral("Számla kategória:"), categoryBox()), r, 2);
    g->addWidget(categoryBox(), r++, 3);
    g->addWidget(caption(this, QStringLiteral("Pénznem:"), currencyBox()), r, 0);
    auto* currencyRow = new QHBoxLayout;
    currencyRow->addWidget(currencyBox());
    currencyRow->addWidget(stateBox());
    currencyRow->addStretch();
    g->addLayout(currencyRow, r, 1);
    g->addWidget(creditBox(), r++, 3);
    auto* dates = new QHBoxLayout;
    dates->addWidget(caption(this, QStringLiteral("Számla kelte:"), issueDate()));
    dates->addWidget(issueDate());
    dates->addSpacing(12);
    dates->addWidget(caption(this, QStringLiteral("Teljesítés:"), supplyDate()));
    dates->addWidget(supplyDate());
    dates->addSpacing(12);
    dates->addWidget(caption(this, QStringLiteral("Fizetési határidő:"), dueDate()));
    dates->addWidget(dueDate());
    dates->addStretch();
    g->addLayout(dates, r++, 0, 1, 4);
    g->addWidget(caption(this, QStringLiteral("Közlemény:"), remarks_[0]), r, 0);
    g->addWidget(remarks_[0], r++, 1, 1, 3);
    g->addWidget(remarks_[1], r++, 1, 1, 3);
    g->addWidget(remarks_[2], r++, 1, 1, 3);
    g->addWidget(caption(this, QStringLiteral("Megjegyzés:"), remarks_[3]), r, 0);
    g->addWidget(remarks_[3], r++, 1, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addWidget(deductionPanel());
    layout->addWidget(totalsPanel());
    if (settlementGrid()) layout->addWidget(settlementGrid(), 1);
    layout->addStretch();
    layout->addWidget(buttonPanel());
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
