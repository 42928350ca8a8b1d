/*
 * A dialog that browses the NAVAFA table, one row per VAT key ordered by AFA, and edits how each
 * key is reported: kind, rate, case code and reason. The grid and the table follow each other: a
 * grid row change moves the table's record, and the table's scroll refills the panel. F4 or Modify
 * puts the table in edit mode, which enables the panel and disables the grid. OK checks the rule
 * and posts it, while Cancel or Escape discards the edit. The key is shown but never written back.
 */
#include "TFormNavAfa.h"

#include "AppContext.h"
#include "BrowseGrid.h"
#include "DatabaseError.h"
#include "DatasetModel.h"
#include "NavVatRuleCheck.h"
#include "Prompt.h"
#include "StartUp.h"
#include "TAfak.h"
#include "TUniSQLTable.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The two arrays are parallel: the kind combo's index is an index into kKinds, so both must keep
// the same order and length.
const nav::VatKind kKinds[] = {nav::VatKind::Percentage, nav::VatKind::Exemption, nav::VatKind::OutOfScope,
                               nav::VatKind::ReverseCharge, nav::VatKind::Margin};
const char* const kKindNames[] = {"Százalékos ÁFA", "Adómentes", "ÁFA tv. hatályán kívüli", "Fordított adózás",
                                  "Különbözet szerinti"};

// Formats a fraction as a percentage with at most two decimals and no trailing zeros or point:
// 0.27 gives "27", 0.055 gives "5.5" and 0.125 gives "12.5".
QString percentText(double fraction) {
    QString t = QString::number(fraction * 100, 'f', 2);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t;
}

} // namespace

TFormNavAfa::TFormNavAfa(QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("TFormNavAfa"));
    setWindowTitle(QStringLiteral("NAV ÁFA besorolás"));
    setHelpTopic(QStringLiteral("navafa"));
    table_ = new TUniSQLTable(this);
    table_->setDatabase(&appContext()->formDB->DB1);
    table_->Tablename = QStringLiteral("NAVAFA");
    table_->IndexFields = QStringLiteral("AFA");

    grid_ = makeBrowseGrid(this);
    grid_->setMinimumSize(560, 220);
    model_ = new DatasetModel(table_, this);
    grid_->setModel(model_);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        model_->setColumnLabels({QStringLiteral("ÁFA kulcs"), QStringLiteral("Típus"), QStringLiteral("Mérték"),
                                 QStringLiteral("Eset"), QStringLiteral("Indoklás")});
    });
    // syncTable moves the table to the grid's current row; the table's scrolled signal then calls
    // showRow, which fills the panel from that record.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { syncTable(); });
    connect(table_, &Dataset::scrolled, this, [this] { showRow(); });
    grid_->installEventFilter(this);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("PanelEdit"));
    key_ = new QLabel(panel_);
    key_->setObjectName(QStringLiteral("LabelAfaErtek"));
    kind_ = new QComboBox(panel_);
    kind_->setObjectName(QStringLiteral("ComboTipus"));
    for (const char* name : kKindNames) kind_->addItem(QString::fromUtf8(name));
    percentage_ = new QLineEdit(panel_);
    percentage_->setObjectName(QStringLiteral("EditSzazalek"));
    percentage_->setMaxLength(6);
    // The authority's case codes: chosen from the list of the kind, or typed.
    case_ = new QComboBox(panel_);
    case_->setObjectName(QStringLiteral("ComboEset"));
    case_->setEditable(true);
    windowtreatment::setTextsFromCode(case_);
    reason_ = new QLineEdit(panel_);
    reason_->setObjectName(QStringLiteral("EditIndok"));
    reason_->setMaxLength(200);
    // The case list is refilled here only while editing; when browsing, showRow sets the kind and
    // fills the cases itself.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
        if (editing()) fillCases();
    });

    auto button = [](QWidget* parent, const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    cancel_ = button(panel_, "BitBtnMegsem", QStringLiteral("&Mégsem"));
    ok_ = button(panel_, "BitBtnOK", QStringLiteral("&Rendben"));
    auto* form = new QFormLayout;
    const auto row = [&](const char* name, const QString& text, QWidget* field) {
        auto* l = new QLabel(text, panel_);
        l->setObjectName(QString::fromLatin1(name));
        l->setBuddy(field);
        form->addRow(l, field);
    };
    row("LabelAfa", QStringLiteral("ÁFA kulcs:"), key_);
    row("LabelTipus", QStringLiteral("Típus:"), kind_);
    row("LabelSzazalek", QStringLiteral("Mérték (%):"), percentage_);
    row("LabelEset", QStringLiteral("Eset:"), case_);
    row("LabelIndok", QStringLiteral("Indoklás:"), reason_);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch(1);
    panelButtons->addWidget(cancel_);
    panelButtons->addWidget(ok_);
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->addLayout(form);
    panelLayout->addLayout(panelButtons);
    connect(cancel_, &QPushButton::clicked, this, &TFormNavAfa::abandon);
    connect(ok_, &QPushButton::clicked, this, [this] { save(); });
    setOkButton(ok_);

    modify_ = button(this, "BtnModosit", QStringLiteral("F4 &Módosít"));
    exit_ = button(this, "BtnKilep", QStringLiteral("&Kilép"));
    connect(modify_, &QPushButton::clicked, this, &TFormNavAfa::startModify);
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(modify_);
    buttons->addStretch(1);
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(panel_);
    layout->addLayout(buttons);

    // If preparing or opening the table fails, the error is shown and the dialog stays open with
    // an inactive table. editing() is then false and Modify stays disabled.
    try {
        nav::ensureVatRuleTable(appContext()->formDB->DB1, *appContext()->afak);
        table_->open();
        table_->first();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    if (table_->active() && !table_->isEmpty()) grid_->setCurrentIndex(model_->index(0, 0));
    // The codes and reasons whole: the columns as wide as their contents, the reason the rest.
    grid_->resizeColumnsToContents();
    grid_->horizontalHeader()->setStretchLastSection(true);
    resize(qMax(width(), 820), qMax(height(), 520));
    showRow();
    updateMode();
}

TFormNavAfa::~TFormNavAfa() = default;

// Any dataset state other than Browse counts as editing, and only while the table is open.
bool TFormNavAfa::editing() const { return table_->active() && table_->state() != DatasetState::Browse; }

void TFormNavAfa::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    grid_->setFocus();
}

