/*
 * Shows the fixed list of steps needed before the first real invoice, optionally led by a warning
 * line from the caller, beside four buttons. The dialog opens none of the windows itself: each
 * button only re-emits its click as a signal. The owner connects those signals and enables each
 * button once its window exists. The close button accepts the dialog and is also registered as the
 * OK button of BaseDialog.
 */
#include "TFormBasicSettings.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormBasicSettings::TFormBasicSettings(const QString& firstLine, QWidget* parent) : BaseDialog(parent, WindowKind::Message) {
    setWindowTitle(QStringLiteral("BILVORA - alapbeállítások"));
    setObjectName(QStringLiteral("TFormBasicSettings"));
    setHelpTopic(QStringLiteral("beallitasok"));
    // The warning line is joined directly to the explanation with no separator, so a caller
    // wanting a blank line after it must end `firstLine` with its own line breaks.
    text_ = new QPlainTextEdit(firstLine + explanation(), this);
    text_->setReadOnly(true);
    text_->setMinimumSize(620, 320);
    companyData_ = new QPushButton(QStringLiteral("Cégadatok megadása"), this);
    companyData_->setObjectName(QStringLiteral("BtnCegadatok"));
    plainPrinter_ = new QPushButton(QStringLiteral("Sima papiros nyomtató beállítása"), this);
    plainPrinter_->setObjectName(QStringLiteral("BtnSimaNyomtato"));
    chequePrinter_ = new QPushButton(QStringLiteral("Csekkes első oldal nyomtató beállítása"), this);
    chequePrinter_->setObjectName(QStringLiteral("BtnCsekkesNyomtato"));
    testPrint_ = new QPushButton(QStringLiteral("Próba nyomtatás"), this);
    testPrint_->setObjectName(QStringLiteral("BtnProbaNyomtatas"));
    auto* close = new QPushButton(QStringLiteral("&Bezárás"), this);
    close->setObjectName(QStringLiteral("BtnBezaras"));
    auto* buttons = new QVBoxLayout;
    // The four buttons are stacked in the same order as the numbered steps of the explanation, so
    // button n matches step n.
    for (QPushButton* b : {companyData_, plainPrinter_, chequePrinter_, testPrint_}) {
        buttons->addWidget(b);
        // Enabled by the owner once the window behind the button exists.
        b->setEnabled(false);
    }
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(text_, 1);
    layout->addLayout(buttons);
    connect(companyData_, &QPushButton::clicked, this, &TFormBasicSettings::companyDataRequested);
    connect(plainPrinter_, &QPushButton::clicked, this, &TFormBasicSettings::plainPrinterRequested);
    connect(chequePrinter_, &QPushButton::clicked, this, &TFormBasicSettings::chequePrinterRequested);
    connect(testPrint_, &QPushButton::clicked, this, &TFormBasicSettings::testPrintRequested);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    setOkButton(close);
    // Focus starts on the close button rather than on the read-only text or on one of the disabled
    // action buttons.
    close->setFocus();
}

// Static, so the text can be read without building the dialog. Each numbered step names the menu
// item that reaches the same window as the matching button.
QString TFormBasicSettings::explanation() {
    return QStringLiteral(
        "Az első valódi számla kiállítása előtt az alábbi beállításokat kell elvégezni:\n\n"
        "1. Cégadatok megadása: a számla kibocsátójának neve, címe, bankszámlaszáma, adószáma és EU adószáma, "
        "valamint a számlán megjelenő szövegek (\"Törzsadatok/Cégadatok,szövegek\" menüpont).\n\n"
        "2. A sima papíros nyomtató kiválasztása és beállítása: erre a nyomtatóra kerülnek a számlák példányai "
        "(\"Szerviz/Sima papiros nyomtató\" menüpont).\n\n"
        "3. A csekkes első oldal nyomtató beállítása, ha a számla első oldalát csekkes nyomtatványra nyomtatja "
        "(\"Szerviz/Csekkes első oldal nyomtató\" menüpont).\n\n"
        "4. Próba nyomtatás: egy mintaszámla kinyomtatásával ellenőrizze, hogy a számlakép a papíron a helyére "
        "kerül-e (\"Szerviz/Próba nyomtatás\" menüpont).\n\n"
        "Ezek a beállítások később is bármikor módosíthatók a megadott menüpontokban.");
}
