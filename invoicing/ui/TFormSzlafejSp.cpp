#include "TFormSzlafejSp.h"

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

QLabel* caption(QWidget* parent, const QString& text, QWidget* field) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(field->objectName() + QStringLiteral("Label"));
    l->setBuddy(field);
    return l;
}

const TFormSzlafejSp::Packing kPacking[TFormSzlafejSp::TextCount] = {
    {"KOZL1", 0, 20}, {"KOZL1", 20, 20}, {"KOZL1", 40, 20}, {"KOZL2", 0, 60},
    {"KOZL3", 0, 60}, {"MEGJ1", 0, 30},  {"MEGJ1", 30, 30},
};

const char* const kCaptions[TFormSzlafejSp::TextCount] = {
    "Poz.szám/pos.No :",
    "Az Ön ref.száma/Your ref.:",
    "Mennyiség/Quantity:",
    "Árú megn./Description of Goods:",
    "Konténer számok/Container numbers:",
    "Felrakóhely/Place of Despatch:",
    "Cél hely/Destination:",
};

const char* const kNames[TFormSzlafejSp::TextCount] = {"EditPozSzam", "EditRefSzam", "EditMennyiseg", "EditArumegn",
                                                      "EditKontener", "EditFelrako", "EditCelhely"};

} // namespace

TFormSzlafejSp::Packing TFormSzlafejSp::packing(Text t) { return kPacking[t]; }

QString TFormSzlafejSp::pack(const QStringList& texts, const char* column) {
    QString packed;
    for (int t = 0; t < TextCount; ++t) {
        if (qstrcmp(kPacking[t].column, column) != 0) continue;
        const QString text = t < texts.size() ? texts[t] : QString();
        packed += text.left(kPacking[t].width).leftJustified(kPacking[t].width, QLatin1Char(' '));
    }
    return packed;
}

TFormSzlafejSp::TFormSzlafejSp(TUniSQLDatabase& db, TUniSQLTable& header, TUniSQLTable& deductions,
                               const invoicescreens::HeaderOptions& options, QWidget* parent)
    : HeaderScreen(db, header, deductions, options, true, parent) {
    setObjectName(QStringLiteral("TFormSzlafejSp"));
    for (int t = 0; t < TextCount; ++t) {
        texts_[t] = makeEdit(kNames[t], kPacking[t].width);
        texts_[t]->setMinimumWidth(kPacking[t].width >= 60 ? 420 : 180);
    }

    auto* g = new QGridLayout;
    int r = 0;
    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(2);
    codeRow->addWidget(partnerCode());
    codeRow->addWidget(partnerButton());
    codeRow->addStretch();
    g->addWidget(caption(this, QStringLiteral("Partner kód/Partner code:"), partnerCode()), r, 0);
    g->addLayout(codeRow, r, 1);
    g->addWidget(stornoCaption(), r++, 2, 1, 2);
    g->addWidget(caption(this, QStringLiteral("Név/Name:"), name1()), r, 0);
    g->addWidget(name1(), r++, 1, 1, 3);
    g->addWidget(caption(this, QStringLiteral("Név folyt./Name cont.:"), name2()), r, 0);
    g->addWidget(name2(), r++, 1, 1, 3);
    g->addWidget(caption(this, QStringLiteral("Irsz/Postcode:"), postalCode()), r, 0);
    g->addWidget(postalCode(), r, 1);
    g->addWidget(caption(this, QStringLiteral("Település/City:"), town()), r, 2);
    g->addWidget(town(), r++, 3);
    g->addWidget(caption(this, QStringLiteral("Cím/Address:"), address()), r, 0);
    g->addWidget(address(), r++, 1, 1, 3);
    g->addWidget(caption(this, QStringLiteral("Adószám/Tax No.:"), taxNumber()), r, 0);
    g->addWidget(taxNumber(), r, 1);
    g->addWidget(caption(this, QStringLiteral("Eu. adószám/EU VAT No.:"), euTaxNumber()), r, 2);
    g->addWidget(euTaxNumber(), r++, 3);
    g->addWidget(caption(this, QStringLiteral("Bank/Bank account:"), bank()), r, 0);
    g->addWidget(bank(), r++, 1, 1, 3);
    g->addWidget(caption(this, QStringLiteral("Fizetési mód/Payment:"), methodBox()), r, 0);
    g->addWidget(methodBox(), r, 1);
    g->addWidget(caption(this, QStringLiteral("Kategória/Category:"), categoryBox()), r, 2);
    g->addWidget(categoryBox(), r++, 3);
    g->addWidget(caption(this, QStringLiteral("Pénznem/Currency:"), currencyBox()), r, 0);
    g->addWidget(currencyBox(), r, 1);
    g->addWidget(caption(this, QStringLiteral("Állapot/State:"), stateBox()), r, 2);
    g->addWidget(stateBox(), r++, 3);
    auto* marks = new QHBoxLayout;
    marks->addWidget(creditBox());
    marks->addWidget(stornoBox());
    marks->addStretch();
    g->addLayout(marks, r++, 1, 1, 3);
    auto* dates = new QHBoxLayout;
    dates->addWidget(caption(this, QStringLiteral("Kelte/Date:"), issueDate()));
    dates->addWidget(issueDate());
    dates->addSpacing(12);
    dates->addWidget(caption(this, QStringLiteral("Teljesítés/Delivery:"), supplyDate()));
    dates->addWidget(supplyDate());
    dates->addSpacing(12);
    dates->addWidget(caption(this, QStringLiteral("Fiz.hat./Due date:"), dueDate()));
    dates->addWidget(dueDate());
    dates->addStretch();
    g->addLayout(dates, r++, 0, 1, 4);
    for (int t = 0; t < TextCount; ++t) {
        g->addWidget(caption(this, QString::fromUtf8(kCaptions[t]), texts_[t]), r, 0);
        g->addWidget(texts_[t], r++, 1, 1, kPacking[t].width >= 60 ? 3 : 1);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addWidget(deductionPanel());
    layout->addWidget(totalsPanel());
    if (settlementGrid()) layout->addWidget(settlementGrid(), 1);
    layout->addStretch();
    layout->addWidget(buttonPanel());
    load();
}

void TFormSzlafejSp::loadTexts() {
    for (int t = 0; t < TextCount; ++t)
        texts_[t]->setText(field(kPacking[t].column).mid(kPacking[t].offset, kPacking[t].width).trimmed());
}

void TFormSzlafejSp::writeTexts() {
    QStringList texts;
    for (int t = 0; t < TextCount; ++t) texts << texts_[t]->text();
    for (const char* column : {"KOZL1", "KOZL2", "KOZL3", "MEGJ1"}) setField(column, pack(texts, column));
}
