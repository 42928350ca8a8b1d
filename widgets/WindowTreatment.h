#pragma once
// The common treatment of every window: when it is first shown it takes the user's colours, its
// controls take its help topic, it is scaled by the user's factors and, with the custom appearance,
// its texts are translated; at its first showing or activation its last position and size are
// restored, and at closing saved. BaseDialog attaches it to every dialog; a main window attaches
// it itself (new WindowTreatment(this)).
#include "HandlingStyle.h"
#include "ResizeSettings.h"

#include <QColor>
#include <QObject>
#include <QRect>
#include <QStringList>

class QMenuBar;
class QWidget;
struct StartUpResult;

/// Which of the user's colour pairs a window takes.
enum class WindowKind { Normal, Auxiliary, Message };

class WindowTreatment : public QObject {
    Q_OBJECT
public:
    /// Attaches the treatment to the top-level `window` (as its child, freed with it).
    /// `context`: the program state read (program folder, handling style, scale factors); nullptr
    /// takes the context of the parent window's treatment, else appContext(), else the defaults
    /// with programFolder().
    explicit WindowTreatment(QWidget* window, WindowKind kind = WindowKind::Normal,
                             const StartUpResult* context = nullptr);
    ~WindowTreatment() override;

    /// The treatment attached to `window` (nullptr when none).
    static WindowTreatment* of(const QWidget* window);

    QWidget* window() const { return window_; }
    WindowKind kind() const { return kind_; }
    void setKind(WindowKind kind) { kind_ = kind; }
    /// The window's help topic (an anchor of the user guide), given to its controls without one.
    QString helpTopic() const { return helpTopic_; }
    void setHelpTopic(const QString& topic) { helpTopic_ = topic; }
    /// The window's name in file names and translation keys: its objectName (its class name
    /// when it has none).
    QString windowName() const;

    /// The context read, resolved as described at the constructor (nullptr: the defaults).
    const StartUpResult* context() const;
    QString programFolder() const;
    HandlingStyle style() const;
    ResizeSettings resizeSettings() const;
    /// Background and text colour of the window's kind.
    QColor backgroundColor() const;
    QColor textColor() const;

    /// The creation treatment: colours, help topics, scaling, and translation while the
    /// appearance is "I" (a main window's menu bar from its own menu file). Runs once, by itself
    /// just before the window is first shown; later calls do nothing.
    void applyCreation();
    bool created() const { return created_; }
    /// Restores position and size from the ".WXY" file (see windowtreatment::restoreGeometry); by
    /// itself at showing or activation, once until the window is closed.
    void restoreGeometry();
    bool geometryRestored() const { return restored_; }
    /// Writes the ".WXY" file; by itself when the window is closed (hidden by the program).
    void saveGeometry();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    WindowKind kind_;
    const StartUpResult* context_;
    QString helpTopic_;
    bool created_ = false;
    bool restored_ = false;
    QString openName_;  // the name put on the open-window list
};

namespace windowtreatment {

/// Names of the windows whose geometry is restored and not yet saved.
QStringList openWindows();

/// Colours: the window (and with it its panels, scroll boxes and group boxes, which inherit it)
/// takes `background`; labels take `text` too. Buttons keep their own colours, and so does a
/// label whose colours its window set itself.
void applyColors(QWidget* window, const QColor& background, const QColor& text);

/// Gives `topic` to every control of the window, and every item of its menus, without a help
/// topic of its own (the dynamic property "helpTopic").
void giveHelpTopic(QWidget* window, const QString& topic);
/// The help topic of a control: its own, else that of the nearest container that has one.
QString helpTopicOf(const QWidget* widget);
/// Shows the user guide ("help/bilvora.html" of the program folder) at `topic` in the program's
/// own help window (TFormSugo), with `search` the focus in its search field; says so through the
/// prompt service when the guide is missing.
void openHelp(const QString& programFolder, const QString& topic, bool search = false);

struct ScaleFactors {
    double x = 1;     ///< horizontal: left and width
    double y = 1;     ///< vertical: top and height
    double font = 1;  ///< font sizes
    bool buttons = true;  ///< buttons and speed buttons are scaled too
    bool identity() const { return x == 1 && y == 1 && font == 1; }
};
/// The factors of a window: the percentages of "Resize.ini" (GrxSzorzo, GrySzorzo, FontSzorzo;
/// Mindent for buttons), or with Maximize the screen size divided by the window's size.
ScaleFactors scaleFactors(const ResizeSettings& settings, const QSize& window, const QSize& screen);
/// A control's rectangle scaled: left and width by x, top and height by y, each rounded.
QRect scaleRect(const QRect& rect, const ScaleFactors& f);
/// Scales a window: its size and font, and for its controls (images left alone; buttons only
/// when f.buttons) the fonts they set themselves, the geometry of controls placed without a
/// layout, and the fixed, minimum and maximum sizes of controls in a layout.
void scaleWindow(QWidget* window, const ScaleFactors& f);

/// Translates a window from the ".lng" file at `lngPath` ([Translation]): the title
/// (name.caption), captions of labels, buttons, check boxes, radio buttons and group boxes
/// (control.caption), hints of tool buttons, spin boxes and panels (control.hint), items of combo
/// boxes, list boxes and radio groups (control.items, each item followed by ";"; a radio group is
/// a group box holding only radio buttons, its items their captions). Missing keys are added with
/// the current texts and the file saved only then. Controls are known by their objectName; an
/// unnamed label of a named field (a form row) goes by the field's name followed by "Label".
/// Controls marked with setTextsFromCode() are left alone (a marked window keeps its title). False
/// when the file had to be saved and could not be.
bool translateWindow(QWidget* window, const QString& windowName, const QString& lngPath);
/// Marks a control whose texts the code sets from data or per use (a list filled from a table, a
/// prompt the caller chooses): the window's ".lng" file neither records nor replaces them, which
/// would bring back a list as it stood when the file was written.
void setTextsFromCode(QWidget* control);
/// The controls of a window whose caption, hint or items the translation cannot reach because
/// they have no name (and are not marked with setTextsFromCode()).
QList<QWidget*> untranslatable(QWidget* window);

/// The main menu from its file of plain lines name=caption ("<window>-<menu>.ini"): when the file
/// exists each line sets the caption of the item of that name anywhere in the menu; when it does
/// not it is written, one line per item with sub-items and per other item that is not a separator.
/// Items are the named menus and actions. False when the file could not be read or written.
bool translateMenu(QMenuBar* menuBar, const QString& path);

/// Restores a window's geometry from the ".WXY" file at `path`: its rectangle and maximised flag
/// when the file exists; enlarged to what its controls need; shrunk to the screen and moved onto
/// it; centred on the screen when there was no file; maximised last. True when the file existed.
bool restoreGeometry(QWidget* window, const QString& path);
/// Writes the window's normal rectangle and maximised flag into the ".WXY" file at `path`.
bool saveGeometry(QWidget* window, const QString& path);

/// Centres a control in its parent, in the space the controls docked along the parent's edges
/// (touching an edge along its full length) leave free, never at a negative position.
void centreControl(QWidget* control);

} // namespace windowtreatment
