/*
 * Builds the frame of the element dialogs. The constructor puts a form into the dialog's vertical
 * layout, addGeometry and addFontFields add rows to that form, and finish appends the edit buttons
 * and the confirm row beneath it, so finish comes last. Each geometry spin box is kept with its
 * role and the value it first showed, and editedBox maps the boxes back onto the original
 * rectangle. The buttons call the derived class's apply, copyToClipboard and pasteFromClipboard
 * before closing.
 */
#include "ElementDialogFrame.h"

#include "Launcher.h"
#include "Prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace designer {

namespace {

// Maps a caption's prefix to a role: "Magasság" or "Vastagság" gives 0 (height), "Szélesség" gives
// 1 (width), "X " gives 2, and any other caption gives 3 (y). The role indexes the object names
// and geometryRole_.
int roleOf(const QString& caption) {
    // A report line's thickness is its box's height.
    if (caption.startsWith(QStringLiteral("Magasság")) || caption.startsWith(QStringLiteral("Vastagság")))
        return 0;
    if (caption.startsWith(QStringLiteral("Szélesség"))) return 1;
    if (caption.startsWith(QStringLiteral("X "))) return 2;
    return 3;
}

} // namespace

ElementDialogFrame::ElementDialogFrame(const QString& title, const QString& deleteCaption, const QRect& box,
                                       QWidget* parent)
    : BaseDialog(parent), deleteCaption_(deleteCaption), form_(new QFormLayout), original_(box) {
    setWindowTitle(title);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form_);
}

void ElementDialogFrame::addGeometry(const QList<std::pair<QString, Range>>& fields) {
    for (const auto& [caption, range] : fields) {
        auto* spin = new QSpinBox(this);
        spin->setRange(range.min, range.max);
        const int role = roleOf(caption);
        const int value = role == 0   ? original_.height()
                          : role == 1 ? original_.width()
                          : role == 2 ? original_.x()
                                      : original_.y();
        spin->setValue(value);
        // The value is recorded after setValue has clamped it into the range. For example, a
        // height of 5000 in a range of 1 to 2000 is recorded as 2000, so editedBox can tell a
        // field left untouched.
        shown_ << spin->value();
        static const char* names[] = {"SEMagassag", "SESzelesseg", "SEXpoz", "SEYpoz"};
        spin->setObjectName(QLatin1String(names[role]));
        form_->addRow(caption, spin);
        geometry_ << spin;
        geometryRole_ << role;
    }
}

void ElementDialogFrame::addFontFields(const FontChoice& font, int maxSize) {
    auto* box = new QGroupBox(QStringLiteral("Betü"), this);
    box->setObjectName(QStringLiteral("GBBetu"));
    auto* f = new QFormLayout(box);
    fontName_ = new QComboBox(box);
    fontName_->setObjectName(QStringLiteral("CBBetuNev"));
    fontName_->setEditable(true);
    fontName_->addItems({QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
                         QStringLiteral("Courier New"), QStringLiteral("Helvetica"),
                         QStringLiteral("Courier")});
    fontName_->setCurrentText(font.name);
    fontSize_ = new QSpinBox(box);
    fontSize_->setObjectName(QStringLiteral("SEBetuMeret"));
    fontSize_->setRange(1, maxSize);
    // Sizes below 1 show as 1; setRange has already capped them at maxSize.
    fontSize_->setValue(std::max(1, font.size));
    bold_ = new QCheckBox(QStringLiteral("Félkövér"), box);
    bold_->setObjectName(QStringLiteral("CBFelkover"));
    bold_->setChecked(font.bold);
    italic_ = new QCheckBox(QStringLiteral("Dőlt"), box);
    italic_->setObjectName(QStringLiteral("CBDolt"));
    italic_->setChecked(font.italic);
    underline_ = new QCheckBox(QStringLiteral("Aláhúzott"), box);
    underline_->setObjectName(QStringLiteral("CBAlahuzott"));
    underline_->setChecked(font.underline);
    f->addRow(QStringLiteral("Név:"), fontName_);
    f->addRow(QStringLiteral("Méret:"), fontSize_);
    auto* styles = new QHBoxLayout;
    styles->addWidget(bold_);
    styles->addWidget(italic_);
    styles->addWidget(underline_);
    f->addRow(styles);
    form_->addRow(box);
}