// A pending edit is cancelled before the table closes, so leaving the dialog by any route never
// posts a half-edited row.
void TFormNavAfa::done(int result) {
    if (table_->active()) {
        if (editing()) table_->cancel();
        table_->close();
    }
    BaseDialog::done(result);
}

// The panel and the grid are never enabled together, so the grid cannot move the record being
// edited; Modify also needs an open table with at least one row.
void TFormNavAfa::updateMode() {
    const bool edit = editing();
    panel_->setEnabled(edit);
    grid_->setEnabled(!edit);
    modify_->setEnabled(!edit && table_->active() && !table_->isEmpty());
    exit_->setEnabled(!edit);
}

// Keeps the text already in the case box while the list is replaced by the cases allowed for the
// chosen kind. With no kind chosen (index -1), the first kind's cases are offered.
void TFormNavAfa::fillCases() {
    const QString typed = case_->currentText();
    case_->clear();
    case_->addItems(nav::allowedCases(kKinds[qMax(0, kind_->currentIndex())]));
    case_->setCurrentText(typed);
}

// Does nothing while editing, so a scroll signal cannot overwrite the user's input. An unknown
// TIPUS leaves the kind unselected and the case list empty, but the stored ESET is still shown.
void TFormNavAfa::showRow() {
    if (editing()) return;
    const bool row = table_->active() && !table_->isEmpty();
    const auto text = [&](const char* name) { return row ? table_->fieldByName(QString::fromLatin1(name))->asString().trimmed() : QString(); };
    key_->setText(text("AFA"));
    nav::VatKind kind = nav::VatKind::Percentage;
    int index = -1;
    if (row && nav::kindFromText(text("TIPUS"), &kind))
        for (int i = 0; i < int(std::size(kKinds)); ++i)
            if (kKinds[i] == kind) index = i;
    kind_->setCurrentIndex(index);
    percentage_->setText(row ? percentText(table_->fieldByName(QStringLiteral("SZAZALEK"))->asFloat()) : QString());
    case_->clear();
    if (index >= 0) case_->addItems(nav::allowedCases(kind));
    case_->setCurrentText(text("ESET"));
    reason_->setText(text("INDOK"));
}

