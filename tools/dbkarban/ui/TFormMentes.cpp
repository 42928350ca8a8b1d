/*
 * Builds the confirmation shown before a backup. It places two labelled lists side by side: the
 * database's description lines on the left and the existing backup's lines on the right. Both are
 * filled once from the constructor's lists, and empty lists give empty panes. The only button,
 * "Mehet", accepts, so rejection comes only from closing the window.
 */
#include "TFormMentes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormMentes::TFormMentes(const QStringList& databaseLines, const QStringList& backupLines, QWidget* parent)
    : BaseDialog(parent) {
    setObjectName(QStringLiteral("TFormMentes"));
    setWindowTitle(QStringLiteral("MENTÉS"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* left = new QLabel(QStringLiteral("Adatbázis tartalma:"), this);
    left->setObjectName(QStringLiteral("LabelAdatbazis"));
    auto* right = new QLabel(QStringLiteral("Mentő fájl jelenlegi tartalma:"), this);
    right->setObjectName(QStringLiteral("LabelMentoFajl"));
    database_ = new QListWidget(this);
    database_->setObjectName(QStringLiteral("ListBoxAdatbazis"));
    database_->addItems(databaseLines);
    backup_ = new QListWidget(this);
    backup_->setObjectName(QStringLiteral("ListBoxMentoFajl"));
    backup_->addItems(backupLines);
    left->setBuddy(database_);
    right->setBuddy(backup_);
    grid->addWidget(left, 0, 0);
    grid->addWidget(right, 0, 1);
    grid->addWidget(database_, 1, 0);
    grid->addWidget(backup_, 1, 1);
    // Stretch factor 1 gives the two lists all the extra height; the button row keeps its size.
    layout->addLayout(grid, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    go_ = new QPushButton(QStringLiteral("Mehet"), this);
    go_->setObjectName(QStringLiteral("BtnMehet"));
    row->addWidget(go_);
    layout->addLayout(row);
    connect(go_, &QPushButton::clicked, this, &QDialog::accept);
    setOkButton(go_);
    resize(640, 360);
}
