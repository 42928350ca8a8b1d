/*
 * Builds the editor group of one payment kind, cash ("Kp", "Készpénz") or transfer ("B",
 * "Átutalás"). It holds a journal, a debit and a credit edit and a numbering-mode combo in a form
 * layout. Object names are formed from the part, and every widget is a child of the returned box.
 */
#include "PostingRuleGroup.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace {

QLineEdit* makeEdit(QWidget* parent, const QString& name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // The caps match the columns: 8 for the CHAR(8) accounts of KONTSZAB, 2 for the journal.
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

PostingRuleGroup PostingRuleGroup::make(QWidget* parent, bool cash, const QStringList& modes) {
    const QString part = cash ? QStringLiteral("Kp") : QStringLiteral("B");
    PostingRuleGroup g;
    g.box = new QGroupBox(cash ? QStringLiteral("Készpénz") : QStringLiteral("Átutalás"), parent);
    g.box->setObjectName(cash ? QStringLiteral("GroupKP") : QStringLiteral("GroupAtut"));
    g.journal = makeEdit(g.box, QStringLiteral("Edit%1Naplo").arg(part), 2);
    g.debit = makeEdit(g.box, QStringLiteral("Edit%1Tart").arg(part), 8);
    g.credit = makeEdit(g.box, QStringLiteral("Edit%1Kov").arg(part), 8);
    g.mode = new QComboBox(g.box);
    g.mode->setObjectName(QStringLiteral("CB%1BszMod").arg(part));
    g.mode->addItems(modes);
    // No mode is selected at first, so an article without a rule does not show the first mode as
    // if it were stored.
    g.mode->setCurrentIndex(-1);
    QLineEdit* journal = g.journal;
    // textEdited fires only on user edits, not on setText, so this upper-casing does not call
    // itself again. The cursor is restored because setText moves it to the end.
    QObject::connect(journal, &QLineEdit::textEdited, journal, [journal](const QString& text) {
        const int pos = journal->cursorPosition();
        journal->setText(text.toUpper());
        journal->setCursorPosition(pos);
    });
    auto* form = new QFormLayout(g.box);
    form->addRow(QStringLiteral("Napló:"), g.journal);
    form->addRow(QStringLiteral("Tartozik:"), g.debit);
    form->addRow(QStringLiteral("Követel:"), g.credit);
    form->addRow(QStringLiteral("Biz.szám a könyvelésben:"), g.mode);
    return g;
}
