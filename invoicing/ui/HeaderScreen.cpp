/*
 * Runs the invoice header dialog on the current row of the header table. load copies the row into
 * the editors and opens the invoice's deduction row in the second table. confirm then checks the
 * input, writes the editors back into the row and posts the deduction. It runs the exchange-rate
 * step and, for drafts and new invoices, the line editor, and finally totals the invoice and calls
 * the caller's save hook. The loading_ flag tells the handlers that a change comes from the row
 * rather than from the user. reject guards leaving without OK and removes rows stored under a
 * temporary number.
 */
#include "HeaderScreen.h"

#include "AppContext.h"
#include "Clock.h"
#include "CodeTables.h"
#include "Currencies.h"
#include "DatabaseError.h"
#include "IniFile.h"
#include "InvoiceEntry.h"
#include "InvoiceUi.h"
#include "Prompt.h"
#include "Settlements.h"
#include "TAmountEdit.h"
#include "TFormDB.h"
#include "TFormPartBr.h"
#include "TFormSzlafej.h"
#include "TFormSzlafejSp.h"
#include "TKiegyGrid.h"
#include "TNetTbl.h"
#include "TUniSQLQuery.h"
#include "TUniSQLTable.h"
#include "TdateEdit.h"
#include "Totals.h"
#include "WindowTreatment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace invoiceui;

namespace {

const QString kCheckCaption = QStringLiteral("Hibás kitöltés");
// Index in the payment-method list that counts as cash. It pins the due date to the issue date and
// triggers the cash-date rule in closingChecks.
constexpr int kCashMethod = 1;
// Index in the category list that may carry no deduction (see categoryChanged).
constexpr int kAdvanceCategory = 1;

const Tini& settings() {
    // Without an application context a default Tini is used. It is kept in a function-local static
    // so that the returned reference stays valid.
    static const Tini defaults;
    return appContext() ? appContext()->ini : defaults;
}

QString programFolderOf() { return appContext() ? appContext()->programFolder : QString(); }

} // namespace

HeaderScreen::HeaderScreen(TUniSQLDatabase& db, TUniSQLTable& header, TUniSQLTable& deductions,
                           const invoicescreens::HeaderOptions& options, bool extended, QWidget* parent)
    : BaseDialog(parent), db_(db), header_(header), deductions_(deductions), options_(options), extended_(extended) {
    build();
}

HeaderScreen::~HeaderScreen() = default;

QString HeaderScreen::title(bool inserting, bool changing, bool extended) {
    if (inserting) return QStringLiteral("Számla/Tervezet felvitele");
    if (changing) return extended ? QStringLiteral("Számla/Tervezet módositása") : QStringLiteral("Számla tervezet módositása");
    return QStringLiteral("Számla/Tervezet lekérdezése");
}

// Every editor is collected in editors_, which load disables as a whole in view mode, for a
// finalised invoice, or for a row that is not being edited.
QLineEdit* HeaderScreen::makeEdit(const char* name, int maxLength) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    editors_ << e;
    return e;
}

QLabel* HeaderScreen::caption(const QString& text, QWidget* field) {
    auto* l = new QLabel(text, this);
    l->setObjectName(field->objectName() + QStringLiteral("Label"));
    l->setBuddy(field);
    return l;
}

// Lays out the partner block from row r and returns the next free row. The storno caption shares
// the partner code's row, spanning the two right-hand columns.
int HeaderScreen::addPartnerRows(QGridLayout* g, int r, const Captions& c) {
    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(2);
    codeRow->addWidget(pkod_);
    codeRow->addWidget(partnerButton_);
    codeRow->addStretch();
    g->addWidget(caption(c.partnerCode, pkod_), r, 0);
    g->addLayout(codeRow, r, 1);
    g->addWidget(stornoCaption_, r++, 2, 1, 2);
    g->addWidget(caption(c.name1, pnev1_), r, 0);
    g->addWidget(pnev1_, r++, 1, 1, 3);
    g->addWidget(caption(c.name2, pnev2_), r, 0);
    g->addWidget(pnev2_, r++, 1, 1, 3);
    g->addWidget(caption(c.postalCode, irsz_), r, 0);
    g->addWidget(irsz_, r, 1);
    g->addWidget(caption(c.town, varos_), r, 2);
    g->addWidget(varos_, r++, 3);
    g->addWidget(caption(c.address, cim_), r, 0);
    g->addWidget(cim_, r++, 1, 1, 3);
    g->addWidget(caption(c.taxNumber, adosz_), r, 0);
    g->addWidget(adosz_, r, 1);
    g->addWidget(caption(c.euTaxNumber, euadosz_), r, 2);
    g->addWidget(euadosz_, r++, 3);
    g->addWidget(caption(c.bank, bank_), r, 0);
    g->addWidget(bank_, r++, 1, 1, 3);
    g->addWidget(caption(c.method, fizmod_), r, 0);
    g->addWidget(fizmod_, r, 1);
    g->addWidget(caption(c.category, szkat_), r, 2);
    g->addWidget(szkat_, r++, 3);
    return r;
}

