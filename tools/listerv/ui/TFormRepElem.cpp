/*
 * Builds the property dialog for one report layout element on the shared element dialog frame and
 * writes the edited values back into that element. The constructor reads the element's kind and
 * creates only the widgets that kind uses, each filled from the element; addAlignment and
 * addBorder add the shared rows. apply() checks which widget pointers were set and copies only
 * those values back, so the kind decides which properties are written, while the box is always
 * written. Copy and paste go through the clipboard shared with the editor.
 */
#include "TFormRepElem.h"

#include "Prompt.h"
#include "ReportEditing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace listerv {

namespace {

// Window title per kind; any kind other than Field, Picture or Line, the text kind included, gets
// the fixed text title.
QString titleOf(ElementKind kind) {
    switch (kind) {
    case ElementKind::Field:
        return QStringLiteral("Adat mező");
    case ElementKind::Picture:
        return QStringLiteral("Kép");
    case ElementKind::Line:
        return QStringLiteral("Vonal");
    default:
        return QStringLiteral("Fix szöveg");
    }
}

QString deleteCaptionOf(ElementKind kind) {
    switch (kind) {
    case ElementKind::Field:
        return QStringLiteral("Adat mező elem törlése");
    case ElementKind::Picture:
        return QStringLiteral("Kép elem törlése");
    case ElementKind::Line:
        return QStringLiteral("Vonal elem törlése");
    default:
        return QStringLiteral("TXT elem törlése");
    }
}

const QString kHelp = QStringLiteral(
    "Az értékek képpontban, 1-es nagyításon értendők.\n"
    "Kivágás: az elem a vágólapra kerül és törlődik. Másolás: az elem a vágólapra kerül.\n"
    "Beillesztés: a vágólapon lévő elem szövege, mérete, betűje, kerete, igazítása és tördelése "
    "erre az elemre kerül, a helye marad.");

} // namespace

TFormRepElem::TFormRepElem(LayoutElement& element, ElementClipboard& clipboard, const QStringList& fields,
                           const QString& folder, QWidget* parent)
    : ElementDialogFrame(titleOf(element.kind()), deleteCaptionOf(element.kind()),
                         QRect(element.left, element.top, element.width, element.height), parent),
      element_(element), clipboard_(clipboard) {
    setObjectName(QStringLiteral("TFormRepElem"));
    setHelpText(kHelp);
    setKeepUntouchedGeometry(true);
    const ElementKind kind = element.kind();
    // The font is copied into a FontChoice so that the font rows start from the element's current
    // font.
    designer::FontChoice font{element.font.name, element.font.size, element.font.bold, element.font.italic,
                              element.font.underline};
    // Rows in the order height, width, X, Y, each with its allowed range, e.g. a height from 5 to
    // 400; the Line kind uses its own list whose first row is the thickness, from 1 to 50.
    const QList<std::pair<QString, Range>> geometry = {{QStringLiteral("Magasság:"), {5, 400}},
                                                       {QStringLiteral("Szélesség"), {5, 600}},
                                                       {QStringLiteral("X pozició"), {1, 700}},
                                                       {QStringLiteral("Y pozició:"), {1, 500}}};
    switch (kind) {
    case ElementKind::Field: {
        field_ = new QComboBox(this);
        field_->setObjectName(QStringLiteral("CBAdatAzon"));
        field_->setEditable(true);
        field_->addItems(fields);
        // A caption of the form "[name]format" is split at the first ']': "[NEV]#0.00" gives close
        // 4, so the combo shows "[NEV]" and the format field "#0.00". A caption without a leading
        // '[' goes whole into the combo with an empty format, and so does "]x", whose close is 0.
        const int close = element.caption.indexOf(QLatin1Char(']'));
        const bool named = element.caption.startsWith(QLatin1Char('[')) && close > 0;
        field_->setCurrentText(named ? element.caption.left(close + 1) : element.caption);
        form()->addRow(QStringLiteral("Adat azonosító:"), field_);
        format_ = new QLineEdit(named ? element.caption.mid(close + 1) : QString(), this);
        format_->setObjectName(QStringLiteral("EdFormatum"));
        form()->addRow(QStringLiteral("Formátum:"), format_);
        addFontFields(font);
        addAlignment();
        addBorder();
        addGeometry(geometry);
        break;
    }
    case ElementKind::Picture: {
        text_ = new QLineEdit(element.caption, this);
        text_->setObjectName(QStringLiteral("EdFajl"));
        auto* browse = new QPushButton(QStringLiteral("tallózás"), this);
        browse->setObjectName(QStringLiteral("BtnTallozas"));
        browse->setAutoDefault(false);
        // The lambda captures folder by value because the constructor's reference parameter no
        // longer exists when the button is clicked. An empty result, as from a cancelled file
        // dialog, leaves the path unchanged.
        connect(browse, &QPushButton::clicked, this, [this, folder] {
            const QString chosen =
                prompt::openFile(QStringLiteral("Kép fájl"), folder, QStringLiteral("bmp fájlok (*.bmp)"));
            if (!chosen.isEmpty()) text_->setText(chosen);
        });
        auto* row = new QHBoxLayout;
        row->addWidget(text_);
        row->addWidget(browse);
        form()->addRow(QStringLiteral("Fájl:"), row);
        addBorder();
        addGeometry(geometry);
        break;
    }
    // A line gets no text, font, alignment or border rows, only its four geometry rows, so apply()
    // writes only its box.
    case ElementKind::Line:
        addGeometry({{QStringLiteral("Vastagság:"), {1, 50}},
                     {QStringLiteral("Szélesség"), {5, 600}},
                     {QStringLiteral("X pozició"), {1, 700}},
                     {QStringLiteral("Y pozició:"), {1, 500}}});
        break;
    default:
        text_ = new QLineEdit(element.caption, this);
        text_->setObjectName(QStringLiteral("EdSzoveg"));
        form()->addRow(QStringLiteral("Szöveg:"), text_);
        addFontFields(font);
        addAlignment();
        wrap_ = new QCheckBox(QStringLiteral("Sor tördelés"), this);
        wrap_->setObjectName(QStringLiteral("CBSorTordeles"));
        wrap_->setChecked(element.wordWrap);
        form()->addRow(wrap_);
        addBorder();
        addGeometry(geometry);
        break;
    }
    // Called after every row exists; it tells the frame whether the clipboard holds an element.
    finish(!clipboard.empty());
}