// A record number of 0 or less leaves the table where it is, and an equal one does not move it,
// which avoids a needless scroll and refill of the panel.
void TFormNavAfa::syncTable() {
    if (!table_->active() || editing()) return;
    const int recNo = model_->recNoOfRow(grid_->currentIndex().row());
    if (recNo > 0 && recNo != table_->recNo()) table_->setRecNo(recNo);
}

// If edit() throws, the error is shown and the form stays in browse mode.
void TFormNavAfa::startModify() {
    if (!table_->active() || editing() || table_->isEmpty()) return;
    try {
        table_->edit();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    updateMode();
    kind_->setFocus();
}

// The case code is upper-cased, and the rate accepts a comma as decimal sign and becomes a
// fraction: "5,5" gives 0.055. Text that is not a number gives -1, which vatRuleProblem then
// judges.
nav::VatRule TFormNavAfa::shownRule() const {
    nav::VatRule r;
    r.key = key_->text().toInt();
    r.kind = kKinds[qMax(0, kind_->currentIndex())];
    r.exemptionCase = case_->currentText().trimmed().toUpper();
    r.reason = reason_->text().trimmed();
    bool ok = false;
    const double percent = percentage_->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    r.percentage = ok ? percent / 100.0 : -1;
    return r;
}

bool TFormNavAfa::save() {
    if (!editing()) return false;
    if (kind_->currentIndex() < 0) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Válassza ki, hogyan kell jelenteni ezt az ÁFA kulcsot."));
        kind_->setFocus();
        return false;
    }
    nav::VatRule r = shownRule();
    // Only a percentage rule has a rate; only the kinds with cases keep one.
    if (r.kind != nav::VatKind::Percentage) r.percentage = 0;
    if (nav::allowedCases(r.kind).isEmpty()) r.exemptionCase.clear();
    if (r.kind != nav::VatKind::Exemption && r.kind != nav::VatKind::OutOfScope) r.reason.clear();
    const QString problem = nav::vatRuleProblem(r);
    if (!problem.isEmpty()) {
        // Focus goes to the field the message concerns: the rate for a percentage rule, the reason
        // when the text mentions "indokl", otherwise the case.
        prompt::error(QStringLiteral("HIBA!"), problem);
        (r.kind == nav::VatKind::Percentage ? static_cast<QWidget*>(percentage_)
         : problem.contains(QStringLiteral("indokl"), Qt::CaseInsensitive) ? static_cast<QWidget*>(reason_)
                                                                          : static_cast<QWidget*>(case_))
            ->setFocus();
        return false;
    }
    try {
        table_->fieldByName(QStringLiteral("TIPUS"))->setAsString(nav::kindText(r.kind));
        table_->fieldByName(QStringLiteral("SZAZALEK"))->setAsFloat(r.percentage);
        table_->fieldByName(QStringLiteral("ESET"))->setAsString(r.exemptionCase);
        table_->fieldByName(QStringLiteral("INDOK"))->setAsString(r.reason);
        table_->post();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
    // After post the table is in browse mode again, so updateMode re-enables the grid and showRow
    // displays the values as stored.
    updateMode();
    showRow();
    grid_->setFocus();
    return true;
}

void TFormNavAfa::abandon() {
    if (editing()) table_->cancel();
    updateMode();
    showRow();
    grid_->setFocus();
}

// Escape cancels an edit first; only in browse mode does it close the dialog.
bool TFormNavAfa::handleDialogKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (editing()) abandon();
        else reject();
        return true;
    }
    return BaseDialog::handleDialogKey(event);
}

bool TFormNavAfa::eventFilter(QObject* watched, QEvent* event) {
    // F4 on the grid is consumed even when startModify does nothing, for example on an empty or
    // closed table.
    if (watched == grid_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4) {
        startModify();
        return true;
    }
    return BaseDialog::eventFilter(watched, event);
}
