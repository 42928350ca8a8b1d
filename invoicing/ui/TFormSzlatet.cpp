/*
 * Edits the line items of one invoice: a grid of its rows in the line table, filtered to its
 * SZLASZAM and indexed by SZLASZAM and TETEL, above a row of edit fields and buttons. The mode
 * drives everything. In Browse the fields show the current line and are disabled. Append, Insert
 * and Modify put one table row into append or edit, enable the fields and lock the grid until
 * saveLine posts the row or abandonLine cancels it. An event filter runs the leave steps of the
 * fields (article lookup, tier price, magnitude checks, VAT write). An InvoiceEntry opened on the
 * invoice number supplies the limits and renumbers TETEL around inserts and deletes. record
 * accepts after the totals checks, and back rejects after totalling.
 */
#include "TFormSzlatet.h"

#include "AppContext.h"
#include "Articles.h"
#include "BrowseGrid.h"
#include "DatabaseError.h"
#include "DatasetModel.h"
#include "InvoiceEntry.h"
#include "InvoiceScreens.h"
#include "InvoiceUi.h"
#include "LineRules.h"
#include "Prompt.h"
#include "TAmountEdit.h"
#include "TFormCikkbr.h"
#include "TUniSQLQuery.h"
#include "TUniSQLTable.h"
#include "Totals.h"
#include "WindowTreatment.h"
#include "WorkNumbers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace invoiceui;

namespace {

// Caption of every validation refusal shown while a line is being filled in.
const QString kCheckCaption = QStringLiteral("Hibás kitöltés");
// The grid's first column, labelled "Számla jelleg" in columnLabels.
constexpr int kStateColumn = 0;
/// Article types (CIKK.CIKKJEL positions) whose lines are text only.
bool isTextType(int type) { return type >= 3 && type <= 5; }

/// The lines, with the state column shown as "Számla" or "Tervezet".
class LineGridModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    // Only the display text of column 0 is replaced: a stored "1" shows "Számla", and any other
    // value, empty included, shows "Tervezet"; the edit role still gives the raw value.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.column() == kStateColumn) {
            const QVariant v = DatasetModel::data(index, Qt::EditRole);
            return v.toString() == QLatin1String("1") ? QStringLiteral("Számla") : QStringLiteral("Tervezet");
        }
        return DatasetModel::data(index, role);
    }
    // The grid is read-only; lines change only through the edit fields and table_.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return DatasetModel::flags(index) & ~Qt::ItemIsEditable;
    }
};

// Without an application context a default-constructed Tini is returned, so callers always get a
// reference to read settings from.
const Tini& settings() {
    static const Tini defaults;
    return appContext() ? appContext()->ini : defaults;
}

} // namespace

TFormSzlatet::TFormSzlatet(TUniSQLDatabase& db, Dataset& header, bool viewOnly, QWidget* parent)
    : BaseDialog(parent), db_(db), header_(header), viewOnly_(viewOnly) {
    setObjectName(QStringLiteral("TFormSzlatet"));
    number_ = integer(header_, "SZLASZAM");
    supplyDate_ = totals::supplyDate(header_);
    currency_ = text(header_, "PENZNEM");
    // editable_ needs all three: not view-only, the header row itself in insert or edit, and
    // SZLAJEL 0 on the header.
    const bool headerEdited = header_.state() == DatasetState::Insert || header_.state() == DatasetState::Edit;
    editable_ = !viewOnly_ && headerEdited && integer(header_, "SZLAJEL") == 0;
    table_ = std::make_unique<TUniSQLTable>();
    table_->setDatabase(&db_);
    table_->Tablename = lineTable();
    // Only this invoice's rows are shown; for invoice 42 the filter is "SZLASZAM = 42".
    table_->Filter = QStringLiteral("SZLASZAM = ") + QString::number(number_);
    table_->Filtered = true;
    table_->IndexFields = QStringLiteral("SZLASZAM, TETEL");
    // The invoice under a temporary number is the entry of the workstation that number names.
    entry_ = std::make_unique<InvoiceEntry>(db_, settings(), number_ <= -1000 ? -1000 - number_ : settings().workstationNumber);
    entry_->open(number_);
    build();
    setMode(Mode::Browse);
}

TFormSzlatet::~TFormSzlatet() {
    // Disconnecting first keeps the cancel and close below from firing sync slots on a dialog that
    // is being destroyed.
    disconnect(table_.get(), nullptr, this, nullptr);
    if (table_->active()) {
        if (table_->state() != DatasetState::Browse) table_->cancel();
        table_->close();
    }
}

// Twelve labels, set on the grid model in build.
QStringList TFormSzlatet::columnLabels() {
    return {QStringLiteral("Számla jelleg"), QStringLiteral("Számla szám"), QStringLiteral("Tétel"),
            QStringLiteral("Cikk szám"),     QStringLiteral("Egységár"),    QStringLiteral("Mennyiség"),
            QStringLiteral("Menny.egység"),  QStringLiteral("ÁFA"),         QStringLiteral("Megnevezés"),
            QStringLiteral("VTSZ/SZJ"),      QStringLiteral("Kapcs.biz.szám"), QStringLiteral("Munkaszám")};
}

