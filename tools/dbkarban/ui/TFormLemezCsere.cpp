/*
 * Builds the disk question that the copy asks before each piece. It shows a heading with the disk
 * number, a total line shown only when the count is known, a wipe option shown only when offered,
 * and the Rendben and Megszakitás buttons. ask() is the entry point: it runs the dialog on the
 * stack and returns both whether to go on and whether to wipe.
 */
#include "TFormLemezCsere.h"

#include "BackupCopy.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TFormLemezCsere::TFormLemezCsere(int disk, int count, bool wipeOffered, QWidget* parent)
    : BaseDialog(parent), wipeOffered_(wipeOffered) {
    setObjectName(QStringLiteral("TFormLemezCsere"));
    setWindowTitle(QStringLiteral("QardoZIP"));
    // A title without window buttons: the disk question is answered with one of its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    auto* ask =
        new QLabel(QStringLiteral("Kérem a ") + QString::number(disk) + QStringLiteral(".Lemezt"), this);
    ask->setObjectName(QStringLiteral("LabelLemez"));
    QFont big = ask->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    ask->setFont(big);
    ask->setAlignment(Qt::AlignCenter);
    layout->addWidget(ask);
    auto* total = new QLabel(QStringLiteral("(összesen ") + QString::number(count) + QLatin1Char(')'), this);
    total->setObjectName(QStringLiteral("LabelOsszesen"));
    total->setAlignment(Qt::AlignCenter);
    // A count of 0 means the count is not known, so the line is hidden rather than showing
    // "(összesen 0)".
    total->setVisible(count > 0);
    layout->addWidget(total);
    wipe_ = new QCheckBox(QString::fromUtf8(dbkarban::kWipeOption), this);
    wipe_->setObjectName(QStringLiteral("CheckBoxTorles"));
    // Ticked even when hidden; wipe() ignores the tick unless the option was offered.
    wipe_->setChecked(true);
    wipe_->setVisible(wipeOffered);
    layout->addWidget(wipe_);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Rendben"), this);
    ok->setObjectName(QStringLiteral("BtnRendben"));
    auto* stop = new QPushButton(QStringLiteral("Megszakitás"), this);
    stop->setObjectName(QStringLiteral("BtnMegszakitas"));
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(stop);
    row->addStretch(1);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(stop, &QPushButton::clicked, this, &QDialog::reject);
    setOkButton(ok);
    ok->setDefault(true);
    adjustSize();
    // adjustSize fits the contents first, then the width is raised to at least 340 px: a 290 px
    // fit becomes 340, while a 400 px fit stays 400.
    resize(std::max(width(), 340), height());
}

bool TFormLemezCsere::wipe() const {
    // Both conditions are needed, because a hidden checkbox still carries its default tick.
    return wipeOffered_ && wipe_->isChecked();
}

bool TFormLemezCsere::ask(int disk, int count, bool wipeOffered, bool& wipe, QWidget* parent) {
    TFormLemezCsere w(disk, count, wipeOffered, parent);
    const bool go = w.exec() == QDialog::Accepted;
    // A rejected dialog never reports a wipe, even with the box ticked, so the caller does not
    // wipe on cancel.
    wipe = go && w.wipe();
    return go;
}
