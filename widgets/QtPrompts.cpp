/*
 * Turns a prompt::Request into a modal Qt dialog and returns the user's choice as a
 * prompt::Answer. ask picks the dialog by the request's kind: a QMessageBox for messages and
 * questions, a QInputDialog for text input, and a non-native QFileDialog for opening, saving and
 * choosing folders. The helper functions translate between the program's button values and
 * QMessageBox's standard buttons, and give each button its Hungarian caption. Each dialog is
 * parented to the active window, if there is one, and lives only for the call.
 */
#include "QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace {

/// Room a window manager's title bar takes besides the caption: the window icon and the
/// minimise, maximise and close buttons, with their margins.
constexpr int kTitleBarExtra = 160;

// Maps a program button to the QMessageBox standard button added for it; None gives NoButton, so
// no standard role is attached.
QMessageBox::StandardButton toStandard(prompt::Button b) {
    switch (b) {
    case prompt::Button::Ok: return QMessageBox::Ok;
    case prompt::Button::Cancel: return QMessageBox::Cancel;
    case prompt::Button::Yes: return QMessageBox::Yes;
    case prompt::Button::No: return QMessageBox::No;
    case prompt::Button::Abort: return QMessageBox::Abort;
    case prompt::Button::Retry: return QMessageBox::Retry;
    case prompt::Button::Ignore: return QMessageBox::Ignore;
    case prompt::Button::None: break;
    }
    return QMessageBox::NoButton;
}

// Inverse of toStandard, taking an int so the result of standardButton() fits; any other value,
// such as NoButton when clickedButton() is null, counts as Cancel.
prompt::Button fromStandard(int b) {
    switch (b) {
    case QMessageBox::Ok: return prompt::Button::Ok;
    case QMessageBox::Cancel: return prompt::Button::Cancel;
    case QMessageBox::Yes: return prompt::Button::Yes;
    case QMessageBox::No: return prompt::Button::No;
    case QMessageBox::Abort: return prompt::Button::Abort;
    case QMessageBox::Retry: return prompt::Button::Retry;
    case QMessageBox::Ignore: return prompt::Button::Ignore;
    default: return prompt::Button::Cancel;
    }
}

// Caption of each button; an "&" marks the letter that works as the button's keyboard mnemonic,
// and None gives an empty string.
QString buttonText(prompt::Button b) {
    switch (b) {
    case prompt::Button::Ok: return QStringLiteral("OK");
    case prompt::Button::Cancel: return QStringLiteral("Mégsem");
    case prompt::Button::Yes: return QStringLiteral("&Igen");
    case prompt::Button::No: return QStringLiteral("&Nem");
    case prompt::Button::Abort: return QStringLiteral("Megszakítás");
    case prompt::Button::Retry: return QStringLiteral("Újra");
    case prompt::Button::Ignore: return QStringLiteral("Kihagyás");
    case prompt::Button::None: break;
    }
    return {};
}

} // namespace