QString TFormSzlatet::title(Mode mode) {
    switch (mode) {
    case Mode::Browse: return QStringLiteral("      Böngészés  ");
    case Mode::Insert: return QStringLiteral("      Tétel sor beszúrása");
    case Mode::Append: return QStringLiteral("      Tétel sorok hozzáírása");
    case Mode::Modify: return QStringLiteral("      Tétel sor módosítása");
    }
    return {};
}

void TFormSzlatet::build() {
    model_ = new LineGridModel(table_.get(), this);
    model_->setColumnLabels(columnLabels());
    grid_ = makeBrowseGrid(this);
    grid_->setModel(model_);
    grid_->setTabKeyNavigation(false);
    cursor_.attach(*table_, *model_, *grid_);
    // Two-way cursor sync: a grid row change moves the table, and a table scroll or model reset
    // moves the grid; syncGridToTable stops the echo while the cursor is already syncing.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { syncTableToGrid(); });
    connect(table_.get(), &Dataset::scrolled, this, [this] { syncGridToTable(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { syncGridToTable(); });

    auto edit = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        // Every field built here reports focus changes to eventFilter, which runs the enter and
        // leave steps.
        e->installEventFilter(this);
        return e;
    };
    article_ = edit("EditCIKKSZ", 14);
    articleButton_ = new QPushButton(QStringLiteral("..."), this);
    articleButton_->setObjectName(QStringLiteral("BtnCikk"));
    articleButton_->setFocusPolicy(Qt::NoFocus);
    articleButton_->setAutoDefault(false);
    articleButton_->setFixedWidth(28);
    connect(articleButton_, &QPushButton::clicked, this, &TFormSzlatet::chooseArticle);
    quantity_ = new TAmountEdit(this);
    quantity_->setObjectName(QStringLiteral("EditMENNYIS"));
    quantity_->installEventFilter(this);
    price_ = new TAmountEdit(this);
    price_->setObjectName(QStringLiteral("EditEGYSAR"));
    price_->installEventFilter(this);
    unit_ = edit("EditMEEGYS", 10);
    vat_ = new QComboBox(this);
    vat_->setObjectName(QStringLiteral("CBAFA"));
    vat_->setEditable(true);
    vat_->setInsertPolicy(QComboBox::NoInsert);
    vat_->installEventFilter(this);
    name_ = edit("EditMEGN", 50);
    name_->setMinimumWidth(320);
    tariff_ = edit("EditTERMJELZ", 20);
    link_ = edit("EditKAPCSBIZ", 20);
    workNumber_ = new QComboBox(this);
    workNumber_->setObjectName(QStringLiteral("CBMSZ"));
    workNumber_->setEditable(true);
    workNumber_->setInsertPolicy(QComboBox::NoInsert);
    workNumber_->setMinimumWidth(200);
    for (QWidget* w : {static_cast<QWidget*>(vat_), static_cast<QWidget*>(workNumber_)}) windowtreatment::setTextsFromCode(w);
    // The title follows the mode.
    windowtreatment::setTextsFromCode(this);

    auto* fields = new QGridLayout;
    auto label = [this](const QString& caption, QWidget* buddy) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(buddy->objectName() + QStringLiteral("Label"));
        l->setBuddy(buddy);
        return l;
    };
    auto* articleRow = new QHBoxLayout;
    articleRow->setSpacing(2);
    articleRow->addWidget(article_);
    articleRow->addWidget(articleButton_);
    fields->addWidget(label(QStringLiteral("Cikkszám:"), article_), 0, 0);
    fields->addLayout(articleRow, 0, 1);
    fields->addWidget(label(QStringLiteral("Megnevezés:"), name_), 0, 2);
    fields->addWidget(name_, 0, 3, 1, 3);
    fields->addWidget(label(QStringLiteral("Mennyiség:"), quantity_), 1, 0);
    fields->addWidget(quantity_, 1, 1);
    fields->addWidget(label(QStringLiteral("Egységár:"), price_), 1, 2);
    fields->addWidget(price_, 1, 3);
    fields->addWidget(label(QStringLiteral("Menny.egység:"), unit_), 1, 4);
    fields->addWidget(unit_, 1, 5);
    fields->addWidget(label(QStringLiteral("ÁFA:"), vat_), 2, 0);
    fields->addWidget(vat_, 2, 1);
    fields->addWidget(label(QStringLiteral("VTSZ/SZJ:"), tariff_), 2, 2);
    fields->addWidget(tariff_, 2, 3);
    fields->addWidget(label(QStringLiteral("Kapcs.biz.szám:"), link_), 2, 4);
    fields->addWidget(link_, 2, 5);
    fields->addWidget(label(QStringLiteral("Munkaszám:"), workNumber_), 3, 0);
    fields->addWidget(workNumber_, 3, 1, 1, 3);
    // Tab order puts the amounts straight after the article code, ahead of the name placed beside
    // it in the layout.
    setTabOrder(article_, quantity_);
    setTabOrder(quantity_, price_);
    setTabOrder(price_, unit_);
    setTabOrder(unit_, vat_);
    setTabOrder(vat_, name_);
    setTabOrder(name_, tariff_);
    setTabOrder(tariff_, link_);
    setTabOrder(link_, workNumber_);

    auto button = [this](const char* name, const QString& caption, void (TFormSzlatet::*action)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    btnAppend_ = button("BtnHozzair", QStringLiteral("F3 &Hozzáir"), &TFormSzlatet::startAppend);
    btnInsert_ = button("BtnBeszur", QStringLiteral("Ins &Beszúr"), &TFormSzlatet::startInsert);
    btnModify_ = button("BtnModosit", QStringLiteral("F4 M&ódosit"), &TFormSzlatet::startModify);
    btnDelete_ = button("BtnTorol", QStringLiteral("&Del Töröl"), &TFormSzlatet::deleteLine);
    btnOk_ = new QPushButton(QStringLiteral("&Rendben"), this);
    btnOk_->setObjectName(QStringLiteral("BitBtnOK"));
    // The OK button saves the line and does not close the dialog; setOkButton registers it with
    // BaseDialog.
    connect(btnOk_, &QPushButton::clicked, this, [this] { saveLine(); });
    setOkButton(btnOk_);
    btnCancel_ = button("BitBtnMegsem", QStringLiteral("&Mégsem"), &TFormSzlatet::abandonLine);
    btnSum_ = button("BtnOsszegez", QStringLiteral("&Összegez"), &TFormSzlatet::summarize);
    btnRecord_ = button("BtnRogzites", QStringLiteral("&Rögzítés"), &TFormSzlatet::record);
    btnBack_ = button("BtnVissza", QStringLiteral("ESC &Vissza"), &TFormSzlatet::back);
    // These four buttons are enabled together by setMode, only in Browse and only when editable_.
    modifying_ = {btnAppend_, btnInsert_, btnModify_, btnDelete_};

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAppend_, btnInsert_, btnModify_, btnDelete_}) buttons->addWidget(b);
    buttons->addSpacing(12);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    buttons->addSpacing(12);
    buttons->addWidget(btnSum_);
    buttons->addWidget(btnRecord_);
    buttons->addStretch();
    buttons->addWidget(btnBack_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(980, 560);
    setHelpTopic(QStringLiteral("tetelsorok"));
}

