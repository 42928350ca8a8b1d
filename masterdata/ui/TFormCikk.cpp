/*
 * Builds and runs the article editing dialog over the current row of a table that the caller has
 * put into insert or edit state. The constructor creates the controls and calls load, which fills
 * the VAT, type and work-number lists from the database and copies the row's fields into the
 * controls. After that, each scroll of the table reselects the VAT entry through showVatOfRow.
 * confirm checks the VAT key, the code and, for a new article, its uniqueness, and only when every
 * check passes does it write the controls back into the row and post it. Database errors are shown
 * in a message and leave the dialog open.
 */
#include "TFormCikk.h"

#include "AppContext.h"
#include "Articles.h"
#include "Clock.h"
#include "CodeTables.h"
#include "DatabaseError.h"
#include "Prompt.h"
#include "TAmountEdit.h"
#include "TUniSQLTable.h"
#include "WindowTreatment.h"
#include "WorkNumbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Caption of the validation messages, as opposed to "HIBA!" used for database errors.
const QString kCaption = QStringLiteral("Hibás kitöltés");

// Returns null when the table has no such column; text then gives an empty string and setText
// writes nothing, so a database without that column still opens the form.
Field* fieldOf(TUniSQLTable& t, const char* name) { return t.findField(QString::fromLatin1(name)); }

QString text(TUniSQLTable& t, const char* name) {
    Field* f = fieldOf(t, name);
    return f ? f->asString() : QString();
}

void setText(TUniSQLTable& t, const char* name, const QString& value) {
    if (Field* f = fieldOf(t, name)) f->setAsString(value);
}

} // namespace

