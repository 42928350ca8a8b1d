/*
 * Builds the partner form over the current row of a partner table and writes the edits back into
 * that row. The constructor creates one line edit per column plus a relation combo, then fills
 * them from the row's fields. confirm runs partners::checkForm on the code, first name line and
 * payment term, using codeExists as the duplicate-code check. Only when no check fails does it
 * copy every edit into the row's fields and accept. requestNewCode proposes a code from the
 * largest one in the table. The form only sets field values: it neither posts nor cancels the row.
 */
#include "TFormPartner.h"

#include "DatabaseError.h"
#include "Partners.h"
#include "Prompt.h"
#include "TUniSQLQuery.h"
#include "TUniSQLTable.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Caption of each failed-check message that confirm shows.
const QString kCaption = QStringLiteral("Hibás kitöltés");

// A column the table lacks reads as an empty string, so the form still opens on tables without
// some of these columns.
QString text(TUniSQLTable& t, const char* name) {
    Field* f = t.findField(QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

// Writes only when the table has the column; otherwise the value is dropped without notice.
void setText(TUniSQLTable& t, const char* name, const QString& value) {
    if (Field* f = t.findField(QString::fromLatin1(name))) f->setAsString(value);
}

} // namespace

TFormPartner::TFormPartner(TUniSQLTable& table, bool newPartner, QWidget* parent)
    : BaseDialog(parent), table_(table), new_(newPartner) {
    setObjectName(QStringLiteral("TFormPartner"));
    setWindowTitle(QStringLiteral("Partner adatok"));
    setHelpTopic(QStringLiteral("partnerek"));

    // The maximum length caps what the user can type, e.g. 8 characters for the code.
    auto edit = [this](const char* name, int width) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(width);
        return e;
    };
    code_ = edit("EditPKOD", 8);
    name1_ = edit("EditPNEV1", 40);
    name2_ = edit("EditPNEV2", 40);
    irsz_ = edit("EditIRSZ", 10);
    varos_ = edit("EditVAROS", 30);
    cim_ = edit("EditCIM", 40);
    adosz_ = edit("EditADOSZ", 16);
    euadosz_ = edit("EditEUADOSZ", 30);
    bank_ = edit("EditBANK", 40);
    ptel_ = edit("EditPTEL", 30);
    email_ = edit("EditEMAIL", 100);
    mfizhat_ = edit("EditMFIZHAT", 3);
    relacio_ = new QComboBox(this);
    relacio_->setObjectName(QStringLiteral("CBRELACIO"));
    relacio_->addItems(partners::relationNames());

    newCode_ = new QPushButton(QStringLiteral("&Új kódot kér"), this);
    newCode_->setObjectName(QStringLiteral("BtnUjKod"));
    // Only a new row gets the new-code button and an editable code, and confirm writes PKOD only
    // for a new row, so an existing partner's code never changes here.
    newCode_->setVisible(new_);
    connect(newCode_, &QPushButton::clicked, this, &TFormPartner::requestNewCode);
    code_->setReadOnly(!new_);

    auto* form = new QFormLayout;
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(code_);
    codeRow->addWidget(newCode_);
    codeRow->addStretch();
    form->addRow(QStringLiteral("Partner kód:"), codeRow);
    // QFormLayout creates this row's label itself; the buddy ties it to the code edit rather than
    // to the row's layout.
    static_cast<QLabel*>(form->labelForField(codeRow))->setBuddy(code_);
    form->addRow(QStringLiteral("Partner neve:"), name1_);
    form->addRow(QStringLiteral("-folytatás:"), name2_);
    form->addRow(QStringLiteral("Irányitó sz.:"), irsz_);
    form->addRow(QStringLiteral("Település:"), varos_);
    form->addRow(QStringLiteral("Cím:"), cim_);
    form->addRow(QStringLiteral("Adószám:"), adosz_);
    form->addRow(QStringLiteral("Eu. adószám:"), euadosz_);
    form->addRow(QStringLiteral("Bank:"), bank_);
    form->addRow(QStringLiteral("Telefon:"), ptel_);
    form->addRow(QStringLiteral("EMAIL cím:"), email_);
    form->addRow(QStringLiteral("Megegyezés sz. fizetési hat.idő:"), mfizhat_);
    form->addRow(QStringLiteral("Reláció:"), relacio_);

    QHBoxLayout* buttons = confirmRow(ok_, cancel_, [this] { confirm(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(520, sizeHint().height());

    // The row as it stands (a new row: the proposed code, if any, and zeros).
    code_->setText(text(table_, "PKOD"));
    name1_->setText(text(table_, "PNEV1"));
    name2_->setText(text(table_, "PNEV2"));
    irsz_->setText(text(table_, "IRSZ"));
    varos_->setText(text(table_, "VAROS"));
    cim_->setText(text(table_, "CIM"));
    adosz_->setText(text(table_, "ADOSZ"));
    euadosz_->setText(text(table_, "EUADOSZ"));
    bank_->setText(text(table_, "BANK"));
    ptel_->setText(text(table_, "PTEL"));
    email_->setText(text(table_, "EMAIL"));
    const Field* term = table_.findField(QStringLiteral("MFIZHAT"));
    // A table without MFIZHAT shows 0.
    mfizhat_->setText(QString::number(term ? term->asInteger() : 0));
    const Field* rel = table_.findField(QStringLiteral("RELACIO"));
    const int relacio = rel ? rel->asInteger() : 0;
    // Only 1 and 2 are kept as they are; any other stored value, e.g. 5 or -1, selects entry 0.
    relacio_->setCurrentIndex(relacio == 1 || relacio == 2 ? relacio : 0);
    (new_ ? code_ : name1_)->setFocus();
}

bool TFormPartner::codeExists(const QString& code) {
    TUniSQLQuery q;
    q.setDatabase(table_.Database());
    q.setSQL(QStringLiteral("SELECT PKOD FROM %1 WHERE PKOD=':PPKOD'").arg(table_.Tablename));
    q.SetParam(QStringLiteral("PPKOD"), code.trimmed());
    q.open();
    return !q.isEmpty();
}

// Reads MAX(PKOD); on an empty table `largest` stays empty and codeAfterLargest gets an empty
// string. A database error shows "HIBA!" and leaves the code edit unchanged.
void TFormPartner::requestNewCode() {
    QString largest;
    try {
        TUniSQLQuery q;
        q.setDatabase(table_.Database());
        q.setSQL(QStringLiteral("SELECT MAX(PKOD) FROM %1").arg(table_.Tablename));
        q.open();
        if (!q.isEmpty()) largest = q.field(0)->asString();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    code_->setText(partners::codeAfterLargest(largest));
    code_->setFocus();
}

void TFormPartner::confirm() {
    QList<partners::Failure> failures;
    try {
        // Database errors raised by the duplicate check stop confirm before any field is written.
        failures = partners::checkForm({code_->text(), name1_->text(), mfizhat_->text()}, new_,
                                       [this](const QString& c) { return codeExists(c); });
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    if (!failures.isEmpty()) {
        // Every failed check shows its own message, one after another, before the focus moves.
        for (const partners::Failure& f : failures) prompt::error(kCaption, f.message);
        // A code already taken puts the focus on the code; otherwise the first failed field gets it.
        using Check = partners::Failure::Check;
        // Failures [EmptyName, CodeTaken] put the focus on the code; [EmptyName, PaymentTerm] put
        // it on the first name line.
        Check focus = failures.last().check == Check::CodeTaken ? Check::CodeTaken : failures.first().check;
        switch (focus) {
        case Check::EmptyName: name1_->setFocus(); break;
        case Check::EmptyCode:
        case Check::CodeTaken: code_->setFocus(); break;
        case Check::PaymentTerm: mfizhat_->setFocus(); break;
        }
        return;
    }
    // The code is stored trimmed, so "  A1 " is written as "A1".
    if (new_) setText(table_, "PKOD", code_->text().trimmed());
    setText(table_, "PNEV1", name1_->text());
    setText(table_, "PNEV2", name2_->text());
    setText(table_, "IRSZ", irsz_->text());
    setText(table_, "VAROS", varos_->text());
    setText(table_, "CIM", cim_->text());
    setText(table_, "ADOSZ", adosz_->text());
    setText(table_, "EUADOSZ", euadosz_->text());
    setText(table_, "BANK", bank_->text());
    setText(table_, "PTEL", ptel_->text());
    setText(table_, "EMAIL", email_->text());
    // The payment term is stored as the number paymentTermValue derives from the text. The
    // relation is stored as the combo index, the same 0–2 range the constructor reads back.
    if (Field* f = table_.findField(QStringLiteral("MFIZHAT"))) f->setAsInteger(partners::paymentTermValue(mfizhat_->text()));
    if (Field* f = table_.findField(QStringLiteral("RELACIO"))) f->setAsInteger(relacio_->currentIndex());
    accept();
}