void HeaderScreen::addDateRow(QGridLayout* g, int r, const Captions& c) {
    auto* dates = new QHBoxLayout;
    dates->addWidget(caption(c.issueDate, kelt_));
    dates->addWidget(kelt_);
    dates->addSpacing(12);
    dates->addWidget(caption(c.supplyDate, telj_));
    dates->addWidget(telj_);
    dates->addSpacing(12);
    dates->addWidget(caption(c.dueDate, hati_));
    dates->addWidget(hati_);
    dates->addStretch();
    g->addLayout(dates, r, 0, 1, 4);
}

void HeaderScreen::setScreenLayout(QGridLayout* g) {
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addWidget(deductionPanel_);
    layout->addWidget(totalsPanel_);
    // The settlements grid, when present, gets stretch factor 1 so that it takes the spare height.
    if (settlements_) layout->addWidget(settlements_, 1);
    layout->addStretch();
    layout->addWidget(buttonPanel_);
}

void HeaderScreen::build() {
    pkod_ = makeEdit("EditPKOD", 8);
    // The filter watches focus entering and leaving the partner code. Leaving with a new code
    // copies that partner into the editors.
    pkod_->installEventFilter(this);
    partnerButton_ = new QPushButton(QStringLiteral("..."), this);
    partnerButton_->setObjectName(QStringLiteral("BtnPartner"));
    partnerButton_->setFocusPolicy(Qt::NoFocus);
    partnerButton_->setAutoDefault(false);
    partnerButton_->setFixedWidth(28);
    connect(partnerButton_, &QPushButton::clicked, this, &HeaderScreen::choosePartner);
    editors_ << partnerButton_;
    pnev1_ = makeEdit("EditPNEV1", 40);
    pnev2_ = makeEdit("EditPNEV2", 40);
    irsz_ = makeEdit("EditIRSZ", 10);
    varos_ = makeEdit("EditVAROS", 30);
    cim_ = makeEdit("EditCIM", 40);
    adosz_ = makeEdit("EditADOSZ", 16);
    euadosz_ = makeEdit("EditEUADOSZ", 30);
    bank_ = makeEdit("EditBANK", 40);
    for (QLineEdit* e : {pnev1_, pnev2_, cim_, bank_}) e->setMinimumWidth(300);

    auto combo = [this](const char* name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        // With NoInsert, typed text is used as the currency but is never added to the list.
        if (editable) c->setInsertPolicy(QComboBox::NoInsert);
        editors_ << c;
        windowtreatment::setTextsFromCode(c);
        return c;
    };
    fizmod_ = combo("CBFIZMOD", false);
    szkat_ = combo("CBSZKAT", false);
    state_ = combo("CBSZLAJEL", false);
    currency_ = combo("CBPENZNEM", true);
    currency_->lineEdit()->setMaxLength(3);
    // methodChanged ignores changes while loading_ is set, so positioning the box from the row
    // does not overwrite the stored due date.
    connect(fizmod_, &QComboBox::currentIndexChanged, this, &HeaderScreen::methodChanged);
    connect(szkat_, &QComboBox::currentIndexChanged, this, &HeaderScreen::categoryChanged);

    auto date = [this](const char* name) {
        auto* d = new TdateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setFixedWidth(120);
        editors_ << d;
        return d;
    };
    kelt_ = date("DateSZLAKELT");
    telj_ = date("DateSZLATELJ");
    hati_ = date("DateSZLAHATI");

    credit_ = new QCheckBox(extended_ ? QStringLiteral("Jóváírás/Credit note") : QStringLiteral("STORNOZÓ"), this);
    credit_->setObjectName(QStringLiteral("CheckBoxJOVAIRAS"));
    editors_ << credit_;
    if (extended_) {
        storno_ = new QCheckBox(QStringLiteral("Storno"), this);
        storno_->setObjectName(QStringLiteral("CheckBoxSTORNO"));
        storno_->setEnabled(false);
    } else {
        // The warning appears only when the user ticks the box, not when load sets it from the
        // row.
        connect(credit_, &QCheckBox::clicked, this, [this](bool checked) {
            if (!checked || loading_) return;
            prompt::message(
                QStringLiteral("FIGYLEM!"),
                QStringLiteral("A \"STORNOZÓ\" jelzés manuális beállítására csak akkor van szükség ha a sztornírozni kívánt "
                               "számla nem az aktuálisan használt adatbázisban (évben) van tárolva.\r\n\r\nEgyéb esetben "
                               "sztornózó számla kiállításához innen a \"Mégsem\" gombbal vissza kell lépni a "
                               "számlaböngésző képernyőre és ott a sztornírozni kívánt számlára állva kell a \"Stornó\" "
                               "gombot használni."),
                prompt::Icon::Warning);
        });
    }
    stornoCaption_ = new QLabel(this);
    stornoCaption_->setObjectName(QStringLiteral("LabelStorno"));
    stornoCaption_->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
    windowtreatment::setTextsFromCode(stornoCaption_);

    // The deduction: "Levonás:" with its text and amount.
    deductionPanel_ = new QWidget(this);
    deductionPanel_->setObjectName(QStringLiteral("PanelLevonas"));
    deduction_ = new QCheckBox(QStringLiteral("Levonás:"), deductionPanel_);
    deduction_->setObjectName(QStringLiteral("CheckBoxLevonas"));
    deductionText_ = new QLineEdit(deductionPanel_);
    deductionText_->setObjectName(QStringLiteral("EditLevSZOVEG"));
    deductionText_->setMaxLength(100);
    deductionText_->setMinimumWidth(260);
    deductionAmount_ = new TAmountEdit(deductionPanel_);
    deductionAmount_->setObjectName(QStringLiteral("EditLevOSSZEG"));
    deductionAmount_->setFixedWidth(120);
    editors_ << deduction_ << deductionText_ << deductionAmount_;
    auto* dl = new QHBoxLayout(deductionPanel_);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(deduction_);
    dl->addWidget(deductionText_, 1);
    dl->addWidget(deductionAmount_);
    // Unticking clears the text and amount, except during load. Both editors are enabled only
    // while the box is itself enabled and ticked.
    connect(deduction_, &QCheckBox::toggled, this, [this](bool on) {
        deductionText_->setEnabled(on && deduction_->isEnabled());
        deductionAmount_->setEnabled(on && deduction_->isEnabled());
        if (!on && !loading_) {
            deductionText_->clear();
            deductionAmount_->setValue(0);
        }
    });

    // The totals; a click on the panel, its labels or values totals the invoice.
    auto* totals = new QFrame(this);
    totals->setObjectName(QStringLiteral("PanelOsszeg"));
    totals->setFrameShape(QFrame::StyledPanel);
    totals->setCursor(Qt::PointingHandCursor);
    auto* tl = new QHBoxLayout(totals);
    auto* netLabel = new QLabel(QStringLiteral("Nettó:"), totals);
    netLabel->setObjectName(QStringLiteral("LabelNetto"));
    netValue_ = new QLabel(totals);
    netValue_->setObjectName(QStringLiteral("LabelNettoErtek"));
    auto* grossLabel = new QLabel(QStringLiteral("Bruttó:"), totals);
    grossLabel->setObjectName(QStringLiteral("LabelBrutto"));
    grossValue_ = new QLabel(totals);
    grossValue_->setObjectName(QStringLiteral("LabelBruttoErtek"));
    for (QLabel* l : {netValue_, grossValue_}) {
        l->setMinimumWidth(110);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        windowtreatment::setTextsFromCode(l);
    }
    // Each of these five widgets passes its mouse presses through eventFilter, which totals the
    // invoice.
    for (QWidget* w : {static_cast<QWidget*>(totals), static_cast<QWidget*>(netLabel), static_cast<QWidget*>(netValue_),
                       static_cast<QWidget*>(grossLabel), static_cast<QWidget*>(grossValue_)})
        w->installEventFilter(this);
    tl->addWidget(netLabel);
    tl->addWidget(netValue_);
    tl->addSpacing(16);
    tl->addWidget(grossLabel);
    tl->addWidget(grossValue_);
    totalsPanel_ = totals;

    // The OK / cancel row, or in view mode the bar with "&Tételsorok" and "&Kilépés".
    buttonPanel_ = new QWidget(this);
    auto* bl = new QHBoxLayout(buttonPanel_);
    bl->setContentsMargins(0, 0, 0, 0);
    if (options_.view) {
        linesButton_ = new QPushButton(QStringLiteral("&Tételsorok"), buttonPanel_);
        linesButton_->setObjectName(QStringLiteral("BtnTetelsorok"));
        exitButton_ = new QPushButton(QStringLiteral("&Kilépés"), buttonPanel_);
        exitButton_->setObjectName(QStringLiteral("BtnKilepes"));
        connect(linesButton_, &QPushButton::clicked, this, &HeaderScreen::viewLines);
        connect(exitButton_, &QPushButton::clicked, this, &QDialog::reject);
        bl->addStretch();
        bl->addWidget(linesButton_);
        bl->addWidget(exitButton_);
    } else {
        bl->addLayout(confirmRow(ok_, cancel_, [this] { confirm(); }));
        // With enter style 1 the caption also shows the F9 key.
        ok_->setText(BaseDialog::enterStyle() == 1 ? QStringLiteral(" F9 &Rendben") : QStringLiteral(" &Rendben"));
        // Where leaving without OK is refused, the button does not offer it.
        cancel_->setEnabled(!options_.cancelDisabled);
    }

    // The grid exists only where the program folder enables settlements, and every later use
    // checks settlements_ for null.
    if (settlements::enabled(programFolderOf())) {
        settlements_ = new TKiegyGrid(db_, this);
        settlements_->setObjectName(QStringLiteral("KiegyGrid"));
    }
    setHelpTopic(QStringLiteral("szamlafej"));
}