TFormCikk::TFormCikk(StartUpResult& context, TUniSQLTable& table, bool newArticle, QWidget* parent)
    : BaseDialog(parent), ctx_(context), table_(table), new_(newArticle) {
    setObjectName(QStringLiteral("TFormCikk"));
    setWindowTitle(QStringLiteral("Cikk adatok"));

    // Widths follow the columns of the company database.
    auto edit = [this](const char* objectName, const char* column, int width) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(objectName));
        const Field* f = fieldOf(table_, column);
        // A column with a known size sets the limit; otherwise the fallback applies, e.g. CIKKSZ
        // without size information allows 14 characters.
        e->setMaxLength(f && f->size() > 0 ? f->size() : width);
        return e;
    };
    code_ = edit("EditCIKKSZ", "CIKKSZ", 14);
    tariff_ = edit("EditTERMJELZ", "TERMJELZ", 20);
    name_ = edit("EditMEGN", "MEGN", 50);
    // The name is held to 50 characters even when MEGN is wider.
    name_->setMaxLength(qMin(name_->maxLength(), 50));
    name_->setMinimumWidth(360);
    unit_ = edit("EditMEEGYS", "MEEGYS", 10);
    vat_ = new QComboBox(this);
    vat_->setObjectName(QStringLiteral("CBAFA"));
    // Editable so a VAT key missing from today's list can be typed; NoInsert keeps typed text out
    // of the list.
    vat_->setEditable(true);
    vat_->setInsertPolicy(QComboBox::NoInsert);
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("CBCIKKJEL"));
    // "k" opens the calculator, "c" gives a selected 0.
    price_ = new TAmountEdit(this);
    price_->setObjectName(QStringLiteral("EditEGYSAR1"));
    // The form watches the price field's keys so that ESC can restore the stored value (see
    // eventFilter).
    price_->installEventFilter(this);
    workNumber_ = new QComboBox(this);
    workNumber_->setObjectName(QStringLiteral("CBMSZ"));
    // Editable so a code missing from MSZ can be typed; confirm keeps only the text before its
    // first blank.
    workNumber_->setEditable(true);
    workNumber_->setInsertPolicy(QComboBox::NoInsert);
    perLine_ = new QCheckBox(QStringLiteral("Kerekítés a tétel sorokban"), this);
    perLine_->setObjectName(QStringLiteral("CheckBoxKerekites"));
    perLineInSummary_ = new QCheckBox(QStringLiteral("ÁFA összesítőben kerekítés tételenként"), this);
    perLineInSummary_->setObjectName(QStringLiteral("CheckBoxKerekitesOssz"));
    // Rounding each line implies rounding each line in the VAT summary.
    connect(perLine_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) perLineInSummary_->setChecked(true);
        perLineInSummary_->setEnabled(!on);
    });

    newCode_ = new QPushButton(QStringLiteral("&Új kódot kér"), this);
    newCode_->setObjectName(QStringLiteral("BtnUjKod"));
    // Only a new article may ask for a generated code; an existing article's code stays read-only.
    newCode_->setVisible(new_);
    connect(newCode_, &QPushButton::clicked, this, &TFormCikk::requestNewCode);
    code_->setReadOnly(!new_);
    help_ = new QPushButton(QStringLiteral("&Súgó a kerekitési lehetőségekhez"), this);
    help_->setObjectName(QStringLiteral("BtnSugo"));
    connect(help_, &QPushButton::clicked, this,
            [this] { windowtreatment::openHelp(ctx_.programFolder, QStringLiteral("2010")); });
    // These three widgets carry the rounding help topic, separate from the form's own topic.
    for (QWidget* w : {static_cast<QWidget*>(perLine_), static_cast<QWidget*>(perLineInSummary_), static_cast<QWidget*>(help_)})
        w->setProperty("helpTopic", QStringLiteral("2010"));
    setHelpTopic(QStringLiteral("torzsadatok"));

    auto* form = new QFormLayout;
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(code_);
    codeRow->addWidget(newCode_);
    codeRow->addStretch();
    form->addRow(QStringLiteral("Cikkszám: "), codeRow);
    // The row label belongs to a layout, so its mnemonic is tied to the code field explicitly.
    static_cast<QLabel*>(form->labelForField(codeRow))->setBuddy(code_);
    form->addRow(QStringLiteral("Vám tarifa vagy Szj. kód:"), tariff_);
    form->addRow(QStringLiteral("Cikk megnevezés:"), name_);
    form->addRow(QStringLiteral("ÁFA:"), vat_);
    form->addRow(QStringLiteral("Mennyiségi egys.:"), unit_);
    form->addRow(QStringLiteral("Cikk jelleg:"), type_);
    form->addRow(QStringLiteral("Egységár"), price_);
    form->addRow(QStringLiteral("Munkasz."), workNumber_);
    auto* rounding = new QVBoxLayout;
    rounding->addWidget(perLine_);
    rounding->addWidget(perLineInSummary_);
    rounding->addWidget(help_, 0, Qt::AlignLeft);

    QHBoxLayout* buttons = confirmRow(ok_, cancel_, [this] { confirm(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(rounding);
    layout->addLayout(buttons);

    // load runs before the scroll connection, so the first VAT display comes from load itself.
    load();
    connect(&table_, &Dataset::scrolled, this, &TFormCikk::showVatOfRow);
    (new_ ? code_ : name_)->setFocus();
}

void TFormCikk::load() {
    TUniSQLDatabase& db = *table_.Database();
    // Filled from the data: the translation must not bring back the lists of an earlier opening.
    for (QWidget* w : {static_cast<QWidget*>(vat_), static_cast<QWidget*>(type_), static_cast<QWidget*>(workNumber_)})
        windowtreatment::setTextsFromCode(w);
    // The keys offered are those in force today; an earlier period's key may still be typed.
    ctx_.afak->Activate(clock_::today());
    for (const TAfa* a : ctx_.afak->Active()) vat_->addItem(a->listText);
    // If one read fails, the lists filled after it stay empty, but the form still shows the row's
    // values.
    try {
        type_->addItems(codetables::names(db, ctx_.formDB->cikkjel));
        worknumbers::ensureTable(db);
        workNumber_->addItems(worknumbers::listItems(db));
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }

    code_->setText(text(table_, "CIKKSZ"));
    tariff_->setText(text(table_, "TERMJELZ"));
    name_->setText(text(table_, "MEGN"));
    unit_->setText(text(table_, "MEEGYS"));
    showVatOfRow();
    const Field* jel = fieldOf(table_, "CIKKJEL");
    const int type = jel ? jel->asInteger() : 0;
    // CIKKJEL is a position in the type list; a value outside it, e.g. 5 with three types, leaves
    // no entry selected.
    type_->setCurrentIndex(type >= 0 && type < type_->count() ? type : -1);
    const Field* price = fieldOf(table_, "EGYSAR1");
    // Unit prices keep every decimal they have.
    storedPrice_ = Field::floatText(price ? price->asFloat() : 0);
    // storedPrice_ is what ESC in the price field restores.
    price_->setText(storedPrice_);

    const QString msz = text(table_, "MSZ");
    int mszIndex = -1;
    // The first entry whose code part equals the stored MSZ is selected, e.g. "A12" matches "A12
    // Raktár", and an empty MSZ matches the leading empty entry.
    for (int i = 0; i < workNumber_->count() && mszIndex < 0; ++i)
        if (worknumbers::codeOfListText(workNumber_->itemText(i)) == msz) mszIndex = i;
    workNumber_->setCurrentIndex(mszIndex);
    // A code missing from the list is still shown as typed text, so saving does not lose it.
    if (mszIndex < 0) workNumber_->setEditText(msz);

    const Field* k = fieldOf(table_, "KEREKITES");
    // KEREKITES is one integer holding both checkboxes; articles maps it to the boxes and back.
    const articles::RoundingBoxes boxes = articles::boxesFromRounding(k ? k->asInteger() : 0);
    perLine_->setChecked(boxes.perLine);
    perLineInSummary_->setChecked(boxes.perLineInSummary);
    // Set explicitly because toggled fires only when the state changes.
    perLineInSummary_->setEnabled(!boxes.perLine);
}

bool TFormCikk::eventFilter(QObject* watched, QEvent* event) {
    // ESC restores only a changed price and is consumed, so the dialog stays; with an unchanged
    // price ESC goes on to the dialog.
    if (watched == price_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && price_->text() != storedPrice_) {
        price_->setText(storedPrice_);
        price_->selectAll();
        return true;
    }
    return BaseDialog::eventFilter(watched, event);
}

void TFormCikk::showVatOfRow() {
    Field* f = fieldOf(table_, "AFA");
    if (!f) return;
    if (!table_.fieldHasValue(*f)) {
        // A new article shows no key until one is chosen.
        vat_->setCurrentIndex(-1);
        vat_->setEditText(QString());
        return;
    }
    QStringList texts;
    for (int i = 0; i < vat_->count(); ++i) texts << vat_->itemText(i);
    const int key = f->asInteger();
    // The key is matched against the list texts; with no match the bare number is shown, e.g. key
    // 18 from an earlier period appears as "18".
    const int index = articles::vatTextIndex(texts, key);
    vat_->setCurrentIndex(index);
    if (index < 0) vat_->setEditText(QString::number(key));
}

void TFormCikk::requestNewCode() {
    try {
        // A database error leaves the code field as it was.
        code_->setText(articles::newCodeFromLargest(articles::largestCode(*table_.Database(), table_.Tablename)));
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    code_->setFocus();
}

void TFormCikk::confirm() {
    // The work number is cut first and written back into the box, so the user sees the code that
    // will be stored.
    const QString msz = worknumbers::codeOfListText(workNumber_->currentText());
    workNumber_->setEditText(msz);
    // AFA is set from the text before the checks, and it keeps that value even when a check fails.
    const int afa = articles::parseVatText(vat_->currentText());
    // Failures are gathered and then shown one after another, so every problem is reported in a
    // single attempt.
    QStringList failures;
    try {
        if (Field* f = fieldOf(table_, "AFA")) f->setAsInteger(afa);
        const QString code = code_->text().trimmed();
        if (code.isEmpty()) failures << QStringLiteral("Cikkszámot kötelező megadni!");
        // A key of any period is accepted: an invoice may still need an earlier rate.
        ctx_.afak->BuildUnion();
        if (!ctx_.afak->IsValidKey(afa)) failures << QStringLiteral("Nem jó az ÁFA %!");
        // Uniqueness is checked only for a new, non-empty code, since an existing article's code
        // is read-only.
        if (new_ && !code.isEmpty() && articles::codeExists(*table_.Database(), code, table_.Tablename))
            failures << QStringLiteral("Már van ilyen Cikkszám!");
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    if (!failures.isEmpty()) {
        for (const QString& f : failures) prompt::error(kCaption, f);
        return;
    }
    try {
        // CIKKSZ is written only for a new article.
        if (new_) setText(table_, "CIKKSZ", code_->text().trimmed());
        setText(table_, "TERMJELZ", tariff_->text());
        setText(table_, "MEGN", name_->text());
        setText(table_, "MEEGYS", unit_->text());
        // A type box with nothing selected leaves CIKKJEL as it was.
        if (type_->currentIndex() >= 0)
            if (Field* f = fieldOf(table_, "CIKKJEL")) f->setAsInteger(type_->currentIndex());
        if (Field* f = fieldOf(table_, "EGYSAR1")) f->setAsFloat(price_->value());
        setText(table_, "MSZ", msz);
        if (Field* f = fieldOf(table_, "KEREKITES"))
            f->setAsInteger(articles::roundingFromBoxes(perLine_->isChecked(), perLineInSummary_->isChecked()));
        // A failed post is reported and the dialog stays open.
        table_.post();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    // The dialog is accepted only after a successful post; any other close leaves the caller to
    // cancel the row.
    accept();
}
