/*
 * Shows the program folder's currency list in a memo and writes it back. showEvent reloads the
 * lines through currencies::read each time the window is shown, replacing whatever the memo held.
 * save splits the memo into lines and passes them to currencies::write, and accepts only when
 * writing succeeds.
 */
#include "TFormPenzek.h"

#include "AppContext.h"
#include "Currencies.h"
#include "Prompt.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The folder is taken once, at construction, and both reading and writing use it.
TFormPenzek::TFormPenzek(QWidget* parent) : BaseDialog(parent), programFolder_(appContext()->programFolder) {
    setObjectName(QStringLiteral("TFormPenzek"));
    setWindowTitle(QStringLiteral("Pénznemek"));
    setHelpTopic(QStringLiteral("torzsadatok"));
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setMinimumSize(220, 260);
    ok_ = new QPushButton(QStringLiteral("&Rendben"), this);
    ok_->setObjectName(QStringLiteral("BitBtnOK"));
    auto* cancel = new QPushButton(QStringLiteral("&Mégsem"), this);
    cancel->setObjectName(QStringLiteral("BitBtnMegsem"));
    connect(ok_, &QPushButton::clicked, this, &TFormPenzek::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setOkButton(ok_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_, 1);
    layout->addLayout(buttons);
}

void TFormPenzek::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    memo_->setPlainText(currencies::read(programFolder_).join(QLatin1Char('\n')));
    memo_->setFocus();
}

void TFormPenzek::save() {
    // "HUF\nEUR\n" splits to ["HUF","EUR",""] and ends as 2 lines; only one trailing empty line is
    // dropped, so "HUF\n\n" keeps one empty line.
    QStringList lines = memo_->toPlainText().split(QLatin1Char('\n'));
    // A line end after the last line adds no empty line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    QString error;
    // On failure the dialog stays open with the memo unchanged.
    if (!currencies::write(programFolder_, lines, &error)) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("A pénznemek nem írhatók ki: ") + error);
        return;
    }
    accept();
}