QString HeaderScreen::field(const char* name) const { return text(header_, name); }

void HeaderScreen::setField(const char* name, const QString& value) { setText(header_, name, value); }

bool HeaderScreen::editingRow() const {
    return header_.state() == DatasetState::Insert || header_.state() == DatasetState::Edit;
}

int HeaderScreen::number() const { return integer(header_, "SZLASZAM"); }

// ---- Opening ----------------------------------------------------------------------------------

void HeaderScreen::load() {
    // loading_ stays set until the end of load. Checkbox toggles and method changes made while
    // filling the editors are therefore treated as coming from the row.
    loading_ = true;
    try {
        fizmod_->addItems(codetables::names(db_, methodTable()));
        szkat_->addItems(codetables::names(db_, categoryTable()));
    } catch (const EDatabaseError& e) {
        // A code table that cannot be read leaves its list empty, but the screen still opens.
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    bool exists = false;
    QStringList currencies = currencies::read(programFolderOf(), &exists);
    // Without a currency file the simple screen writes a default list to the program folder. The
    // extended screen goes on with whatever read returned.
    if (!exists && !extended_) {
        currencies = {QStringLiteral("HUF"), QStringLiteral("EUR"), QStringLiteral("DEM"), QStringLiteral("USD")};
        QString error;
        if (!currencies::write(programFolderOf(), currencies, &error)) prompt::error(QStringLiteral("HIBA!"), error);
    }
    for (const QString& c : currencies)
        if (!c.trimmed().isEmpty()) currency_->addItem(c.trimmed());
    state_->addItems(extended_ ? QStringList{QStringLiteral("Tervezet/Opened"), QStringLiteral("Számla/Closed")}
                               : QStringList{QStringLiteral("Tervezet"), QStringLiteral("Számla")});

    pkod_->setText(field("PKOD"));
    pnev1_->setText(field("PNEV1"));
    pnev2_->setText(field("PNEV2"));
    irsz_->setText(field("IRSZ"));
    varos_->setText(field("VAROS"));
    cim_->setText(field("CIM"));
    adosz_->setText(field("ADOSZ"));
    euadosz_->setText(field("EUADOSZ"));
    bank_->setText(field("BANK"));
    codeOnEnter_ = pkod_->text();
    // A value outside the list clears the selection instead of failing. For example, 5 in a
    // three-item list, or the -1 default when the column has no value, both leave the box with
    // nothing selected.
    auto position = [](QComboBox* box, int value) { box->setCurrentIndex(value >= 0 && value < box->count() ? value : -1); };
    position(fizmod_, integer(header_, "FIZMOD", -1));
    position(szkat_, integer(header_, "SZKAT", -1));
    const int state = integer(header_, "SZLAJEL");
    position(state_, state);
    const QString currency = field("PENZNEM").trimmed();
    const int ci = currency_->findText(currency);
    currency_->setCurrentIndex(ci);
    // A currency that is not in the list is kept as edit text, so OK writes it back unchanged.
    if (ci < 0) currency_->setEditText(currency);
    kelt_->setValue(header_.findField(QStringLiteral("SZLAKELT")) ? header_.fieldByName(QStringLiteral("SZLAKELT"))->asDate() : QDate());
    telj_->setValue(header_.findField(QStringLiteral("SZLATELJ")) ? header_.fieldByName(QStringLiteral("SZLATELJ"))->asDate() : QDate());
    hati_->setValue(header_.findField(QStringLiteral("SZLAHATI")) ? header_.fieldByName(QStringLiteral("SZLAHATI"))->asDate() : QDate());
    credit_->setChecked(field("JOVAIRAS") == QLatin1String("T"));
    if (storno_) storno_->setChecked(field("STORNO") == QLatin1String("T"));
    netValue_->setText(formatAmount(invoiceui::number(header_, "SZNETTO")));
    grossValue_->setText(formatAmount(invoiceui::number(header_, "SZBRUTTO")));
    loadTexts();

    const bool inserting = header_.state() == DatasetState::Insert;
    const bool changing = header_.state() == DatasetState::Edit;
    setWindowTitle(title(inserting, changing, extended_));
    windowtreatment::setTextsFromCode(this);

    // The state list: on the extended screen a draft may be saved already finalised.
    state_->setVisible(extended_);
    // Only a draft (SZLAJEL 0) may have its state changed, and only on the extended screen.
    state_->setEnabled(extended_ && state == 0);

    const QString stornoCode = field("STORNOKOD").trimmed();
    const QString link = field("KAPCSBIZ");
    QString caption;
    // With STORNOKOD 1 the caption comes from the STORNOZO_STR setting, with [SZLASZAM] replaced
    // case-insensitively by KAPCSBIZ. With 2 the caption names KAPCSBIZ in fixed text. Otherwise
    // only a credit-note flag gives a caption, and an empty caption hides the label.
    if (stornoCode == QLatin1String("1")) {
        caption = settings().STORNOZO_STR;
        caption.replace(QStringLiteral("[SZLASZAM]"), link, Qt::CaseInsensitive);
    } else if (stornoCode == QLatin1String("2")) {
        caption = QStringLiteral("Ezt a számlát a(z) ") + link + QStringLiteral(" számú számla stornózza.");
    } else if (field("JOVAIRAS") == QLatin1String("T")) {
        caption = QStringLiteral("STORNÓ SZÁMLA");
    }
    stornoCaption_->setText(caption);
    stornoCaption_->setVisible(!caption.isEmpty());

    if (!extended_) {
        // Read at every opening: the switch may be changed while the program runs.
        const QString folder = appContext() ? appContext()->companyFolder : QString();
        // Read from BLV.INI in the company folder, defaulting to N. closingChecks uses it for the
        // cash-date rule.
        kponlynow_ = IniFile(folder + QStringLiteral("/BLV.INI")).readString(QStringLiteral("INI"), QStringLiteral("KPONLYNOW"), QStringLiteral("N"));
    }

    openDeduction();
    if (settlements_) settlements_->setInvoice(number());

    // View mode, a finalised invoice (SZLAJEL 1) or a row that is not in Insert or Edit disables
    // every editor and the state list.
    if (options_.view || state == 1 || !editingRow()) {
        for (QWidget* w : editors_) w->setEnabled(false);
        state_->setEnabled(false);
    }
    // Called explicitly so that the deduction editors follow the category and the row state, even
    // when setting the index did not emit the signal.
    categoryChanged(szkat_->currentIndex());
    loading_ = false;
}

// Reopens the deduction table on this invoice's SORSZAM 0 row. Outside view mode it leaves that
// row in Insert, as a new row carrying the invoice number, or in Edit, so that postDeduction can
// write it.
void HeaderScreen::openDeduction() {
    deduction_->setChecked(false);
    deductionText_->setEnabled(false);
    deductionAmount_->setEnabled(false);
    try {
        if (deductions_.active()) {
            // A change still pending from an earlier opening is cancelled before the table is
            // closed.
            if (deductions_.state() != DatasetState::Browse) deductions_.cancel();
            deductions_.close();
        }
        deductions_.Filter = QStringLiteral("SZLASZAM = ") + QString::number(number()) + QStringLiteral(" and SORSZAM = 0");
        deductions_.Filtered = true;
        deductions_.IndexFields = QStringLiteral("SZLASZAM, SORSZAM");
        deductions_.open();
        if (options_.view) {
            // Only shown.
        } else if (deductions_.isEmpty()) {
            deductions_.append();
            setInteger(deductions_, "SZLASZAM", number());
            setInteger(deductions_, "SORSZAM", 0);
        } else {
            deductions_.edit();
        }
        // In view mode with no row the editors stay empty. Otherwise the box is ticked exactly
        // when the stored amount is not zero.
        if (!deductions_.isEmpty() || deductions_.state() == DatasetState::Insert) {
            deductionText_->setText(text(deductions_, "SZOVEG"));
            const double amount = invoiceui::number(deductions_, "OSSZEG");
            deductionAmount_->setValue(amount);
            deduction_->setChecked(amount != 0);
        }
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
}

void HeaderScreen::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // Focus is placed only on the first show: on the lines button in view mode, otherwise on the
    // partner code when it is enabled.
    if (shown_) return;
    shown_ = true;
    if (options_.view) {
        if (linesButton_) linesButton_->setFocus();
    } else if (pkod_->isEnabled()) {
        pkod_->setFocus();
    }
}

// ---- Partner and dates ------------------------------------------------------------------------

void HeaderScreen::choosePartner() {
    // Does nothing while the code is disabled or when there is no database for the browser.
    if (!pkod_->isEnabled() || !appContext() || !appContext()->formDB) return;
    TFormPartBr browser(*appContext()->formDB, this);
    browser.setChooseMode(true);
    browser.setStartOnLastRow(isYes(settings().PARTBRLAST));
    if (browser.exec() != QDialog::Accepted || browser.chosenCode().isEmpty()) return;
    copyPartner(browser.chosenCode());
    pkod_->setFocus();
}

void HeaderScreen::partnerCodeLeft() {
    // Copies only when the code differs from the one present when focus entered and is not blank.
    // Leaving an unchanged code therefore keeps a hand-edited name and address.
    if (pkod_->text() != codeOnEnter_ && !pkod_->text().trimmed().isEmpty()) copyPartner(pkod_->text().trimmed());
}

void HeaderScreen::copyPartner(const QString& code) {
    TUniSQLQuery q;
    q.setDatabase(&db_);
    q.setSQL(QStringLiteral("select * from ") + partnerTable() + QStringLiteral(" where PKOD = ':PPKOD'"));
    q.SetParam(QStringLiteral("PPKOD"), code);
    try {
        q.open();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    // An unknown code copies nothing and leaves the typed code as it is.
    if (q.isEmpty()) return;
    pkod_->setText(text(q, "PKOD"));
    pnev1_->setText(text(q, "PNEV1"));
    pnev2_->setText(text(q, "PNEV2"));
    varos_->setText(text(q, "VAROS"));
    cim_->setText(text(q, "CIM"));
    irsz_->setText(text(q, "IRSZ"));
    bank_->setText(text(q, "BANK"));
    adosz_->setText(text(q, "ADOSZ"));
    euadosz_->setText(text(q, "EUADOSZ"));
    // Resetting codeOnEnter_ stops the next focus-out from copying the same partner again.
    codeOnEnter_ = pkod_->text();
    setDueDateFromPartner(integer(q, "MFIZHAT"));
}

// Example: with MFIZHAT 30 and a non-cash method, the due date becomes the issue date plus 30
// days.
void HeaderScreen::setDueDateFromPartner(int days) {
    partnerDays_ = days;
    // A cash invoice keeps the due date shown; others are due the agreed days after issue.
    if (fizmod_->currentIndex() == kCashMethod) return;
    // commitText first takes over a date that is still being typed in the issue field.
    kelt_->commitText();
    hati_->setValue(kelt_->value().addDays(days));
}

void HeaderScreen::methodChanged(int index) {
    // Switching to cash makes the due date equal to the issue date. Other methods leave the due
    // date alone.
    if (loading_ || index != kCashMethod) return;
    kelt_->commitText();
    hati_->setValue(kelt_->value());
}

void HeaderScreen::categoryChanged(int index) {
    // An advance invoice has no deduction.
    const bool allowed = index != kAdvanceCategory && editingRow() && !options_.view && integer(header_, "SZLAJEL") == 0;
    if (index == kAdvanceCategory) deduction_->setChecked(false);
    deduction_->setEnabled(allowed);
    deductionText_->setEnabled(allowed && deduction_->isChecked());
    deductionAmount_->setEnabled(allowed && deduction_->isChecked());
}

// ---- Totals and lines -------------------------------------------------------------------------

void HeaderScreen::showTotals() {
    // Without the VAT register there is nothing to total, and the panel keeps its figures.
    if (!appContext() || !appContext()->afak) return;
    try {
        const totals::Result r = totals::totalInvoice(db_, *appContext()->afak, header_);
        netValue_->setText(formatAmount(r.net));
        grossValue_->setText(formatAmount(r.gross));
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
}

// Opens the line editor read-only.
void HeaderScreen::viewLines() { invoicescreens::editLines(this, db_, header_, true, false); }

// ---- Confirmation -----------------------------------------------------------------------------

bool HeaderScreen::confirm() {
    // Only an editable row can be confirmed; otherwise the dialog stays open.
    if (options_.view || !editingRow()) return false;
    // F9 or ENTER in the partner code: its leave step first, so that a new code brings its
    // partner's name, address and tax number, not the previous partner's.
    partnerCodeLeft();
    // A date that is no date keeps the focus in its field.
    for (TdateEdit* d : {kelt_, telj_, hati_})
        if (!d->commitText()) return false;

    const int method = fizmod_->currentIndex();
    const int n = number();
    // The number must fall into the chosen method's range, start inclusive and limit exclusive.
    // With a range of 1000 to 2000, number 1999 passes and 2000 is refused. Temporary negative
    // numbers and a method with no selection skip this check.
    if (n >= 0 && method >= 0 && method < Tini::kMethods) {
        const NumberRange range = settings().numberRanges[std::size_t(method)];
        if (n < range.start || n >= range.limit) {
            prompt::error(QStringLiteral("HIBA!"),
                          QStringLiteral("A megadott fizetési módhoz más szla.szám tartomány tartozik, adjon meg olyan "
                                         "fizetési módot amelyik megfelel a jelenlegi számlaszámnak!"));
            return false;
        }
    }
    const QString currency = currency_->currentText().trimmed();
    if (currency.isEmpty()) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Pénznem nem lehet üres!"));
        return false;
    }
    // Only on inserting: the user confirms the currency of the database's first invoice, and a
    // database error stops the confirmation.
    if (header_.state() == DatasetState::Insert) {
        bool first = false;
        try {
            first = entry().firstInvoice();
        } catch (const EDatabaseError& e) {
            prompt::error(QStringLiteral("HIBA!"), e.message());
            return false;
        }
        if (first && !prompt::question(QStringLiteral("ELSŐ SZÁMLA FELVITEL!"),
                                       QStringLiteral("Az adatbázisba rögzíteni kívánt első számla pénzneme: ") + currency +
                                           QStringLiteral("\r\n\r\n") +
                                           QStringLiteral("Kívánja folytatni a számla rögzítését a megadott pénznemmel?"),
                                       false))
            return false;
    }
    // The deduction and the settlements are posted before the header fields are written. Any
    // failing step returns false and leaves the dialog open.
    if (!postDeduction()) return false;
    // A settlement row the server refuses keeps the screen open with the row as typed.
    if (settlements_ && !settlements_->postPending()) return false;
    if (!closingChecks()) return false;
    // writeRow only sets the row's fields. The row is posted later, if at all, by the caller's
    // save hook.
    if (!writeRow()) return false;

    try {
        // The exchange-rate step gets both the supply date and the issue date.
        invoicescreens::exchangeRateStep(this, db_, QStringLiteral("ÁFA számítás árfolyama"), header_, currency,
                                         telj_->value(), kelt_->value());
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
    const int state = integer(header_, "SZLAJEL");
    if (state == 0 || header_.state() == DatasetState::Insert) {
        // A new invoice saved finalised ("Számla/Closed") gets its lines typed while still a
        // draft: the line screen edits only drafts.
        if (state != 0) setInteger(header_, "SZLAJEL", 0);
        bool changed = false;
        // The changed flag accumulates over repeated OKs, so a later OK without edits still
        // reports earlier changes.
        const bool ok = invoicescreens::editLines(this, db_, header_, false, options_.newInvoice, &changed);
        if (state != 0) setInteger(header_, "SZLAJEL", state);
        linesChanged_ = linesChanged_ || changed;
        // On the extended screen, leaving the line editor without OK does not stop the
        // confirmation.
        if (!ok && !extended_) return false;
    }
    try {
        if (appContext() && appContext()->afak) {
            // The totals are recomputed after the line editor, so they include lines that were
            // just entered.
            const totals::Result r = totals::totalInvoice(db_, *appContext()->afak, header_);
            netValue_->setText(formatAmount(r.net));
            grossValue_->setText(formatAmount(r.gross));
            // Totals the columns cannot hold would only fail in the write, in the server's words.
            const QString tooLarge = entry().totalsRefusal(r.net, r.gross, *appContext()->afak);
            if (!tooLarge.isEmpty()) {
                prompt::error(QStringLiteral("HIBA!"), tooLarge);
                return false;
            }
        }
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
    // The caller's save hook decides last; false keeps the dialog open.
    if (options_.save && !options_.save()) return false;
    accept();
    return true;
}

// Writes the deduction row even when the box is unticked, then with empty text and amount 0. The
// extended screen posts through TNetTbl with the company folder; the simple screen posts the table
// directly.
bool HeaderScreen::postDeduction() {
    if (!deductions_.active()) return true;
    try {
        // If an earlier post left the table in Browse, the row is reopened: appended when it is
        // missing, edited otherwise.
        if (deductions_.state() == DatasetState::Browse) {
            if (deductions_.isEmpty()) deductions_.append();
            else deductions_.edit();
        }
        const bool on = deduction_->isChecked();
        setInteger(deductions_, "SZLASZAM", number());
        setInteger(deductions_, "SORSZAM", 0);
        setText(deductions_, "SZOVEG", on ? deductionText_->text() : QString());
        setNumber(deductions_, "OSSZEG", on ? deductionAmount_->value() : 0);
        if (extended_) {
            TNetTbl net;
            net.setDataSet(&deductions_);
            net.DBPath = appContext() ? appContext()->companyFolder : QString();
            net.Post();
        } else {
            deductions_.post();
        }
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
    return true;
}

bool HeaderScreen::closingChecks() {
    // Collects every failure and shows them one after another, so the user sees all problems
    // rather than only the first.
    QStringList failures;
    if (pnev1_->text().trimmed().isEmpty()) failures << QStringLiteral("Nevet kötelező megadni!");
    const QString minimum = QStringLiteral("1995.01.01");
    // Dates are compared as yyyy.MM.dd strings, whose text order matches date order. An invalid
    // date gives an empty string, which sorts below the minimum and is refused.
    if (kelt_->value().toString(QStringLiteral("yyyy.MM.dd")) < minimum ||
        telj_->value().toString(QStringLiteral("yyyy.MM.dd")) < minimum)
        failures << QStringLiteral("A dátum nem lehet kisebb, mint 1995!");
    if (extended_ && hati_->value() < kelt_->value()) failures << QStringLiteral("Fiz hat.idő kisebb a számla kelténél!");
    const QString stornoCode = field("STORNOKOD").trimmed();
    // The cash-date rule applies only on the simple screen, with KPONLYNOW yes, an empty or 0
    // storno code and the cash method. All three dates must then be today.
    if (!extended_ && isYes(kponlynow_.trimmed().toUpper()) && (stornoCode.isEmpty() || stornoCode == QLatin1String("0")) &&
        fizmod_->currentIndex() == kCashMethod) {
        const QDate today = clock_::today();
        if (kelt_->value() != today || telj_->value() != today || hati_->value() != today)
            failures << QStringLiteral("Készpénzes számla esetén a dátum csak a mai nap lehet!");
    }
    for (const QString& f : failures) prompt::error(kCheckCaption, f);
    return failures.isEmpty();
}

bool HeaderScreen::writeRow() {
    try {
        setField("PKOD", pkod_->text().trimmed());
        setField("PNEV1", pnev1_->text());
        setField("PNEV2", pnev2_->text());
        setField("IRSZ", irsz_->text());
        setField("VAROS", varos_->text());
        setField("CIM", cim_->text());
        setField("ADOSZ", adosz_->text());
        setField("EUADOSZ", euadosz_->text());
        setField("BANK", bank_->text());
        header_.fieldByName(QStringLiteral("SZLAKELT"))->setAsDate(kelt_->value());
        header_.fieldByName(QStringLiteral("SZLATELJ"))->setAsDate(telj_->value());
        header_.fieldByName(QStringLiteral("SZLAHATI"))->setAsDate(hati_->value());
        // finaliseOnOk forces SZLAJEL 1; otherwise the state box's index is stored. A box with no
        // selection stores 0, here and for the method and the category.
        setInteger(header_, "SZLAJEL", options_.finaliseOnOk ? 1 : std::max(0, state_->currentIndex()));
        setInteger(header_, "FIZMOD", std::max(0, fizmod_->currentIndex()));
        setInteger(header_, "SZKAT", std::max(0, szkat_->currentIndex()));
        setField("PENZNEM", currency_->currentText().trimmed());
        setField("JOVAIRAS", credit_->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
        writeTexts();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
    return true;
}

// ---- Leaving ----------------------------------------------------------------------------------

InvoiceEntry HeaderScreen::entry() const {
    // The invoice under a temporary number is the entry of the workstation that number names.
    const int n = number();
    // Example: number -1003 names workstation 3. Any number above -1000, including positive ones,
    // uses this workstation's own number.
    InvoiceEntry e(db_, settings(), n <= -1000 ? -1000 - n : settings().workstationNumber);
    e.open(n);
    return e;
}

void HeaderScreen::removeTemporaryRows() {
    // Lines and the deduction written under the temporary number of an invoice that is not kept
    // would be found by the next invoice entered on this workstation.
    try {
        // leave removes what the entry holds under the temporary number; a failure is shown and
        // leaving goes on.
        entry().leave();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
}

void HeaderScreen::reject() {
    // Where cancelling is disabled, an edited row cannot be left without OK.
    if (!options_.view && editingRow() && options_.cancelDisabled) {
        prompt::message(QStringLiteral("FIGYELEM!"), QStringLiteral("Rögzités nélkül nem lehet kilépni!"), prompt::Icon::Warning);
        return;
    }
    if (deductions_.active() && deductions_.state() != DatasetState::Browse) deductions_.cancel();
    // Only a new invoice still under a negative number counts as abandoned.
    const bool abandoned = !options_.view && header_.state() == DatasetState::Insert && number() < 0;
    if (abandoned) removeTemporaryRows();
    if (settlements_) {
        // A settlement row typed but not yet stored is stored on leaving (a refusal is shown),
        // unless the invoice itself is abandoned.
        if (abandoned) settlements_->closeTable();
        else settlements_->postPending();
    }
    BaseDialog::reject();
}

bool HeaderScreen::handleDialogKey(QKeyEvent* event) {
    // ESC and ENTER while a settlement row is typed belong to that row, not to the header.
    if (settlements_ && settlements_->ownsKey(event)) return false;
    // Down arrow in the partner code opens the partner browser.
    if (event->key() == Qt::Key_Down && focusWidget() == pkod_) {
        choosePartner();
        return true;
    }
    if (options_.view && (event->key() == Qt::Key_F9 || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Nothing to confirm; ENTER presses a focused button.
        if (auto* b = qobject_cast<QPushButton*>(focusWidget())) b->click();
        return true;
    }
    return BaseDialog::handleDialogKey(event);
}

bool HeaderScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pkod_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus moving away with a window switch or a popup is ignored, so opening the partner
        // browser or another window does not count as entering or leaving the code.
        const bool windowChange = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        if (!windowChange) {
            if (event->type() == QEvent::FocusIn) codeOnEnter_ = pkod_->text();
            else partnerCodeLeft();
        }
    } else if (event->type() == QEvent::MouseButtonPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // A press on the panel or on any of its children totals the invoice.
        if (w && (w == totalsPanel_ || totalsPanel_->isAncestorOf(w))) showTotals();
    }
    return BaseDialog::eventFilter(watched, event);
}

// ---- Entry point ------------------------------------------------------------------------------

namespace invoicescreens {

bool editHeader(QWidget* parent, TUniSQLDatabase& db, TUniSQLTable& header, TUniSQLTable& deductions,
                const HeaderOptions& options, bool* linesChanged) {
    std::unique_ptr<HeaderScreen> screen;
    // The SPEDITOR setting decides which of the two header screens is built.
    if (isYes(settings().SPEDITOR)) screen = std::make_unique<TFormSzlafejSp>(db, header, deductions, options, parent);
    else screen = std::make_unique<TFormSzlafej>(db, header, deductions, options, parent);
    const bool ok = screen->exec() == QDialog::Accepted;
    // The lines-changed flag is reported whether or not the dialog was accepted.
    if (linesChanged) *linesChanged = screen->linesChanged();
    return ok;
}

} // namespace invoicescreens
