/*
 * Replaces one prompt with a window of its own: a Folder request captioned "Floppy csere" gets a
 * text, a folder field and a browse button. Every other request is passed on to QtPrompts
 * unchanged. The answer is Ok with the trimmed folder only when the dialog was accepted with a
 * non-blank folder; otherwise it is Cancel with empty text.
 */
#include "MentvisPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

prompt::Answer MentvisPrompts::ask(const prompt::Request& r) {
    // The caption is matched exactly, so a request with any other caption gets the standard
    // QtPrompts dialog.
    if (r.kind != prompt::Kind::Folder || r.caption != QLatin1String("Floppy csere")) return QtPrompts::ask(r);
    QDialog box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("FloppyCsere"));
    box.setWindowTitle(r.caption);
    auto* layout = new QVBoxLayout(&box);
    // Windows line ends in the request text become plain newlines, so the label does not show
    // doubled breaks.
    layout->addWidget(new QLabel(QString(r.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), &box));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Mappa:"), &box));
    auto* folder = new QLineEdit(r.value, &box);
    folder->setObjectName(QStringLiteral("EditMappa"));
    row->addWidget(folder, 1);
    auto* browse = new QPushButton(QStringLiteral("Tallózás..."), &box);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Mégsem"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    // The lambda captures box, folder and r by reference. It can only run while box.exec() below
    // is running, and those locals are still alive then.
    QObject::connect(browse, &QPushButton::clicked, &box, [&] {
        // The folder chooser opens at the folder currently typed in the field, not at the one
        // first proposed.
        const QString chosen = QFileDialog::getExistingDirectory(&box, r.caption, folder->text(), QFileDialog::DontUseNativeDialog);
        if (!chosen.isEmpty()) folder->setText(chosen);
    });
    box.resize(480, 140);
    prompt::Answer a;
    // A folder field left blank, or holding only spaces, counts as Cancel even if OK was pressed.
    const bool ok = box.exec() == QDialog::Accepted && !folder->text().trimmed().isEmpty();
    a.button = ok ? prompt::Button::Ok : prompt::Button::Cancel;
    a.text = ok ? folder->text().trimmed() : QString();
    return a;
}