prompt::Answer QtPrompts::ask(const prompt::Request& r) {
    // With no active window this is null and the dialog becomes a top-level window of its own.
    QWidget* parent = QApplication::activeWindow();
    prompt::Answer a;
    switch (r.kind) {
    case prompt::Kind::Message:
    case prompt::Kind::Question: {
        QMessageBox box(parent);
        box.setWindowTitle(r.caption);
        box.setText(r.text);
        switch (r.icon) {
        case prompt::Icon::Information: box.setIcon(QMessageBox::Information); break;
        case prompt::Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case prompt::Icon::Error: box.setIcon(QMessageBox::Critical); break;
        case prompt::Icon::Question: box.setIcon(QMessageBox::Question); break;
        case prompt::Icon::None: break;
        }
        // A request without buttons still gets an OK button, so the box can always be closed by a
        // click.
        QList<prompt::Button> buttons = r.buttons.isEmpty() ? QList<prompt::Button>{prompt::Button::Ok} : r.buttons;
        for (prompt::Button b : buttons) {
            QPushButton* pb = box.addButton(toStandard(b));
            pb->setText(buttonText(b));
            // When defaultButton is not among the buttons, this loop sets no default button.
            if (b == r.defaultButton) box.setDefaultButton(pb);
        }
        // A caption wider than the box is cut by the title bar ("Hib…és"): the box is made wide
        // enough for the caption besides the title bar's icon and buttons.
        QFont titleFont = box.font();
        titleFont.setBold(true);
        // Example: a caption 240 pixels wide in the bold font asks for 240 + 160 = 400 pixels.
        const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(r.caption) + kTitleBarExtra;
        // The spacer goes into a new row below all the grid's cells and spans every column; it
        // adds no height, but its width becomes the grid's minimum width. If the layout is not a
        // QGridLayout, the box keeps its natural width.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                          1, grid->columnCount());
        box.exec();
        // Message and question requests return here with the clicked button mapped back, so they
        // never reach the file-name rule at the end.
        a.button = fromStandard(box.standardButton(box.clickedButton()));
        return a;
    }
    case prompt::Kind::Input: {
        QInputDialog box(parent);
        box.setWindowTitle(r.caption);
        box.setLabelText(r.text);
        box.setTextValue(r.value);
        if (r.secret) box.setTextEchoMode(QLineEdit::Password);
        box.setOkButtonText(buttonText(prompt::Button::Ok));
        box.setCancelButtonText(buttonText(prompt::Button::Cancel));
        const bool ok = box.exec() == QDialog::Accepted;
        a.button = ok ? prompt::Button::Ok : prompt::Button::Cancel;
        // On cancel the text is the request's starting value, so callers can read text in either
        // case.
        a.text = ok ? box.textValue() : r.value;
        return a;
    }
    case prompt::Kind::OpenFile:
    case prompt::Kind::SaveFile:
    case prompt::Kind::Folder: {
        // The toolkit's own dialog with Hungarian texts (a desktop's dialog would speak the
        // desktop's language, or none at all on a machine without one).
        QFileDialog box(parent, r.caption, r.kind == prompt::Kind::SaveFile ? r.value : r.folder, r.filter);
        box.setOption(QFileDialog::DontUseNativeDialog);
        QString accept = QStringLiteral("&Megnyitás");
        if (r.kind == prompt::Kind::SaveFile) {
            box.setFileMode(QFileDialog::AnyFile);
            box.setAcceptMode(QFileDialog::AcceptSave);
            accept = QStringLiteral("Men&tés");
        } else if (r.kind == prompt::Kind::Folder) {
            box.setFileMode(QFileDialog::Directory);
            box.setOption(QFileDialog::ShowDirsOnly);
            accept = QStringLiteral("&Kiválasztás");
        } else {
            box.setFileMode(QFileDialog::ExistingFile);
            // Only an open preselects value as the chosen file.
            if (!r.value.isEmpty()) box.selectFile(r.value);
        }
        if (!r.selectedFilter.isEmpty()) box.selectNameFilter(r.selectedFilter);
        if (!r.defaultSuffix.isEmpty()) box.setDefaultSuffix(r.defaultSuffix);
        // The texts last: changing the modes puts the toolkit's own back.
        box.setLabelText(QFileDialog::LookIn, QStringLiteral("Hely:"));
        box.setLabelText(QFileDialog::FileName, r.kind == prompt::Kind::Folder ? QStringLiteral("Mappa:") : QStringLiteral("Fájlnév:"));
        box.setLabelText(QFileDialog::FileType, QStringLiteral("Fájltípus:"));
        box.setLabelText(QFileDialog::Accept, accept);
        box.setLabelText(QFileDialog::Reject, QStringLiteral("&Mégsem"));
        // Only the first selected file is kept; a cancelled dialog leaves text empty.
        if (box.exec() == QDialog::Accepted && !box.selectedFiles().isEmpty()) a.text = box.selectedFiles().constFirst();
        break;
    }
    }
    // The file kinds end here: an empty path counts as Cancel, and any path counts as Ok.
    a.button = a.text.isEmpty() ? prompt::Button::Cancel : prompt::Button::Ok;
    return a;
}
