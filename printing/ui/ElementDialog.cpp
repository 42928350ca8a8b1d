#include "ElementDialog.h"

#include "Launcher.h"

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

namespace {

int roleOf(const QString& caption) {
    if (caption.startsWith(QStringLiteral("Magasság"))) return 0;
    if (caption.startsWith(QStringLiteral("Szélesség"))) return 1;
    if (caption.startsWith(QStringLiteral("X "))) return 2;
    return 3;
}

} // namespace

ElementDialog::ElementDialog(design::DesignElement& element, design::ElementClipboard& clipboard,
                             const layout::FontScale& scale, const QString& title, const QString& deleteCaption,
                             QWidget* parent)
    : BaseDialog(parent), element_(element), clipboard_(clipboard), scale_(scale), form_(new QFormLayout) {
    setWindowTitle(title);
    original_ = element.box();
    originalDirection_ = element.direction();
    auto* v = new QVBoxLayout(this);
    v->addLayout(form_);
    setProperty("deleteCaption", deleteCaption);
}

void ElementDialog::addGeometry(const QList<std::pair<QString, Range>>& fields) {
    for (const auto& [caption, range] : fields) {
        auto* spin = new QSpinBox(this);
        spin->setRange(range.min, range.max);
        const int role = roleOf(caption);
        const int value = role == 0 ? original_.height() : role == 1 ? original_.width() : role == 2 ? original_.x() : original_.y();
        spin->setValue(value);
        static const char* names[] = {"SEMagassag", "SESzelesseg", "SEXpoz", "SEYpoz"};
        spin->setObjectName(QLatin1String(names[role]));
        form_->addRow(caption, spin);
        geometry_ << spin;
        geometryRole_ << role;
    }
}

void ElementDialog::addFontFields() {
    auto* box = new QGroupBox(QStringLiteral("Betü"), this);
    box->setObjectName(QStringLiteral("GBBetu"));
    auto* f = new QFormLayout(box);
    fontName_ = new QComboBox(box);
    fontName_->setObjectName(QStringLiteral("CBBetuNev"));
    fontName_->setEditable(true);
    fontName_->addItems({QStringLiteral("Arial"), QStringLiteral("Times New Roman"), QStringLiteral("Courier New"),
                         QStringLiteral("Helvetica"), QStringLiteral("Courier")});
    fontName_->setCurrentText(element_.e.fontName);
    fontSize_ = new QSpinBox(box);
    fontSize_->setObjectName(QStringLiteral("SEBetuMeret"));
    fontSize_->setRange(1, 255);
    fontSize_->setValue(std::max(1, scale_.toFile(element_.e.fontSize)));
    bold_ = new QCheckBox(QStringLiteral("Félkövér"), box);
    bold_->setObjectName(QStringLiteral("CBFelkover"));
    bold_->setChecked(element_.e.style & layout::Bold);
    italic_ = new QCheckBox(QStringLiteral("Dőlt"), box);
    italic_->setObjectName(QStringLiteral("CBDolt"));
    italic_->setChecked(element_.e.style & layout::Italic);
    underline_ = new QCheckBox(QStringLiteral("Aláhúzott"), box);
    underline_->setObjectName(QStringLiteral("CBAlahuzott"));
    underline_->setChecked(element_.e.style & layout::Underline);
    f->addRow(QStringLiteral("Név:"), fontName_);
    f->addRow(QStringLiteral("Méret:"), fontSize_);
    auto* styles = new QHBoxLayout;
    styles->addWidget(bold_);
    styles->addWidget(italic_);
    styles->addWidget(underline_);
    f->addRow(styles);
    form_->addRow(box);
}

void ElementDialog::finish() {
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
    QPushButton* del = button(property("deleteCaption").toString(), QStringLiteral("BtnTorles"));
    paste->setEnabled(!clipboard_.empty());
    connect(cut, &QPushButton::clicked, this, [this] {
        apply();
        clipboard_.copy(element_);
        done(Delete);
    });
    connect(copy, &QPushButton::clicked, this, [this] {
        apply();
        clipboard_.copy(element_);
        accept();
    });
    connect(paste, &QPushButton::clicked, this, [this] {
        apply();
        clipboard_.pasteOnto(element_);
        accept();
    });
    connect(del, &QPushButton::clicked, this, [this] { done(Delete); });
    static_cast<QVBoxLayout*>(layout())->addLayout(edits);
    QPushButton *ok = nullptr, *cancel = nullptr;
    static_cast<QVBoxLayout*>(layout())->addLayout(confirmRow(ok, cancel, [this] {
        apply();
        accept();
    }));
}

void ElementDialog::apply() {
    applyFields();
    if (fontName_) {
        element_.e.fontName = fontName_->currentText().trimmed().left(layout::kMaxFontName);
        element_.e.fontSize = static_cast<std::uint8_t>(std::clamp(scale_.toInternal(fontSize_->value()), 1, 255));
        std::uint8_t style = 0;
        if (bold_->isChecked()) style |= layout::Bold;
        if (italic_->isChecked()) style |= layout::Italic;
        if (underline_->isChecked()) style |= layout::Underline;
        element_.e.style = style;
        element_.e.size = element_.e.fontSize; // texts keep a copy of their font size
    }
    // The box is only rewritten when its pixels or direction changed, so that an untouched box
    // keeps its exact units.
    QRect box = original_;
    for (int i = 0; i < geometry_.size(); ++i) {
        const int v = geometry_[i]->value();
        switch (geometryRole_[i]) {
        case 0: box.setHeight(v); break;
        case 1: box.setWidth(v); break;
        case 2: box.moveLeft(v); break;
        default: box.moveTop(v); break;
        }
    }
    if (box != original_ || direction() != originalDirection_) element_.setBox(box, direction());
}

bool ElementDialog::handleDialogKey(QKeyEvent* event) {
    if (event->type() == QEvent::KeyPress && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_F12) {
            launcher::start(QStringLiteral("command.com"));
            return true;
        }
        if (event->key() == Qt::Key_F2) {
            if (QWidget* w = QApplication::focusWidget()) {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QApplication::sendEvent(w, &down);
            }
            return true;
        }
    }
    return BaseDialog::handleDialogKey(event);
}
