/*
 * Builds the language choice: the given languages fill a list whose first row starts selected, a
 * double click accepts like the confirm button, and language() reads the chosen row's text once
 * the dialog has closed.
 */
#include "TFormNyelvval.h"

#include "WindowTreatment.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormNyelvval::TFormNyelvval(const QStringList& languages, QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("TFormNyelvval"));
    setWindowTitle(QStringLiteral("Nyelv választás"));
    auto* v = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("LBNyelv"));
    windowtreatment::setTextsFromCode(list_);
    list_->addItems(languages);
    if (list_->count() > 0) list_->setCurrentRow(0);
    v->addWidget(list_);
    QPushButton *ok = nullptr, *cancel = nullptr;
    v->addLayout(confirmRow(ok, cancel));
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

QString TFormNyelvval::language() const {
    // Empty when the list has no languages.
    return list_->currentItem() ? list_->currentItem()->text() : QString();
}