QPushButton* TFormSzlatet::button(const QString& objectName) const { return findChild<QPushButton*>(objectName); }

// ---- Opening ----------------------------------------------------------------------------------

void TFormSzlatet::openLines(int tetel) {
    // Reopening picks up rows renumbered in the database by InvoiceEntry; on an open error the
    // message is shown and the cursor is not moved.
    try {
        if (table_->active()) table_->close();
        table_->open();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    // A positive line number is sought and the last row is taken when it is missing; 0 starts on
    // the first row.
    if (tetel > 0) moveToTetel(tetel);
    else table_->first();
    syncGridToTable();
}

void TFormSzlatet::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // The lists and the table are set up on the first showing only.
    if (shown_) return;
    shown_ = true;
    // The lists first: filling a list selects its first entry, which the current line replaces.
    fillVatList();
    fillWorkNumbers();
    openLines();
    // A zero timer runs firstShow after the show completes, so its focus change and message box
    // act on a visible window.
    QTimer::singleShot(0, this, &TFormSzlatet::firstShow);
}

void TFormSzlatet::firstShow() {
    grid_->setFocus();
    // For SZKAT 2 (not in view-only use) a notice says lines that appear on an advance invoice go
    // in with a negative amount and the advance invoice's number in the article name.
    if (!viewOnly_ && integer(header_, "SZKAT") == 2)
        prompt::message(QStringLiteral("TÁJÉKOZTATÓ"),
                        QStringLiteral("Azokat a tételeket, amelyek előlegszámlán szerepelnek, negatív összeggel kell "
                                       "felvinni, az előleg számla számát pedig a cikk megnevezésében kell feltünteni."));
    // startAppend_ comes from editLines' argument and opens a new line at once, but only on an
    // editable invoice.
    if (startAppend_ && editable_) startAppend();
}

void TFormSzlatet::fillVatList() {
    vat_->clear();
    StartUpResult* ctx = appContext();
    if (!ctx || !ctx->afak) return;
    // Keys kept for late corrections ("R") are not offered; they may still be typed.
    ctx->afak->Activate(supplyDate_);
    for (const TAfa* a : ctx->afak->Active())
        if (a->state == QLatin1String("N")) vat_->addItem(a->listText);
}

