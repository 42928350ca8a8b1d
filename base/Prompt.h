#pragma once
// The prompt service: every message box, yes/no question, input box and file dialog of the
// system goes through it. The GUI installs an implementation that shows real dialogs; tests
// install a scripted one that records what was asked and gives the answers the test chose.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace prompt {

enum class Kind { Message, Question, Input, OpenFile, SaveFile, Folder };
enum class Icon { None, Information, Warning, Error, Question };
enum class Button { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore };

struct Request {
    Kind kind = Kind::Message;
    Icon icon = Icon::None;
    QString caption;
    QString text;
    QList<Button> buttons;           // in the order shown
    Button defaultButton = Button::None;
    QString value;                   // input: the proposed text; files: the proposed name
    QString folder;                  // files: the starting folder
    QString filter;                  // files: "Layouts (*.frm)" style filter
    QString selectedFilter;          // files: the filter preselected (one entry of `filter`)
    QString defaultSuffix;           // files: added to a typed name without extension ("spl")
    bool secret = false;             // input: the typed text is not shown (access codes)
};

struct Answer {
    Button button = Button::None;    // the button chosen (Cancel/None when the dialog was closed)
    QString text;                    // input: the typed text; files: the chosen path
};

class Service {
public:
    virtual ~Service() = default;
    virtual Answer ask(const Request& request) = 0;
};

/// Installs the service used by everything that follows (not owned); nullptr restores the
/// default, which answers every question with its default button and records nothing.
void install(Service* service);
Service& current();

/// Installs the translation of message texts: the text of every message box, question and input
/// box passes through it before the service sees it (empty: texts go unchanged). The GUI installs
/// the interface translation; logic code hands over its texts untranslated.
void setTranslator(std::function<QString(const QString&)> translate);
/// `text` through the installed translation (the system's English reasons in it in Hungarian first).
QString translated(const QString& text);

/// A message box with an OK button.
void message(const QString& caption, const QString& text, Icon icon = Icon::Information);
/// "HIBA!"-style error box.
void error(const QString& caption, const QString& text);
/// A yes/no question; true only for Yes. `defaultYes` false preselects No.
bool question(const QString& caption, const QString& text, bool defaultYes = false);
/// An input box; true when confirmed, with the typed text in `value`.
bool input(const QString& caption, const QString& label, QString& value);
/// An input box whose typed text is masked (an access code); true when confirmed.
bool secretInput(const QString& caption, const QString& label, QString& value);
/// File dialogs; an empty string when cancelled.
QString openFile(const QString& caption, const QString& folder, const QString& filter);
QString saveFile(const QString& caption, const QString& proposed, const QString& filter);
/// A filter of the "Name|*.ext|Name|*.ext" form as the dialogs take it: "Name (*.ext);;Name (*.ext)".
QString dialogFilter(const QString& barFilter);

} // namespace prompt
