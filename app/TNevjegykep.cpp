/*
 * Builds the about box from a centred title, a word-wrapped description and a centred OK button,
 * stacked top to bottom in one vertical layout. OK closes the dialog through accept() and is also
 * handed to the base dialog as its OK button.
 */
#include "TNevjegykep.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TNevjegykep::TNevjegykep(QWidget* parent) : BaseDialog(parent, WindowKind::Message) {
    setWindowTitle(QStringLiteral("Névjegy"));
    setObjectName(QStringLiteral("TNevjegykep"));
    setHelpTopic(QStringLiteral("tartalom"));
    auto* title = new QLabel(QStringLiteral("<h2>Bilvora</h2>"), this);
    title->setObjectName(QStringLiteral("LabelCim"));
    auto* text = new QLabel(QStringLiteral("Számlázó program kisvállalkozások részére\n\nVerzió: V8.15\n\n"
                                           "Segédprogramok: Listerv (listák), Mentvis (mentés, töltés), "
                                           "Dbkarban (adatbázis karbantartás)"),
                            this);
    // Without word wrap, the long line naming the helper programs would force the label wider than
    // the minimum width set at the end.
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("LabelSzoveg"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtnOK"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(text);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setOkButton(ok);
    setMinimumWidth(380);
}
