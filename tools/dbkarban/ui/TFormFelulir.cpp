/*
 * Builds the modal overwrite question: a bold heading, the two companion paths side by side above
 * read-only views of their contents, and two buttons wired to accept and reject. The caller runs
 * it with exec() and takes acceptance as leave to overwrite. The refusal button is the default and
 * holds the focus, so pressing Enter without choosing declines.
 */
#include "TFormFelulir.h"

#include "BackupCopy.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes one read-only pane filled with what dbkarban::readCompanion returns for `path`. It gets
// the object name `name` so it can be looked up. The full native path goes in its tooltip, since
// the label above it may be cut short.
QPlainTextEdit* companionView(QWidget* parent, const char* name, const QString& path) {
    auto* e = new QPlainTextEdit(dbkarban::readCompanion(path), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setToolTip(QDir::toNativeSeparators(path));
    return e;
}

} // namespace

TFormFelulir::TFormFelulir(const QString& sourceCompanion, const QString& targetCompanion, QWidget* parent)
    : BaseDialog(parent) {
    setObjectName(QStringLiteral("TFormFelulir"));
    setWindowTitle(QStringLiteral("Felülirható?"));
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(QStringLiteral("Felülirható?"), this);
    question->setObjectName(QStringLiteral("LabelKerdes"));
    QFont big = question->font();
    big.setBold(true);
    // The heading scales from the label's own font, so a 10 pt platform font becomes 13 pt.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    question->setFont(big);
    question->setAlignment(Qt::AlignCenter);
    layout->addWidget(question);
    auto* grid = new QGridLayout;
    auto* left = new QLabel(QDir::toNativeSeparators(sourceCompanion), this);
    left->setObjectName(QStringLiteral("LabelForras"));
    auto* right = new QLabel(QDir::toNativeSeparators(targetCompanion), this);
    right->setObjectName(QStringLiteral("LabelCel"));
    // A long path is cut at the column's edge instead of widening the window.
    for (QLabel* l : {left, right})
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(left, 0, 0);
    grid->addWidget(right, 0, 1);
    grid->addWidget(companionView(this, "MemoForras", sourceCompanion), 1, 0);
    grid->addWidget(companionView(this, "MemoCel", targetCompanion), 1, 1);
    // Stretch factor 1 gives the grid, and so the two text views, all the extra height when the
    // dialog grows.
    layout->addLayout(grid, 1);
    auto* row = new QHBoxLayout;
    auto* yes = new QPushButton(QStringLiteral("&Rendben, Felülirható"), this);
    yes->setObjectName(QStringLiteral("BitBtnOK"));
    auto* no = new QPushButton(QStringLiteral("&Mégsem, nem irható felül"), this);
    no->setObjectName(QStringLiteral("BitBtnMegsem"));
    row->addStretch(1);
    row->addWidget(yes);
    row->addWidget(no);
    layout->addLayout(row);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    // The default and the focus are set after this call, so they end up on `no` whatever
    // BaseDialog does with `yes`.
    setOkButton(yes);
    // Overwriting is not the default: the focus is on the refusal.
    no->setDefault(true);
    no->setFocus();
    resize(620, 320);
}
