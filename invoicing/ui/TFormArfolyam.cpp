/*
 * Implements the exchange-rate dialog and the step that decides whether to open it at all. The
 * constructor puts two pages on one window: the date choice with "Á&rfolyam megadása", and the
 * amount panel with "&Vissza" and "&Rendben"; showPage swaps them. propose takes the chosen date,
 * fetches a rate or copies the header's own, and fills in units and forints. confirm checks those
 * and writes ARFOLYAM and ARFDATUM into the header row, setting stored_ before it accepts. done is
 * the single exit: any close other than a stored accept clears both fields, asking first when a
 * rate would be lost.
 */
#include "TFormArfolyam.h"

#include "AppContext.h"
#include "DatabaseError.h"
#include "Dataset.h"
#include "ExchangeRate.h"
#include "InvoiceScreens.h"
#include "Prompt.h"
#include "TAmountEdit.h"
#include "TdateEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// ARFDATUM is kept as text in this format. Both the constructor (reading it) and confirm (writing
// it) use this constant, so changing it would leave rates already stored unparseable as dates.
const QString kRateDateFormat = QStringLiteral("yyyy.MM.dd");

QString fieldText(const Dataset& header, const char* name) {
    Field* f = header.findField(QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

} // namespace

TFormArfolyam::TFormArfolyam(TUniSQLDatabase& db, const QString& title, Dataset& header, const QString& currency,
                             const QDate& supplyDate, const QDate& issueDate, QWidget* parent)
    : BaseDialog(parent), db_(db), header_(header), currency_(currency.trimmed()), supplyDate_(supplyDate),
      issueDate_(issueDate) {
    setObjectName(QStringLiteral("TFormArfolyam"));
    setWindowTitle(QStringLiteral("ÁRFOLYAM"));

    heading_ = new QLabel(QStringLiteral("ÁFA számítás árfolyama"), this);
    heading_->setObjectName(QStringLiteral("LabelCim"));
    // The default caption is replaced at once by the caller's title. The constructor's literal
    // only names the label before that happens.
    heading_->setText(title);
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    heading_->setAlignment(Qt::AlignCenter);
    windowtreatment::setTextsFromCode(heading_);

    // The date of the rate.
    datePanel_ = new QWidget(this);
    datePanel_->setObjectName(QStringLiteral("PanelDatum"));
    choiceGroup_ = new QGroupBox(QStringLiteral("Az árfolyam dátuma"), datePanel_);
    choiceGroup_->setObjectName(QStringLiteral("RadioGroup1"));
    issue_ = new QRadioButton(QStringLiteral("Számla kelte"), choiceGroup_);
    supply_ = new QRadioButton(QStringLiteral("Teljesítés kelte"), choiceGroup_);
    other_ = new QRadioButton(QStringLiteral("Egyéb"), choiceGroup_);
    issue_->setObjectName(QStringLiteral("RadioSzlakelt"));
    supply_->setObjectName(QStringLiteral("RadioSzlatelj"));
    other_->setObjectName(QStringLiteral("RadioEgyeb"));
    auto* choices = new QVBoxLayout(choiceGroup_);
    choices->addWidget(issue_);
    choices->addWidget(supply_);
    choices->addWidget(other_);
    date_ = new TdateEdit(datePanel_);
    date_->setObjectName(QStringLiteral("dateEdit1"));
    auto* dateRow = new QHBoxLayout(datePanel_);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->addWidget(choiceGroup_);
    dateRow->addWidget(date_, 0, Qt::AlignBottom);
    // Only the button being switched on reacts. Each change of choice therefore runs setChoice
    // once, not a second time for the button being switched off.
    for (QRadioButton* b : {issue_, supply_, other_})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) setChoice(choice());
        });

    // Units of the currency = forints.
    amountPanel_ = new QWidget(this);
    amountPanel_->setObjectName(QStringLiteral("PanelOsszeg"));
    dateLabel_ = new QLabel(amountPanel_);
    dateLabel_->setObjectName(QStringLiteral("LabelDatum"));
    windowtreatment::setTextsFromCode(dateLabel_);
    units_ = new TAmountEdit(amountPanel_);
    units_->setObjectName(QStringLiteral("EditDarab"));
    units_->setDecimals(0);
    units_->setValue(1);
    forints_ = new TAmountEdit(amountPanel_);
    forints_->setObjectName(QStringLiteral("EditForint"));
    forints_->setDecimals(2);
    forints_->setValue(0);
    for (TAmountEdit* e : {units_, forints_}) {
        e->setAlignment(Qt::AlignRight);
        e->setMinimumWidth(110);
    }
    auto* currencyLabel = new QLabel(currency_, amountPanel_);
    currencyLabel->setObjectName(QStringLiteral("LabelPenznem"));
    windowtreatment::setTextsFromCode(currencyLabel);
    auto* equals = new QLabel(QStringLiteral("="), amountPanel_);
    equals->setObjectName(QStringLiteral("LabelEgyenlo"));
    auto* huf = new QLabel(QStringLiteral("HUF"), amountPanel_);
    huf->setObjectName(QStringLiteral("LabelHUF"));
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(units_);
    amountRow->addWidget(currencyLabel);
    amountRow->addWidget(equals);
    amountRow->addWidget(forints_);
    amountRow->addWidget(huf);
    auto* amountLayout = new QVBoxLayout(amountPanel_);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->addWidget(dateLabel_);
    amountLayout->addLayout(amountRow);

    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    propose_ = button(QStringLiteral("Á&rfolyam megadása"), "BtnArfolyam");
    noRate_ = button(QStringLiteral("&Nincs árfolyam"), "BtnNincs");
    back_ = button(QStringLiteral("&Vissza"), "BtnVissza");
    ok_ = button(QStringLiteral("&Rendben"), "BitBtnOK");
    connect(propose_, &QPushButton::clicked, this, &TFormArfolyam::propose);
    connect(noRate_, &QPushButton::clicked, this, &QDialog::reject);
    connect(back_, &QPushButton::clicked, this, &TFormArfolyam::back);
    connect(ok_, &QPushButton::clicked, this, &TFormArfolyam::confirm);
    setOkButton(ok_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(propose_);
    buttons->addWidget(back_);
    buttons->addStretch();
    buttons->addWidget(noRate_);
    buttons->addWidget(ok_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(datePanel_);
    layout->addWidget(amountPanel_);
    layout->addLayout(buttons);

    // The rate date of the header selects the choice; without one the issue date is taken.
    const QDate rateDate = QDate::fromString(fieldText(header_, "ARFDATUM").trimmed(), kRateDateFormat);
    // An ARFDATUM that does not parse in kRateDateFormat, empty text included, counts as no date.
    // The issue date is compared first, so when the issue and supply dates are equal the issue
    // choice wins.
    if (rateDate.isValid()) {
        date_->setValue(rateDate);
        if (rateDate == issueDate_) issue_->setChecked(true);
        else if (rateDate == supplyDate_) supply_->setChecked(true);
        else other_->setChecked(true);
    } else {
        issue_->setChecked(true);
    }
    // Sets the date field's value and enabled state explicitly, whatever the toggled signal above
    // may already have done. For "Egyéb" the date loaded from the header stays in the field.
    setChoice(choice());
    // The dialog always opens on the date page.
    showPage(false);
}

TFormArfolyam::Choice TFormArfolyam::choice() const {
    if (supply_->isChecked()) return Choice::SupplyDate;
    if (other_->isChecked()) return Choice::Other;
    // Falls back to the issue date, which also covers the case where no button is checked yet.
    return Choice::IssueDate;
}

void TFormArfolyam::setChoice(Choice c) {
    QRadioButton* b = c == Choice::SupplyDate ? supply_ : c == Choice::Other ? other_ : issue_;
    // setChecked emits toggled, whose handler calls setChoice again with the same choice. That
    // second pass finds the button already checked, so the recursion stops after one level.
    if (!b->isChecked()) b->setChecked(true); // comes back here through toggled
    // For Other the date field keeps whatever value it holds, so a rate date taken from the
    // header, or one the user typed, stays.
    if (c == Choice::IssueDate) date_->setValue(issueDate_);
    else if (c == Choice::SupplyDate) date_->setValue(supplyDate_);
    date_->setEnabled(c == Choice::Other);
}

// Uses isHidden rather than isVisible, so the answer is right even before the dialog itself is
// shown.
bool TFormArfolyam::amountShown() const { return !amountPanel_->isHidden(); }

void TFormArfolyam::showPage(bool amount) {
    datePanel_->setVisible(!amount);
    propose_->setVisible(!amount);
    amountPanel_->setVisible(amount);
    back_->setVisible(amount);
    ok_->setVisible(amount);
}

double TFormArfolyam::headerRate() const {
    Field* f = header_.findField(QStringLiteral("ARFOLYAM"));
    return f ? f->asFloat() : 0;
}

void TFormArfolyam::propose() {
    // When the date field's text cannot be committed, nothing is proposed and the date page stays.
    if (!date_->commitText()) return;
    const QString day = date_->value().toString(kRateDateFormat);
    double rate = 0;
    // A storno invoice (STORNOKOD "1") keeps the rate already in its header instead of asking for
    // a proposal. The label then shows "STORNOZÓ számla" where it would otherwise show the date.
    if (fieldText(header_, "STORNOKOD").trimmed() == QLatin1String("1")) {
        rate = headerRate();
        dateLabel_->setText(QStringLiteral("STORNOZÓ számla"));
    } else {
        try {
            // The proposal is asked with the chosen day, the currency and the invoice's own
            // number. A database error shows its message and leaves the dialog on the date page
            // with nothing changed.
            rate = exchangerate::proposal(db_, day, currency_, header_.fieldByName(QStringLiteral("SZLASZAM"))->asInteger());
        } catch (const EDatabaseError& e) {
            prompt::error(QStringLiteral("HIBA!"), e.message());
            return;
        }
        dateLabel_->setText(day);
    }
    // Without a rate the unit count stays as typed (display() gives 0 units then).
    const exchangerate::Display d = exchangerate::display(rate, 0);
    if (d.units > 0) units_->setValue(double(d.units));
    // Forints are set even when they are zero, so a missing rate shows as 0 HUF on the amount
    // page. Whether that is acceptable is left to confirm's check.
    forints_->setValue(d.forints);
    showPage(true);
    units_->setFocus();
    units_->selectAll();
}

void TFormArfolyam::back() {
    // Focus goes to the date field only when it is enabled (choice "Egyéb"); otherwise it goes to
    // the proposal button.
    showPage(false);
    (date_->isEnabled() ? static_cast<QWidget*>(date_) : propose_)->setFocus();
}

void TFormArfolyam::confirm() {
    // On the date page the OK button is hidden, but F9 still reaches confirm, which then runs the
    // proposal. Two presses of F9 thus lead from the date to a stored rate.
    if (!amountShown()) {
        propose();
        return;
    }
    const double units = units_->value();
    const double forints = forints_->value();
    // An empty text from check means the pair is accepted. Any other text is shown as the refusal,
    // focus returns to the units, and nothing is written.
    const QString refusal = exchangerate::check(units, forints);
    if (!refusal.isEmpty()) {
        prompt::error(QStringLiteral("HIBÁS KITÖLTÉS!"), refusal);
        units_->setFocus();
        return;
    }
    try {
        // The unit count is passed as a whole number (the units edit shows no decimals), and
        // storedRate turns the pair into the single value stored in ARFOLYAM. The row is only
        // changed here, never posted.
        header_.fieldByName(QStringLiteral("ARFOLYAM"))->setAsFloat(exchangerate::storedRate(forints, qint64(units)));
        header_.fieldByName(QStringLiteral("ARFDATUM"))->setAsString(date_->value().toString(kRateDateFormat));
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    // stored_ must be set before accept(): done() reads it to tell a confirmed close from every
    // other way out.
    stored_ = true;
    accept();
}

void TFormArfolyam::clearRate() {
    header_.fieldByName(QStringLiteral("ARFOLYAM"))->setAsFloat(0);
    header_.fieldByName(QStringLiteral("ARFDATUM"))->setAsString(QString());
}

void TFormArfolyam::done(int result) {
    // Only an accept that follows a successful confirm passes straight through. An accept without
    // stored_ is treated like a cancel.
    if (result == QDialog::Accepted && stored_) {
        BaseDialog::done(result);
        return;
    }
    // Closing without "&Rendben": a rate shown or stored is lost only when the user says so.
    if (forints_->value() != 0 || headerRate() != 0) {
        // Answering no keeps the dialog open with the rate still shown and the header untouched.
        if (!prompt::question(QStringLiteral("FIGYELEM!"), QStringLiteral("Biztosan törli az árfolyamot?"), false))
            return;
    }
    try {
        // A database error while clearing the fields keeps the dialog open, so the rate is neither
        // stored nor silently left half cleared.
        clearRate();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    // The dialog ends as Rejected whatever result was asked for, because the rate has been
    // cleared.
    BaseDialog::done(QDialog::Rejected);
}

namespace invoicescreens {

void exchangeRateStep(QWidget* parent, TUniSQLDatabase& db, const QString& title, Dataset& header,
                      const QString& currency, const QDate& supplyDate, const QDate& issueDate) {
    // Without an application context, FTAFAKELL comes from a default-constructed Tini.
    const QString ftafakell = appContext() ? appContext()->ini.FTAFAKELL : Tini().FTAFAKELL;
    // decide picks the step from the issue date, the currency, the STORNOKOD text and FTAFAKELL.
    // Clear empties the rate without showing a dialog, Keep leaves the row untouched, and Ask
    // opens the dialog.
    switch (exchangerate::decide(issueDate, currency, fieldText(header, "STORNOKOD"), ftafakell)) {
    case exchangerate::Step::Clear:
        header.fieldByName(QStringLiteral("ARFOLYAM"))->setAsFloat(0);
        header.fieldByName(QStringLiteral("ARFDATUM"))->setAsString(QString());
        return;
    case exchangerate::Step::Keep: return;
    case exchangerate::Step::Ask: break;
    }
    TFormArfolyam dialog(db, title, header, currency, supplyDate, issueDate, parent);
    // The result of exec is not used, because the dialog itself has either written the rate into
    // the row or cleared it.
    dialog.exec();
}

} // namespace invoicescreens
