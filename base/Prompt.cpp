/*
 * Builds a Request for each kind of dialog and hands it to current(), which is either the
 * installed Service or a fallback that answers without showing anything. Message, question and
 * input texts first pass through translated(): the system's reasons are put into Hungarian, then
 * the optional installed translator runs. The helpers read back only the button and text of the
 * Answer, so a service needs to fill in only those. dialogFilter turns the bar-separated filter
 * form into the double-semicolon form the file dialogs take.
 */
#include "Prompt.h"

#include "SystemError.h"

namespace prompt {
namespace {

class DefaultService : public Service {
public:
    Answer ask(const Request& r) override {
        Answer a;
        // The fallback answer is the default button, else the first button, else Ok. An input box
        // gets its proposed value back unchanged, so input() leaves the caller's value as it was.
        a.button = r.defaultButton != Button::None ? r.defaultButton
                                                   : (r.buttons.isEmpty() ? Button::Ok : r.buttons.first());
        if (r.kind == Kind::Input) a.text = r.value;
        return a;
    }
};

Service*& installed() {
    static Service* s = nullptr;
    return s;
}

std::function<QString(const QString&)>& translator() {
    static std::function<QString(const QString&)> t;
    return t;
}

} // namespace

void setTranslator(std::function<QString(const QString&)> translate) { translator() = std::move(translate); }

QString translated(const QString& text) {
    // The system's English reasons appended to a message ("Read-only file system") in Hungarian.
    const QString hungarian = syserror::hungarian(text);
    return translator() ? translator()(hungarian) : hungarian;
}

void install(Service* service) { installed() = service; }

Service& current() {
    static DefaultService fallback;
    return installed() ? *installed() : fallback;
}

void message(const QString& caption, const QString& text, Icon icon) {
    Request r;
    r.kind = Kind::Message;
    r.icon = icon;
    r.caption = caption;
    r.text = translated(text);
    r.buttons = {Button::Ok};
    r.defaultButton = Button::Ok;
    // The answer is not looked at, because a message box offers only OK.
    current().ask(r);
}

void error(const QString& caption, const QString& text) { message(caption, text, Icon::Error); }

bool question(const QString& caption, const QString& text, bool defaultYes) {
    Request r;
    r.kind = Kind::Question;
    r.icon = Icon::Question;
    r.caption = caption;
    r.text = translated(text);
    r.buttons = {Button::Yes, Button::No};
    r.defaultButton = defaultYes ? Button::Yes : Button::No;
    // Any answer other than Yes counts as No, including Cancel or None from a closed dialog.
    return current().ask(r).button == Button::Yes;
}

namespace {
bool askInput(const QString& caption, const QString& label, QString& value, bool secret) {
    Request r;
    r.kind = Kind::Input;
    r.caption = caption;
    r.text = translated(label);
    r.value = value;
    r.secret = secret;
    r.buttons = {Button::Ok, Button::Cancel};
    r.defaultButton = Button::Ok;
    const Answer a = current().ask(r);
    // value changes only on Ok, so a cancelled box keeps the caller's text.
    if (a.button != Button::Ok) return false;
    value = a.text;
    return true;
}
} // namespace

bool input(const QString& caption, const QString& label, QString& value) {
    return askInput(caption, label, value, false);
}

bool secretInput(const QString& caption, const QString& label, QString& value) {
    return askInput(caption, label, value, true);
}

static QString fileDialog(Kind kind, const QString& caption, const QString& folderOrName, const QString& filter) {
    Request r;
    r.kind = kind;
    r.caption = caption;
    // The same argument is the proposed name for a save dialog and the starting folder for an open
    // dialog.
    if (kind == Kind::SaveFile) r.value = folderOrName;
    else r.folder = folderOrName;
    r.filter = filter;
    r.buttons = {Button::Ok, Button::Cancel};
    r.defaultButton = Button::Ok;
    const Answer a = current().ask(r);
    return a.button == Button::Ok ? a.text : QString();
}

QString openFile(const QString& caption, const QString& folder, const QString& filter) {
    return fileDialog(Kind::OpenFile, caption, folder, filter);
}

QString saveFile(const QString& caption, const QString& proposed, const QString& filter) {
    return fileDialog(Kind::SaveFile, caption, proposed, filter);
}

QString dialogFilter(const QString& barFilter) {
    const QStringList parts = barFilter.split(QLatin1Char('|'));
    QStringList out;
    // Parts come in name/pattern pairs, and a trailing part without a partner is dropped. For
    // example, "Zip|*.zip;*.spl" splits into "Zip" and "*.zip;*.spl" and gives "Zip (*.zip
    // *.spl)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // The bar form separates patterns with ";" ("*.zip;*.spl", also "*.zip;"); the dialog
        // wants blanks, and would take "*.zip;" for a pattern of its own that matches nothing.
        const QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        out << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace prompt