void TFormRepElem::addAlignment() {
    align_ = new QComboBox(this);
    align_->setObjectName(QStringLiteral("CBIgazitas"));
    align_->addItems({QStringLiteral("Balra igazitott"), QStringLiteral("Jobbra igazitott"),
                      QStringLiteral("Középre igazitott")});
    // The index follows the item order above: 0 left, 1 right, 2 centre. apply() maps it back the
    // same way, so the list and both mappings must change together.
    align_->setCurrentIndex(element_.alignment == Align::Right    ? 1
                            : element_.alignment == Align::Center ? 2
                                                                  : 0);
    form()->addRow(QStringLiteral("Igazitás:"), align_);
}

void TFormRepElem::addBorder() {
    border_ = new QCheckBox(QStringLiteral("Keret"), this);
    border_->setObjectName(QStringLiteral("CBKeret"));
    // A width of 0 means no border: the box starts unticked while the spin box still gets a value
    // inside 1..10, so 0 shows as 1 and 15 shows as 10.
    border_->setChecked(element_.borderWidth > 0);
    borderWidth_ = new QSpinBox(this);
    borderWidth_->setObjectName(QStringLiteral("SEKeret"));
    borderWidth_->setRange(1, 10);
    borderWidth_->setValue(std::clamp(element_.borderWidth, 1, 10));
    auto* row = new QHBoxLayout;
    row->addWidget(border_);
    row->addWidget(borderWidth_);
    form()->addRow(row);
}

void TFormRepElem::apply() {
    // field_ and format_ are created together, so format_ is set whenever field_ is. A typed name
    // gets brackets: "NEV" becomes "[NEV]" and the caption "[NEV]" plus the format text. An empty
    // name leaves only the format text, and a name already starting with '[' is kept as typed.
    if (field_) {
        QString name = field_->currentText().trimmed();
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('[')))
            name = QLatin1Char('[') + name + QLatin1Char(']');
        element_.caption = name + format_->text();
    } else if (text_) {
        // A picture's path is trimmed; fixed text is kept exactly as typed, spaces included.
        element_.caption = element_.kind() == ElementKind::Picture ? text_->text().trimmed() : text_->text();
    }
    if (hasFontFields()) {
        const designer::FontChoice f = fontChoice();
        // An empty font name keeps the old one; a longer one is cut to 32 characters.
        if (!f.name.isEmpty()) element_.font.name = f.name.left(32);
        element_.font.size = f.size;
        element_.font.bold = f.bold;
        element_.font.italic = f.italic;
        element_.font.underline = f.underline;
    }
    if (align_)
        element_.alignment = align_->currentIndex() == 1   ? Align::Right
                             : align_->currentIndex() == 2 ? Align::Center
                                                           : Align::Left;
    if (wrap_) element_.wordWrap = wrap_->isChecked();
    if (border_) {
        // Example: an element read with width 15 shows 10. Left ticked at 10, it keeps 15; set to
        // 9, it becomes 9; unticked, it becomes 0.
        const int width = border_->isChecked() ? borderWidth_->value() : 0;
        // A width beyond the field's range that was left alone stays as read.
        if (!(border_->isChecked() && element_.borderWidth > 10 && borderWidth_->value() == 10))
            element_.borderWidth = width;
    }
    // Written for every kind; for a line, the height is the thickness row.
    const QRect box = editedBox();
    element_.left = box.x();
    element_.top = box.y();
    element_.width = box.width();
    element_.height = box.height();
}

void TFormRepElem::pasteFromClipboard() {
    // Nothing happens when the clipboard is empty; otherwise pasteElement gets the clipboard's
    // element as source and this dialog's element as target.
    if (clipboard_.element) pasteElement(*clipboard_.element, element_);
}

} // namespace listerv