FontChoice ElementDialogFrame::fontChoice() const {
    FontChoice c;
    // Without font fields, the default FontChoice comes back with an empty name and size 8.
    if (!fontName_) return c;
    c.name = fontName_->currentText().trimmed();
    c.size = fontSize_->value();
    c.bold = bold_->isChecked();
    c.italic = italic_->isChecked();
    c.underline = underline_->isChecked();
    return c;
}

QRect ElementDialogFrame::editedBox() const {
    QRect box = original_;
    for (int i = 0; i < geometry_.size(); ++i) {
        const int v = geometry_[i]->value();
        if (keepUntouched_ && v == shown_[i]) continue;
        switch (geometryRole_[i]) {
        case 0:
            // setHeight and setWidth keep the top-left corner, while moveLeft and moveTop keep the
            // size, so the result does not depend on field order.
            box.setHeight(v);
            break;
        case 1:
            box.setWidth(v);
            break;
        case 2:
            box.moveLeft(v);
            break;
        default:
            box.moveTop(v);
            break;
        }
    }
    return box;
}

void ElementDialogFrame::finish(bool clipboardFilled) {
    auto* edits = new QHBoxLayout;
    auto button = [&](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        edits->addWidget(b);
        return b;
    };
    QPushButton* cut = button(QStringLiteral("Kivágás"), QStringLiteral("BtnKivagas"));
    QPushButton* copy = button(QStringLiteral("Másolás"), QStringLiteral("BtnMasolas"));
    QPushButton* paste = button(QStringLiteral("Beillesztés"), QStringLiteral("BtnBeillesztes"));
    QPushButton* del = button(deleteCaption_, QStringLiteral("BtnTorles"));
    paste->setEnabled(clipboardFilled);
    // The fields are applied before copying so that the clipboard gets the edited element. Closing
    // with Delete then leaves its removal to the caller.
    connect(cut, &QPushButton::clicked, this, [this] {
        apply();
        copyToClipboard();
        done(Delete);
    });
    connect(copy, &QPushButton::clicked, this, [this] {
        apply();
        copyToClipboard();
        accept();
    });
    connect(paste, &QPushButton::clicked, this, [this] {
        apply();
        pasteFromClipboard();
        accept();
    });
    // Deleting applies nothing, since the element is going away.
    connect(del, &QPushButton::clicked, this, [this] { done(Delete); });
    // Relies on the QVBoxLayout set in the constructor being the dialog's layout.
    auto* v = static_cast<QVBoxLayout*>(layout());
    v->addLayout(edits);
    QPushButton *ok = nullptr, *cancel = nullptr;
    QHBoxLayout* row = confirmRow(ok, cancel, [this] {
        apply();
        accept();
    });
    // help_ is read here, so setHelpText must be called before finish for the button to appear.
    if (!help_.isEmpty()) {
        auto* help = new QPushButton(QStringLiteral("&Súgó"), this);
        help->setObjectName(QStringLiteral("BitBtnSugo"));
        help->setAutoDefault(false);
        connect(help, &QPushButton::clicked, this, [this] { prompt::message(windowTitle(), help_); });
        row->addWidget(help);
    }
    v->addLayout(row);
}

bool ElementDialogFrame::handleDialogKey(QKeyEvent* event) {
    // Only unmodified F12 and F2 are handled here; every other key goes to BaseDialog.
    if (event->type() == QEvent::KeyPress && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_F12) {
            launcher::start(QStringLiteral("command.com"));
            return true;
        }
        if (event->key() == Qt::Key_F2) {
            if (QWidget* w = QApplication::focusWidget()) {
                // A synthetic Down press goes to the focused widget, so a spin box steps down and
                // a combo box moves to its next item. F2 is consumed even when nothing has focus.
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QApplication::sendEvent(w, &down);
            }
            return true;
        }
    }
    return BaseDialog::handleDialogKey(event);
}

} // namespace designer
