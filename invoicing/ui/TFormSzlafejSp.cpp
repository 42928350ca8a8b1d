/*
 * Builds the bilingual forwarding-agent header screen, whose seven shipping texts have no columns
 * of their own: kPacking lays them side by side at fixed offsets inside KOZL1, KOZL2, KOZL3 and
 * MEGJ1. loadTexts cuts each text out of its column with mid(offset, width) and trims it.
 * writeTexts rebuilds every column in full with pack, padding each text to its width so the next
 * text starts at its own offset. kPacking, kCaptions and kNames are parallel arrays indexed by the
 * Text enum, so their order must follow that enum.
 */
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

// KOZL1 holds three 20-character texts at 0, 20 and 40, and MEGJ1 holds two 30-character texts at
// 0 and 30; KOZL2 and KOZL3 each hold one 60-character text. Because pack simply concatenates in
// table order, each offset must equal the sum of the widths before it in the same column.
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

// Example for KOZL1 with texts "12", "AB" and an empty third: "12" padded to 20, "AB" padded to
// 20, then 20 blanks, 60 characters in all. A longer text is cut to its width; a list shorter than
// TextCount counts the missing texts as empty; a column named in no entry gives an empty string.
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
        // The 60-character edits get the wide minimum of 420, the 20- and 30-character ones 180.
        texts_[t]->setMinimumWidth(kPacking[t].width >= 60 ? 420 : 180);
    }

    auto* g = new QGridLayout;
    const Captions captions{QStringLiteral("Partner kód/Partner code:"),    QStringLiteral("Név/Name:"),
                            QStringLiteral("Név folyt./Name cont.:"),       QStringLiteral("Irsz/Postcode:"),
                            QStringLiteral("Település/City:"),              QStringLiteral("Cím/Address:"),
                            QStringLiteral("Adószám/Tax No.:"),             QStringLiteral("Eu. adószám/EU VAT No.:"),
                            QStringLiteral("Bank/Bank account:"),           QStringLiteral("Fizetési mód/Payment:"),
                            QStringLiteral("Kategória/Category:"),          QStringLiteral("Kelte/Date:"),
                            QStringLiteral("Teljesítés/Delivery:"),         QStringLiteral("Fiz.hat./Due date:")};
    int r = addPartnerRows(g, 0, captions);
    g->addWidget(caption(QStringLiteral("Pénznem/Currency:"), currencyBox()), r, 0);
    g->addWidget(currencyBox(), r, 1);
    g->addWidget(caption(QStringLiteral("Állapot/State:"), stateBox()), r, 2);
    g->addWidget(stateBox(), r++, 3);
    auto* marks = new QHBoxLayout;
    marks->addWidget(creditBox());
    marks->addWidget(stornoBox());
    marks->addStretch();
    g->addLayout(marks, r++, 1, 1, 3);
    addDateRow(g, r++, captions);
    for (int t = 0; t < TextCount; ++t) {
        g->addWidget(caption(QString::fromUtf8(kCaptions[t]), texts_[t]), r, 0);
        // Full-width texts span the three value columns; the narrower ones take only column 1.
        g->addWidget(texts_[t], r++, 1, 1, kPacking[t].width >= 60 ? 3 : 1);
    }
    setScreenLayout(g);
    load();
}

void TFormSzlafejSp::loadTexts() {
    for (int t = 0; t < TextCount; ++t)
        texts_[t]->setText(field(kPacking[t].column).mid(kPacking[t].offset, kPacking[t].width).trimmed());
}

void TFormSzlafejSp::writeTexts() {
    QStringList texts;
    for (int t = 0; t < TextCount; ++t) texts << texts_[t]->text();
    // All four columns are rewritten on each save, so a text edited in one slot never disturbs the
    // other slots of its column.
    for (const char* column : {"KOZL1", "KOZL2", "KOZL3", "MEGJ1"}) setField(column, pack(texts, column));
}