void TFormSzlatet::fillWorkNumbers() {
    workNumber_->clear();
    try {
        // The work number table is made sure of before listing; on an error the message is shown
        // and the list stays empty.
        worknumbers::ensureTable(db_);
        workNumber_->addItems(worknumbers::listItems(db_));
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
}

// ---- Modes ------------------------------------------------------------------------------------

void TFormSzlatet::setMode(Mode mode) {
    mode_ = mode;
    // Editing disables the grid and the back button and enables the fields, OK and cancel; Browse
    // does the reverse, and the modifying, sum and record buttons also need editable_.
    const bool editing = mode != Mode::Browse;
    setWindowTitle(title(mode));
    grid_->setEnabled(!editing);
    for (QWidget* w : {static_cast<QWidget*>(article_), static_cast<QWidget*>(quantity_), static_cast<QWidget*>(price_),
                       static_cast<QWidget*>(unit_), static_cast<QWidget*>(vat_), static_cast<QWidget*>(name_),
                       static_cast<QWidget*>(tariff_), static_cast<QWidget*>(link_), static_cast<QWidget*>(workNumber_)})
        w->setEnabled(editing);
    articleButton_->setEnabled(editing);
    btnOk_->setEnabled(editing);
    btnCancel_->setEnabled(editing);
    for (QPushButton* b : modifying_) b->setEnabled(!editing && editable_);
    btnSum_->setEnabled(!editing && editable_);
    btnRecord_->setEnabled(!editing && editable_);
    btnBack_->setEnabled(!editing);
    if (editing) {
        // Quantity and price are editable only when the Mennyiseg and Egysar settings say yes;
        // applyArticleType may narrow this further.
        quantity_->setEnabled(isYes(settings().Mennyiseg));
        price_->setEnabled(isYes(settings().Egysar));
    } else {
        // Coming back to Browse shows the current row again in the fields.
        loadFields();
    }
}

// ---- Fields -----------------------------------------------------------------------------------

void TFormSzlatet::clearFields() {
    for (QLineEdit* e : {article_, static_cast<QLineEdit*>(quantity_), static_cast<QLineEdit*>(price_), unit_, name_,
                         tariff_, link_})
        e->clear();
    vat_->setCurrentIndex(-1);
    vat_->setEditText(QString());
    workNumber_->setCurrentIndex(-1);
    workNumber_->setEditText(QString());
}

void TFormSzlatet::loadFields() {
    // An empty table in Browse clears the fields; a freshly appended row in an empty table still
    // loads, so its defaults (MENNYIS 1, TETEL) show.
    if (!table_->active() || (table_->isEmpty() && table_->state() == DatasetState::Browse)) {
        clearFields();
        return;
    }
    TUniSQLTable& t = *table_;
    article_->setText(text(t, "CIKKSZ"));
    quantity_->setText(Field::floatText(number(t, "MENNYIS")));
    price_->setText(Field::floatText(number(t, "EGYSAR")));
    unit_->setText(text(t, "MEEGYS"));
    QStringList vatTexts;
    for (int i = 0; i < vat_->count(); ++i) vatTexts << vat_->itemText(i);
    // A missing or null AFA shows a blank VAT box instead of key 0.
    const bool hasVat = !text(t, "AFA").isEmpty() && t.findField(QStringLiteral("AFA")) &&
                        t.fieldHasValue(*t.findField(QStringLiteral("AFA")));
    if (hasVat) {
        const int key = integer(t, "AFA");
        const int index = articles::vatTextIndex(vatTexts, key);
        vat_->setCurrentIndex(index);
        // A key that is not listed, such as one in state "R", is shown typed in as its number.
        if (index < 0) vat_->setEditText(QString::number(key));
    } else {
        vat_->setCurrentIndex(-1);
        vat_->setEditText(QString());
    }
    name_->setText(text(t, "MEGN"));
    tariff_->setText(text(t, "TERMJELZ"));
    link_->setText(text(t, "KAPCSBIZ"));
    const QString msz = text(t, "MSZ");
    int index = -1;
    // Looks for the list entry whose code equals MSZ; an empty MSZ never matches, and an unmatched
    // code is shown typed in.
    for (int i = 0; i < workNumber_->count() && index < 0; ++i)
        if (!msz.isEmpty() && worknumbers::codeOfListText(workNumber_->itemText(i)) == msz) index = i;
    workNumber_->setCurrentIndex(index);
    if (index < 0) workNumber_->setEditText(msz);
    // The enter values are reset to the loaded line, so the leave steps see no change until the
    // user edits.
    codeOnEnter_ = article_->text();
    quantityOnEnter_ = quantity_->text();
}

void TFormSzlatet::writeFields() {
    TUniSQLTable& t = *table_;
    setText(t, "CIKKSZ", article_->text().trimmed());
    setNumber(t, "EGYSAR", price_->value());
    setNumber(t, "MENNYIS", quantity_->value());
    setText(t, "MEEGYS", unit_->text());
    // The VAT key is parsed from the box text, so a typed key is stored as well as a listed one.
    setInteger(t, "AFA", articles::parseVatText(vat_->currentText()));
    setText(t, "MEGN", name_->text());
    setText(t, "TERMJELZ", tariff_->text());
    setText(t, "KAPCSBIZ", link_->text());
    setText(t, "MSZ", worknumbers::codeOfListText(workNumber_->currentText()));
}

bool TFormSzlatet::lookUpArticle(const QString& code) {
    // Reset first, so a failed lookup leaves an empty article: type 0, no tiers, no work number
    // rule.
    articleRow_ = Article{};
    if (code.isEmpty()) return false;
    TUniSQLQuery q;
    q.setDatabase(&db_);
    q.setSQL(QStringLiteral("select * from ") + articleTable() + QStringLiteral(" where CIKKSZ = ':PCIKKSZ'"));
    q.SetParam(QStringLiteral("PCIKKSZ"), code);
    q.open();
    if (q.isEmpty()) return false;
    articleRow_.code = text(q, "CIKKSZ");
    articleRow_.name = text(q, "MEGN");
    articleRow_.unit = text(q, "MEEGYS");
    articleRow_.tariff = text(q, "TERMJELZ");
    articleRow_.msz = text(q, "MSZ");
    articleRow_.price = number(q, "EGYSAR1");
    articleRow_.vat = integer(q, "AFA");
    articleRow_.type = integer(q, "CIKKJEL");
    // The price tiers kept here are used by quantityExited to reprice the line.
    articleRow_.tiers = linerules::tiersOf(q);
    return true;
}

void TFormSzlatet::applyArticleType(int type) {
    // Outside editing the enable states belong to setMode.
    if (mode_ == Mode::Browse) return;
    // Types 3 to 5 are text lines: quantity, price, unit, VAT and tariff are disabled and the
    // focus goes to the name; any other type, 0 included, re-enables them by the settings.
    const bool textLine = isTextType(type);
    quantity_->setEnabled(!textLine && isYes(settings().Mennyiseg));
    price_->setEnabled(!textLine && isYes(settings().Egysar));
    for (QWidget* w : {static_cast<QWidget*>(unit_), static_cast<QWidget*>(vat_), static_cast<QWidget*>(tariff_)})
        w->setEnabled(!textLine);
    if (textLine) name_->setFocus();
}

void TFormSzlatet::takeArticle() {
    const Article& a = articleRow_;
    article_->setText(a.code);
    price_->setText(Field::floatText(a.price));
    unit_->setText(a.unit);
    QStringList vatTexts;
    for (int i = 0; i < vat_->count(); ++i) vatTexts << vat_->itemText(i);
    const int index = articles::vatTextIndex(vatTexts, a.vat);
    vat_->setCurrentIndex(index);
    if (index < 0) vat_->setEditText(QString::number(a.vat));
    // The name is cut to CIKKNEVHOSSZ characters; a negative setting gives an empty name through
    // the max with 0.
    name_->setText(a.name.left(std::max(0, settings().CIKKNEVHOSSZ)));
    tariff_->setText(a.tariff);
    QString msz;
    // "?" marks an article whose lines need a work number, so it is not copied; another code is
    // copied only when it exists, and a database error counts as not existing and brings the
    // warning.
    if (a.msz != QLatin1String("?") && !a.msz.trimmed().isEmpty()) {
        bool exists = false;
        try {
            exists = worknumbers::codeExists(db_, a.msz);
        } catch (const EDatabaseError&) {
        }
        if (exists) msz = a.msz;
        else
            prompt::message(QStringLiteral("FIGYELEM!"),
                            QStringLiteral("Nem jó munkaszám van a Cikkhez rendelve, kérem a cikk törzsben is módosítani!"),
                            prompt::Icon::Warning);
    }
    int wn = -1;
    for (int i = 0; i < workNumber_->count() && wn < 0; ++i)
        if (!msz.isEmpty() && worknumbers::codeOfListText(workNumber_->itemText(i)) == msz) wn = i;
    workNumber_->setCurrentIndex(wn);
    if (wn < 0) workNumber_->setEditText(msz);
    // The quantity's enter value is reset, so the article price just taken is repriced by tier
    // only after the quantity is changed.
    quantityOnEnter_ = quantity_->text();
}

void TFormSzlatet::articleExited() {
    if (mode_ == Mode::Browse) return;
    const QString code = article_->text().trimmed();
    try {
        // A lookup error is shown and leaves the article invalid.
        articleValid_ = lookUpArticle(code);
    } catch (const EDatabaseError& e) {
        articleValid_ = false;
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    workNumberRule_ = articleValid_ ? articleRow_.msz : QString();
    // Only a changed code overwrites the fields with the article's data, so leaving an unchanged
    // code keeps a hand-edited price or name.
    const bool changed = code != codeOnEnter_.trimmed();
    codeOnEnter_ = article_->text();
    if (articleValid_ && changed) takeArticle();
    applyArticleType(articleValid_ ? articleRow_.type : 0);
}

void TFormSzlatet::chooseArticle() {
    if (mode_ == Mode::Browse) return;
    TFormCikkbr browser(this);
    browser.setChoosing(true);
    if (browser.exec() != QDialog::Accepted) return;
    const QString code = browser.currentCode();
    if (code.isEmpty()) return;
    article_->setText(code);
    // Chosen from the browser: the article's data are taken even when the code did not change.
    codeOnEnter_ = QStringLiteral("\x01");
    articleExited();
    // Text-type articles already moved the focus to the name in applyArticleType.
    if (!isTextType(articleRow_.type)) article_->setFocus();
}

void TFormSzlatet::quantityExited() {
    if (mode_ == Mode::Browse) return;
    const QString now = quantity_->text();
    // An unchanged value skips both the check and the repricing.
    if (now == quantityOnEnter_) return;
    if (!magnitudeAccepted(quantity_, QStringLiteral("Mennyiség"), true)) return;
    quantityOnEnter_ = now;
    // The tier price applies only when the looked-up article is the one whose code is still in the
    // field.
    if (!articleValid_ || articleRow_.code != article_->text().trimmed()) return;
    price_->setText(Field::floatText(linerules::tierPrice(articleRow_.tiers, quantity_->value(), price_->value())));
}

bool TFormSzlatet::magnitudeAccepted(TAmountEdit* field, const QString& name, bool leaving) {
    // Leaving the field says it once per typed value; saving the line says it every time.
    QString& refused = refusedText_[field];
    // refusedText_ remembers each field's last refused text: leaving a field with the same refused
    // text again stays silent, while a call from saveLine (leaving false) always reports.
    if (leaving && !refused.isEmpty() && refused == field->text()) return false;
    QString refusal;
    try {
        // An empty refusal accepts; a database error is treated as a refusal with its own message.
        refusal = InvoiceEntry::magnitudeRefusal(name, field->value(), entry_->amountLimit());
    } catch (const EDatabaseError& e) {
        refusal = e.message();
    }
    if (refusal.isEmpty()) {
        refused.clear();
        return true;
    }
    refused = field->text();
    prompt::error(kCheckCaption, refusal);
    // Back into the field once the focus change that brought us here is over.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    return false;
}

void TFormSzlatet::priceExited() {
    if (mode_ == Mode::Browse) return;
    magnitudeAccepted(price_, QStringLiteral("Egységár"), true);
}

void TFormSzlatet::vatExited() {
    // The key is written into the row only while it is in append or edit.
    if (mode_ == Mode::Browse || !table_->active() || table_->state() == DatasetState::Browse) return;
    setInteger(*table_, "AFA", articles::parseVatText(vat_->currentText()));
}

// ---- Lines ------------------------------------------------------------------------------------

int TFormSzlatet::lastTetel() { return entry_->lastLine(); }

void TFormSzlatet::moveToTetel(int tetel) {
    const QString field = QStringLiteral("TETEL");
    // With no TETEL field nothing moves; with the field but no matching row the cursor goes to the
    // last row.
    if (table_->findField(field) && !cursor_.moveTo(field, [tetel](const QVariant& v) { return v.toInt() == tetel; }))
        table_->last();
}

void TFormSzlatet::startAppend() { startNewLine(Mode::Append); }

void TFormSzlatet::startInsert() { startNewLine(Mode::Insert); }

void TFormSzlatet::startNewLine(Mode mode) {
    // New lines need an editable invoice, Browse mode and an open table.
    if (!editable_ || mode_ != Mode::Browse || !table_->active()) return;
    try {
        // An inserted line takes the current line's number: the lines from it on move up when the
        // new line is saved (saveLine), so a line abandoned or never saved leaves the numbers as
        // they were.
        if (mode == Mode::Insert) nextTetel_ = table_->isEmpty() ? 1 : integer(*table_, "TETEL");
        else nextTetel_ = lastTetel() + 1;
        table_->append();
        setInteger(*table_, "SZLASZAM", number_);
        setInteger(*table_, "TETEL", nextTetel_);
        setNumber(*table_, "MENNYIS", 1);
        if (mode == Mode::Insert) setText(*table_, "MSZ", lastWorkNumber_);
    } catch (const EDatabaseError& e) {
        // The half-started row is cancelled, so the table is not left in append state.
        if (table_->state() != DatasetState::Browse) table_->cancel();
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    // Shows the new row's defaults in the fields.
    loadFields();
    articleValid_ = false;
    workNumberRule_.clear();
    articleRow_ = Article{};
    setMode(mode);
    article_->setFocus();
}

void TFormSzlatet::startModify() {
    if (!editable_ || mode_ != Mode::Browse || !table_->active() || table_->isEmpty()) return;
    try {
        table_->edit();
        // The edited line's TETEL is kept so saveLine reopens the grid on it.
        nextTetel_ = integer(*table_, "TETEL");
        loadFields();
        // Looking the article up again restores its type and work number rule for this line.
        articleValid_ = lookUpArticle(article_->text().trimmed());
    } catch (const EDatabaseError& e) {
        if (table_->state() != DatasetState::Browse) table_->cancel();
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    workNumberRule_ = articleValid_ ? articleRow_.msz : QString();
    setMode(Mode::Modify);
    article_->setFocus();
    // Called after setMode, which has just reset the quantity and price enables by the settings
    // alone.
    applyArticleType(articleValid_ ? articleRow_.type : 0);
}

void TFormSzlatet::abandonLine() {
    if (mode_ == Mode::Browse) return;
    if (table_->state() != DatasetState::Browse) table_->cancel();
    setMode(Mode::Browse);
    syncGridToTable();
    grid_->setFocus();
}

bool TFormSzlatet::saveLine() {
    // Checks in order: code given, quantity and price magnitudes, VAT written, line total limit,
    // work number exists, article exists, VAT key valid at the supply date, confirmation for an
    // "R" key, and a work number when the article's rule is "?". Any refusal focuses its field and
    // keeps the row in edit.
    if (mode_ == Mode::Browse || table_->state() == DatasetState::Browse) return false;
    // The leave steps of a field the focus has not left yet (F9 pressed in it).
    if (article_->text() != codeOnEnter_) articleExited();
    if (quantity_->text() != quantityOnEnter_) quantityExited();

    auto refuse = [](QWidget* field, const QString& message) {
        prompt::error(kCheckCaption, message);
        field->setFocus();
        return false;
    };
    const QString code = article_->text().trimmed();
    if (code.isEmpty()) return refuse(article_, QStringLiteral("Cikkszámot kötelező megadni"));
    if (!magnitudeAccepted(quantity_, QStringLiteral("Mennyiség")) || !magnitudeAccepted(price_, QStringLiteral("Egységár")))
        return false;
    vatExited();
    const int key = articles::parseVatText(vat_->currentText());
    try {
        const QString tooLarge = entry_->lineRefusal(quantity_->value(), price_->value(), key);
        if (!tooLarge.isEmpty()) return refuse(quantity_, tooLarge);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
    const QString msz = worknumbers::codeOfListText(workNumber_->currentText());
    // The box is left showing the bare code that will be stored.
    workNumber_->setEditText(msz);
    try {
        if (!msz.isEmpty() && !worknumbers::codeExists(db_, msz))
            return refuse(workNumber_, QStringLiteral("Nem jó munkaszám!"));
        if (!lookUpArticle(code)) return refuse(article_, QStringLiteral("Nem jó Cikkszám!"));
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
    articleValid_ = true;
    // The rule comes from this fresh lookup, so the "?" check below follows the article now in the
    // field.
    workNumberRule_ = articleRow_.msz;
    if (StartUpResult* ctx = appContext(); ctx && ctx->afak) {
        ctx->afak->Activate(supplyDate_);
        if (!ctx->afak->IsValidKey(key)) return refuse(vat_, QStringLiteral("Nem jó ÁFA %!"));
        if (ctx->afak->KeyState(key) == QLatin1String("R") &&
            !prompt::question(kCheckCaption,
                              QStringLiteral("A megadott ÁFA kulcs az elözõ idõszakban volt érvényben, ezért használatára "
                                             "csak különleges esetekben van szükség!\r\n\r\nBiztos benne, hogy rögzíti a "
                                             "tételt?"),
                              false)) {
            vat_->setFocus();
            return false;
        }
    }
    if (msz.isEmpty() && workNumberRule_ == QLatin1String("?"))
        return refuse(workNumber_, QStringLiteral("Munkaszám kötelező!"));

    // Copied before posting, because the reopen and setMode below change mode_ and may change
    // nextTetel_.
    const Mode mode = mode_;
    const int tetel = nextTetel_;
    bool shifted = false;
    try {
        writeFields();
        if (mode == Mode::Insert) {
            entry_->openLineGap(tetel);
            shifted = true;
        }
        table_->post();
    } catch (const EDatabaseError& e) {
        // If the post fails after the gap was opened, closing the gap undoes the renumbering; a
        // failure there is ignored and the original error is shown.
        if (shifted) {
            try {
                entry_->closeLineGap(tetel);
            } catch (const EDatabaseError&) {
            }
        }
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
    linesChanged_ = true;
    lastWorkNumber_ = msz;
    // Set before openLines, so its syncGridToTable loads the saved line into the fields.
    mode_ = Mode::Browse;
    openLines(tetel);
    setMode(Mode::Browse);
    // Append chains straight into the next new line; insert and modify return to the grid.
    if (mode == Mode::Append) startAppend();
    else grid_->setFocus();
    return true;
}

void TFormSzlatet::deleteLine() {
    if (!editable_ || mode_ != Mode::Browse || !table_->active() || table_->isEmpty()) return;
    if (!prompt::question(QStringLiteral("Sor törlés"), QStringLiteral("Törölni akarja ezt a sort?"), false)) return;
    const int tetel = integer(*table_, "TETEL");
    try {
        table_->deleteRecord();
        // Set as soon as the row is gone, even when closing the gap then fails.
        linesChanged_ = true;
        entry_->closeLineGap(tetel);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    openLines(tetel);
    setMode(Mode::Browse);
    grid_->setFocus();
}

// F5 appends 200 numbered lines through InvoiceEntry and reopens on the first of them.
void TFormSzlatet::append200() {
    if (!editable_ || mode_ != Mode::Browse || !btnAppend_->isEnabled()) return;
    try {
        const int first = entry_->appendNumberedLines(200);
        linesChanged_ = true;
        openLines(first);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    // Also reloads the fields from the current row.
    setMode(Mode::Browse);
}

// ---- Totals and closing -----------------------------------------------------------------------

void TFormSzlatet::runTotals() {
    StartUpResult* ctx = appContext();
    if (!ctx || !ctx->afak) return;
    // Database errors are left to the caller.
    totals::totalInvoice(db_, *ctx->afak, header_);
}

void TFormSzlatet::summarize() {
    StartUpResult* ctx = appContext();
    if (!ctx || !ctx->afak || mode_ != Mode::Browse) return;
    try {
        // Totals the invoice on the header and shows net and gross without closing.
        const totals::Result r = totals::totalInvoice(db_, *ctx->afak, header_);
        prompt::message(QStringLiteral("Összegzés:"), QStringLiteral("Össz. nettó: ") + formatAmount(r.net) +
                                                          QStringLiteral("   ") + QStringLiteral("Össz. bruttó: ") +
                                                          formatAmount(r.gross));
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
}

void TFormSzlatet::record() {
    StartUpResult* ctx = appContext();
    if (!editable_ || mode_ != Mode::Browse || !ctx || !ctx->afak) return;
    totals::Result r;
    QString tooLarge;
    try {
        r = totals::totalInvoice(db_, *ctx->afak, header_);
        // totalsRefusal is non-empty when the totals do not fit the header's columns.
        tooLarge = entry_->totalsRefusal(r.net, r.gross, *ctx->afak);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    // Totals the header's columns cannot hold would make its write fail: the lines stay open.
    if (!tooLarge.isEmpty()) {
        prompt::error(QStringLiteral("HIBA!"), tooLarge);
        return;
    }
    // With TERVEZET on, only a zero gross asks for confirmation; with it off, every recording
    // asks, showing net and gross with the currency and any zero warning.
    const bool drafts = isYes(settings().TERVEZET);
    const QString net = formatAmount(r.net);
    const QString gross = formatAmount(r.gross);
    QString warning;
    // The gross is a floating value, so zero is tested with a 0.0001 tolerance.
    if (std::fabs(r.gross) < 0.0001) {
        if (drafts && !prompt::question(QStringLiteral("FIGYELEM!"),
                                        QStringLiteral("A számla bruttó végösszege nulla. Ennek ellenére kívánja rögzíteni a számlát?"),
                                        false))
            return;
        warning = QStringLiteral("A számla bruttó végösszege nulla!");
    }
    if (!drafts) {
        const QString question = QStringLiteral("Nettó összeg: ") + net + QStringLiteral(" ") + currency_ + QStringLiteral("\n\r") +
                                 QStringLiteral("Bruttó összeg: ") + gross + QStringLiteral(" ") + currency_ +
                                 QStringLiteral("\n\r\n\r") + warning + QStringLiteral("\n\r\n\r") +
                                 QStringLiteral("Biztosan rögzíti a számlát?\n\r") +
                                 QStringLiteral("Rögzités után a számlát nem lehet törölni vagy módosítani!");
        if (!prompt::question(QStringLiteral("FIGYELEM!"), question, false)) return;
    }
    // Accepted is what makes editLines return true.
    accept();
}

void TFormSzlatet::back() {
    if (mode_ != Mode::Browse) return;
    // Outside view-only use the header is totalled before closing; a totalling error is shown but
    // the dialog still closes with reject.
    if (!viewOnly_) {
        try {
            runTotals();
        } catch (const EDatabaseError& e) {
            prompt::error(QStringLiteral("HIBA!"), e.message());
        }
    }
    reject();
}

void TFormSzlatet::done(int result) {
    // Whichever way the dialog closes, a row still in append or edit is cancelled so nothing
    // half-entered is posted.
    if (table_->active() && table_->state() != DatasetState::Browse) table_->cancel();
    mode_ = Mode::Browse;
    BaseDialog::done(result);
}

// ---- Keys and grid ----------------------------------------------------------------------------

bool TFormSzlatet::inGrid() const {
    QWidget* focus = focusWidget();
    return focus && (focus == grid_ || grid_->isAncestorOf(focus));
}

bool TFormSzlatet::handleDialogKey(QKeyEvent* event) {
    const int key = event->key();
    const bool editing = mode_ != Mode::Browse;
    switch (key) {
    // F9 is always consumed; it saves only while editing.
    case Qt::Key_F9:
        if (editing) saveLine();
        return true;
    case Qt::Key_Escape:
        // Escape abandons the edited line; in browse mode it closes without totalling.
        if (editing) abandonLine();
        else reject();
        return true;
    case Qt::Key_Down:
        // Down in the article field opens the article browser instead of moving the focus.
        if (editing && focusWidget() == article_) {
            chooseArticle();
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (editing && !qobject_cast<QPushButton*>(focusWidget())) {
            // With enterStyle 2 Enter saves the line, otherwise it moves to the next field; Enter
            // on a button falls through to BaseDialog.
            if (BaseDialog::enterStyle() == 2) saveLine();
            else focusNextChild();
            return true;
        }
        // Enter in the grid in Browse is swallowed, so it does not press a default button.
        if (!editing && inGrid()) return true;
        return BaseDialog::handleDialogKey(event);
    default: break;
    }
    // The line keys act only from the grid in Browse, and each only while its button is enabled,
    // which already requires editable_.
    if (!editing && inGrid()) {
        switch (key) {
        case Qt::Key_F3:
            if (btnAppend_->isEnabled()) startAppend();
            return true;
        case Qt::Key_Insert:
            if (btnInsert_->isEnabled()) startInsert();
            return true;
        case Qt::Key_F4:
            if (btnModify_->isEnabled()) startModify();
            return true;
        case Qt::Key_Delete:
            if (btnDelete_->isEnabled()) deleteLine();
            return true;
        case Qt::Key_F5:
            if (btnAppend_->isEnabled()) append200();
            return true;
        default: break;
        }
    }
    return BaseDialog::handleDialogKey(event);
}

bool TFormSzlatet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box or the article browser taking the focus is no leaving of the field.
        const bool windowChange = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        // Entering a field records its text, so the leave step can tell whether it changed.
        if (event->type() == QEvent::FocusIn && !windowChange) {
            if (watched == article_) codeOnEnter_ = article_->text();
            else if (watched == quantity_) quantityOnEnter_ = quantity_->text();
        } else if (event->type() == QEvent::FocusOut && !windowChange) {
            // Leaving a field runs its leave step: article lookup, quantity check and tier price,
            // price check, or VAT write.
            if (watched == article_) articleExited();
            else if (watched == quantity_) quantityExited();
            else if (watched == price_) priceExited();
            else if (watched == vat_) vatExited();
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

void TFormSzlatet::syncGridToTable() {
    // Guards against the loop between the grid's and the table's change signals.
    if (cursor_.syncing()) return;
    cursor_.syncGridToTable();
    if (mode_ == Mode::Browse) loadFields();
}

void TFormSzlatet::syncTableToGrid() {
    // The fields are reloaded only when the table row actually moved.
    if (cursor_.syncTableToGrid()) loadFields();
}

// ---- Entry point ------------------------------------------------------------------------------

namespace invoicescreens {

// Returns true only when the invoice was recorded (Accepted); linesChanged, which may be null, is
// filled whether the dialog was accepted or not.
bool editLines(QWidget* parent, TUniSQLDatabase& db, Dataset& header, bool viewOnly, bool startAppend, bool* linesChanged) {
    TFormSzlatet form(db, header, viewOnly, parent);
    form.setStartAppend(startAppend);
    const bool ok = form.exec() == QDialog::Accepted;
    if (linesChanged) *linesChanged = form.linesChanged();
    return ok;
}

} // namespace invoicescreens
