/*
 * Gives each top-level window a common treatment: a WindowTreatment child object watches the
 * window's events, and on the first program-driven show applies colours, help topics, scaling and,
 * with the custom appearance, translation, then restores the stored geometry. A program-driven
 * hide writes the geometry back, so restore and save alternate through the restored_ flag and a
 * file-scope list of open window names. Settings come from a StartUpResult found through the
 * window, its parent window's treatment or the application context. The free functions in
 * windowtreatment do the actual work and can also be called without a treatment.
 */
#include "WindowTreatment.h"

#include "AppContext.h"
#include "FileLookup.h"
#include "PlainLines.h"
#include "PlatformColor.h"
#include "ProgramFolder.h"
#include "Prompt.h"
#include "TFormSugo.h"
#include "Translation.h"
#include "WindowGeometry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>

#include <cmath>

namespace {

// Dynamic property holding a help topic; an invalid property means no topic was given yet, which
// giveHelpTopic() fills and helpTopicOf() reads.
const char* const kHelpTopic = "helpTopic";

// Names of windows between restoreGeometry() and saveGeometry(), shared by all treatments; a
// function-local static built on first use.
QStringList& openList() {
    static QStringList l;
    return l;
}

// Objects named with the qt_ prefix, such as the treatment and its F1 shortcut, are skipped by
// controlsOf(), radioItems() and collectItems().
bool internal(const QObject* o) { return o->objectName().startsWith(QLatin1String("qt_")); }

bool isButton(const QWidget* w) { return qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w); }

bool isImage(const QWidget* w) {
    const auto* l = qobject_cast<const QLabel*>(w);
    return l && !l->pixmap().isNull();
}

/// A panel: a plain frame or container, not one of the framed controls.
bool isPanel(const QWidget* w) {
    // Only these exact class names count, so a subclass of QFrame or QWidget reports its own class
    // name and is not a panel.
    const char* cls = w->metaObject()->className();
    return qstrcmp(cls, "QFrame") == 0 || qstrcmp(cls, "QWidget") == 0;
}

/// A widget that holds controls placed by the program (as opposed to the inner parts of a
/// compound control such as a spin box or a scroll area).
bool isContainer(const QWidget* w) {
    // Only controls whose parent is one of these are scaled, so the inner parts of a spin box or
    // scroll area keep their sizes.
    return w->isWindow() || isPanel(w) || qobject_cast<const QGroupBox*>(w) ||
           qstrcmp(w->metaObject()->className(), "QStackedWidget") == 0;
}

/// The controls of a window that the treatment sees: its own (not those of other windows it owns),
/// without the inner parts of compound controls.
QList<QWidget*> controlsOf(QWidget* window) {
    QList<QWidget*> out;
    // findChildren() searches the whole tree, so controls of dialogs owned by this window appear
    // too and are dropped by the window() test.
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->isWindow() || w->window() != window || internal(w)) continue;
        out << w;
    }
    return out;
}

void scaleFont(QFont& f, double factor) {
    // Point sizes scale without rounding; pixel sizes round and never fall below 1, e.g. 11 px at
    // 1.2 gives 13 px. A font with neither size set is left as it is.
    if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * factor);
    else if (f.pixelSize() > 0) f.setPixelSize(std::max(1, int(std::lround(f.pixelSize() * factor))));
}

// Rounds half away from zero: 75 at 1.5 is 112.5 and gives 113.
int scaled(int v, double factor) { return int(std::lround(v * factor)); }

/// The name of a control in translation keys.
QString controlName(const QWidget* w) {
    if (!w->objectName().isEmpty()) return w->objectName();
    // An unnamed label with a named buddy takes the buddy's name plus Label, e.g. nameEdit gives
    // nameEditLabel; other unnamed controls get an empty name and translation skips them.
    if (const auto* l = qobject_cast<const QLabel*>(w); l && l->buddy() && !l->buddy()->objectName().isEmpty())
        return l->buddy()->objectName() + QStringLiteral("Label");
    return {};
}

const char* const kTextsFromCode = "textsFromCode";

bool textsFromCode(const QWidget* w) { return w->property(kTextsFromCode).toBool(); }

/// The radio buttons of a radio group: a group box whose own controls are all radio buttons.
QList<QRadioButton*> radioItems(const QWidget* w) {
    const auto* g = qobject_cast<const QGroupBox*>(w);
    if (!g) return {};
    QList<QRadioButton*> out;
    // Only direct children count; a single child that is not a radio button makes this a plain
    // group box, and an empty box also yields an empty list.
    for (QWidget* c : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (internal(c)) continue;
        auto* r = qobject_cast<QRadioButton*>(c);
        if (!r) return {};
        out << r;
    }
    return out;
}

bool inRadioGroup(const QWidget* w) {
    // Such buttons are translated through their group's items key, so they are skipped as single
    // controls.
    return qobject_cast<const QRadioButton*>(w) && w->parentWidget() && !radioItems(w->parentWidget()).isEmpty();
}

QString joinItems(const QStringList& items) {
    QString s;
    // Every item is followed by a semicolon: Yes and No give Yes;No; and an empty list gives an
    // empty string.
    for (const QString& i : items) s += i + QLatin1Char(';');
    return s;
}

QStringList splitItems(const QString& value) {
    QStringList items = value.split(QLatin1Char(';'));
    // Drops the empty piece after the final semicolon, so Yes;No; splits into Yes and No.
    if (!items.isEmpty() && items.last().isEmpty()) items.removeLast();
    return items;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// WindowTreatment

WindowTreatment::WindowTreatment(QWidget* window, WindowKind kind, const StartUpResult* context)
    : QObject(window), window_(window), kind_(kind), context_(context) {
    // of() finds the treatment by this name among the window's direct children.
    setObjectName(QStringLiteral("qt_windowtreatment"));
    // The filter sees the window's show, activate and hide events; see eventFilter().
    window->installEventFilter(this);
    // Key preview of F1: the help topic of the control under the focus.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), window);
    help->setObjectName(QStringLiteral("qt_helpshortcut"));
    // Fires while any widget of this window has the focus, not only the window itself.
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [this] {
        QWidget* focus = QApplication::focusWidget();
        // A focused control of this window gives its own or its container's topic; otherwise the
        // topic set by setHelpTopic() is used.
        const QString topic = focus && focus->window() == window_ ? windowtreatment::helpTopicOf(focus) : helpTopic_;
        windowtreatment::openHelp(programFolder(), topic);
    });
}

WindowTreatment::~WindowTreatment() {
    // A window destroyed while its geometry is still restored leaves the open list here, but its
    // geometry is not saved.
    if (restored_) openList().removeOne(openName_);
}

WindowTreatment* WindowTreatment::of(const QWidget* window) {
    if (!window) return nullptr;
    // Only a direct child counts, so a window does not pick up the treatment of a dialog it owns.
    return window->findChild<WindowTreatment*>(QStringLiteral("qt_windowtreatment"), Qt::FindDirectChildrenOnly);
}

QString WindowTreatment::windowName() const {
    const QString n = window_->objectName();
    return n.isEmpty() ? QString::fromLatin1(window_->metaObject()->className()) : n;
}

const StartUpResult* WindowTreatment::context() const {
    // Order: own context, then that of the parent window's treatment (which resolves the same
    // way), then appContext(), which may still be nullptr; the check against this keeps a
    // treatment from asking itself.
    if (context_) return context_;
    if (QWidget* parent = window_->parentWidget())
        if (WindowTreatment* t = of(parent->window()); t && t != this)
            if (const StartUpResult* c = t->context()) return c;
    return appContext();
}

QString WindowTreatment::programFolder() const {
    const StartUpResult* c = context();
    // An empty programFolder in the context falls back to the global programFolder().
    return c && !c->programFolder.isEmpty() ? c->programFolder : ::programFolder();
}

HandlingStyle WindowTreatment::style() const {
    const StartUpResult* c = context();
    HandlingStyle s = c ? c->style : handlingstyle::defaults(programFolder());
    // The translation folder is recomputed from the style and program folder even when the context
    // supplies the style.
    s.translationFolder = translation::folder(s, programFolder());
    return s;
}

ResizeSettings WindowTreatment::resizeSettings() const {
    const StartUpResult* c = context();
    return c ? c->resize : ResizeSettings{};
}

QColor WindowTreatment::backgroundColor() const {
    const HandlingStyle s = style();
    switch (kind_) {
    case WindowKind::Auxiliary: return platformcolor::toQColor(s.auxiliaryBackground);
    case WindowKind::Message: return platformcolor::toQColor(s.messageBackground);
    case WindowKind::Normal: break;
    }
    return platformcolor::toQColor(s.normalBackground);
}

QColor WindowTreatment::textColor() const {
    const HandlingStyle s = style();
    switch (kind_) {
    case WindowKind::Auxiliary: return platformcolor::toQColor(s.auxiliaryText);
    case WindowKind::Message: return platformcolor::toQColor(s.messageText);
    case WindowKind::Normal: break;
    }
    return platformcolor::toQColor(s.normalText);
}

void WindowTreatment::applyCreation() {
    // created_ makes this run once per treatment although every non-spontaneous Show calls it.
    if (created_) return;
    created_ = true;
    windowtreatment::applyColors(window_, backgroundColor(), textColor());
    windowtreatment::giveHelpTopic(window_, helpTopic_);
    // Without any screen the scaling assumes a 1024x768 available area.
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    // With Maximize, the factors stretch the window's current size to the available screen size.
    windowtreatment::scaleWindow(window_, windowtreatment::scaleFactors(resizeSettings(), window_->size(), screenSize));
    const HandlingStyle s = style();
    if (s.customAppearance) {
        // The folder is created first so that translateWindow() can write a new .lng file into it.
        QDir().mkpath(s.translationFolder);
        // A failed write is only logged; the window still shows with the texts already applied.
        if (!windowtreatment::translateWindow(window_, windowName(), handlingstyle::translationFile(s, windowName())))
            qWarning("Translation file of %s could not be written", qPrintable(windowName()));
        if (auto* main = qobject_cast<QMainWindow*>(window_); main && main->menuWidget()) {
            // Only a named menu bar is translated, since its name is part of the file name: window
            // Main with bar mainMenu gives Main-mainMenu.ini.
            if (auto* bar = qobject_cast<QMenuBar*>(main->menuWidget()); bar && !bar->objectName().isEmpty()) {
                const QString file = findFile(QString(), windowName() + QLatin1Char('-') + bar->objectName() + QStringLiteral(".ini"));
                windowtreatment::translateMenu(bar, file);
            }
        }
    }
}

void WindowTreatment::restoreGeometry() {
    // restored_ stays true until saveGeometry(), so Show and every later WindowActivate restore
    // only once per opening.
    if (restored_) return;
    restored_ = true;
    windowtreatment::restoreGeometry(window_, windowgeometry::path(programFolder(), windowName()));
    // The name is kept so that saving removes the same entry even if objectName changes meanwhile.
    openName_ = windowName();
    openList() << openName_;
}

void WindowTreatment::saveGeometry() {
    // Nothing is written for a window whose geometry was not restored, so a hide before the first
    // show leaves the file unchanged.
    if (!restored_) return;
    restored_ = false;
    openList().removeOne(openName_);
    if (!windowtreatment::saveGeometry(window_, windowgeometry::path(programFolder(), windowName())))
        qWarning("Window position of %s could not be written", qPrintable(windowName()));
}

bool WindowTreatment::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:
            // Spontaneous events come from the platform, e.g. minimising or restoring; only
            // program-driven shows and hides count as opening and closing.
            if (!event->spontaneous()) {
                applyCreation();
                restoreGeometry();
            }
            break;
        case QEvent::WindowActivate:
            restoreGeometry();
            break;
        case QEvent::Hide:
            // Hidden by the program (closed), not minimised by the user.
            if (!event->spontaneous()) saveGeometry();
            break;
        default: break;
        }
    }
    // Events are never consumed; the window always receives them.
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The pieces

namespace windowtreatment {

// Returns a copy, so callers cannot change the shared list.
QStringList openWindows() { return openList(); }

void applyColors(QWidget* window, const QColor& background, const QColor& text) {
    QPalette p = window->palette();
    p.setColor(QPalette::Window, background);
    window->setPalette(p);
    // Without autofill the window's background would not be painted with the palette's Window
    // colour.
    window->setAutoFillBackground(true);
    for (QWidget* w : controlsOf(window)) {
        auto* label = qobject_cast<QLabel*>(w);
        // Labels with an explicitly set palette keep it; the others get a fresh palette holding
        // both colours.
        if (!label || label->testAttribute(Qt::WA_SetPalette)) continue;
        QPalette lp;
        lp.setColor(QPalette::Window, background);
        lp.setColor(QPalette::WindowText, text);
        label->setPalette(lp);
    }
}

void giveHelpTopic(QWidget* window, const QString& topic) {
    if (topic.isEmpty()) return;
    // Existing topics are never overwritten, so a later call with another topic only fills gaps.
    if (!window->property(kHelpTopic).isValid()) window->setProperty(kHelpTopic, topic);
    for (QWidget* w : controlsOf(window))
        if (!w->property(kHelpTopic).isValid()) w->setProperty(kHelpTopic, topic);
    QList<QAction*> actions;
    // Actions come from every menu and menu bar anywhere below the window, nested menus included.
    for (QMenu* m : window->findChildren<QMenu*>()) actions << m->actions();
    for (QMenuBar* b : window->findChildren<QMenuBar*>()) actions << b->actions();
    for (QAction* a : actions)
        if (!a->property(kHelpTopic).isValid()) a->setProperty(kHelpTopic, topic);
}

QString helpTopicOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QString t = w->property(kHelpTopic).toString();
        if (!t.isEmpty()) return t;
        // The search stops at the window, so a dialog never takes its owner's topic.
        if (w->isWindow()) break;
    }
    return {};
}

void openHelp(const QString& programFolder, const QString& topic, bool search) {
    const QString path = findFile(programFolder, QStringLiteral("help/bilvora.html"));
    // A missing guide is reported through the prompt service and nothing opens.
    if (!QFileInfo(path).isFile()) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("A súgó nem nyitható meg: ") + QDir::toNativeSeparators(path));
        return;
    }
    TFormSugo::showTopic(QFileInfo(path).absoluteFilePath(), topic, search);
}

ScaleFactors scaleFactors(const ResizeSettings& s, const QSize& window, const QSize& screen) {
    ScaleFactors f;
    // Percentages become factors: FontSzorzo 120 gives 1.2.
    f.font = s.FontSzorzo / 100.0;
    f.buttons = s.Mindent;
    // A window of zero size falls back to the percentages; otherwise screen 1920x1040 over window
    // 800x520 gives x 2.4 and y 2.0.
    if (s.Maximize && window.width() > 0 && window.height() > 0) {
        f.x = double(screen.width()) / window.width();
        f.y = double(screen.height()) / window.height();
    } else {
        f.x = s.GrxSzorzo / 100.0;
        f.y = s.GrySzorzo / 100.0;
    }
    return f;
}

QRect scaleRect(const QRect& r, const ScaleFactors& f) {
    // Each value is rounded separately, so the right edge may differ by a pixel from scaling the
    // right edge itself.
    return QRect(scaled(r.left(), f.x), scaled(r.top(), f.y), scaled(r.width(), f.x), scaled(r.height(), f.y));
}

void scaleWindow(QWidget* window, const ScaleFactors& f) {
    // With all three factors at 1 nothing changes, whatever f.buttons says.
    if (f.identity()) return;
    for (QWidget* w : controlsOf(window)) {
        // Images keep their size.
        if (isImage(w)) continue;
        QWidget* parent = w->parentWidget();
        // Inner parts of compound controls are skipped; they follow their control.
        if (!parent || !isContainer(parent)) continue;
        if (isButton(w) && !f.buttons) {
            // Pin the size the window's font would otherwise pass on.
            if (!(w->font().resolveMask() & QFont::SizeResolved)) {
                QFont own;
                own.setPointSizeF(w->font().pointSizeF());
                if (w->font().pointSizeF() <= 0) own.setPixelSize(w->font().pixelSize());
                w->setFont(own);
            }
            continue;
        }
        // A control that set its own font size would not follow the window's font, so it is scaled
        // here; controls that inherit get the new size through the window.
        if (w->testAttribute(Qt::WA_SetFont) && (w->font().resolveMask() & QFont::SizeResolved)) {
            QFont font = w->font();
            scaleFont(font, f.font);
            w->setFont(font);
        }
        // The layout decides positions, so only set limits scale: a minimum width of 80 at x 1.25
        // becomes 100, while unset minimums (0) and maximums (QWIDGETSIZE_MAX) stay.
        if (parent->layout()) {
            // Placed by a layout: only the sizes the window fixed itself.
            const QSize min = w->minimumSize(), max = w->maximumSize();
            if (min.width() > 0) w->setMinimumWidth(scaled(min.width(), f.x));
            if (min.height() > 0) w->setMinimumHeight(scaled(min.height(), f.y));
            if (max.width() < QWIDGETSIZE_MAX) w->setMaximumWidth(scaled(max.width(), f.x));
            if (max.height() < QWIDGETSIZE_MAX) w->setMaximumHeight(scaled(max.height(), f.y));
        } else {
            // Without a layout position and size both scale, keeping the arrangement.
            w->setGeometry(scaleRect(w->geometry(), f));
        }
    }
    // Scaled last, so the button pinning above still read each inherited size unscaled.
    QFont font = window->font();
    scaleFont(font, f.font);
    window->setFont(font);
    // E.g. 800x600 at x 1.25 and y 1.5 becomes 1000x900.
    window->resize(scaled(window->width(), f.x), scaled(window->height(), f.y));
}

bool translateWindow(QWidget* window, const QString& windowName, const QString& lngPath) {
    translation::LngFile file(lngPath);
    // A window whose title its caller sets (the search dialog) keeps it.
    if (!textsFromCode(window))
        window->setWindowTitle(file.lookup(windowName + QStringLiteral(".caption"), window->windowTitle()));
    const QString caption = QStringLiteral(".caption"), hint = QStringLiteral(".hint"), items = QStringLiteral(".items");
    for (QWidget* w : controlsOf(window)) {
        const QString name = controlName(w);
        // Unnamed controls, marked controls and radio buttons of a radio group are skipped; such
        // buttons go through their group.
        if (name.isEmpty() || textsFromCode(w) || inRadioGroup(w)) continue;
        if (const QList<QRadioButton*> radios = radioItems(w); !radios.isEmpty()) {
            auto* g = static_cast<QGroupBox*>(w);
            g->setTitle(file.lookup(name + caption, g->title()));
            QStringList current;
            for (const QRadioButton* r : radios) current << r->text();
            const QStringList translated = splitItems(file.lookup(name + items, joinItems(current)));
            // Surplus translated items are ignored, and with too few the remaining buttons keep
            // their texts.
            for (qsizetype i = 0; i < radios.size() && i < translated.size(); ++i) radios.at(i)->setText(translated.at(i));
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            // A label showing a picture has no text to translate.
            if (l->pixmap().isNull()) l->setText(file.lookup(name + caption, l->text()));
        } else if (auto* tb = qobject_cast<QToolButton*>(w)) {
            // Tool buttons take only their tooltip, through the hint key.
            tb->setToolTip(file.lookup(name + hint, tb->toolTip()));
        } else if (qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* b = static_cast<QAbstractButton*>(w);
            b->setText(file.lookup(name + caption, b->text()));
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            g->setTitle(file.lookup(name + caption, g->title()));
        } else if (qobject_cast<QSpinBox*>(w) || isPanel(w)) {
            w->setToolTip(file.lookup(name + hint, w->toolTip()));
        } else if (auto* c = qobject_cast<QComboBox*>(w); c && qobject_cast<QStandardItemModel*>(c->model())) {
            QStringList current;
            for (int i = 0; i < c->count(); ++i) current << c->itemText(i);
            const QString value = file.lookup(name + items, joinItems(current));
            // The list is rebuilt only when the file gives other items, so otherwise the items and
            // their data stay untouched.
            if (value != joinItems(current)) {
                const int index = c->currentIndex();
                c->clear();
                c->addItems(splitItems(value));
                // The former index stays when in range; with fewer items it moves to the last,
                // e.g. index 4 of 3 items becomes 2, and with none it becomes -1.
                c->setCurrentIndex(std::min(index, c->count() - 1));
            }
        } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
            QStringList current;
            for (int i = 0; i < lw->count(); ++i) current << lw->item(i)->text();
            const QString value = file.lookup(name + items, joinItems(current));
            if (value != joinItems(current)) {
                const int row = lw->currentRow();
                lw->clear();
                lw->addItems(splitItems(value));
                lw->setCurrentRow(std::min(row, lw->count() - 1));
            }
        }
    }
    // lookup() got the current texts as defaults; save()'s result is the return value.
    return file.save();
}

void setTextsFromCode(QWidget* control) { control->setProperty(kTextsFromCode, true); }

QList<QWidget*> untranslatable(QWidget* window) {
    QList<QWidget*> out;
    for (QWidget* w : controlsOf(window)) {
        // Named, marked and grouped radio controls are reachable or meant to be left alone, so
        // only the rest are checked for text.
        if (!controlName(w).isEmpty() || textsFromCode(w) || inRadioGroup(w)) continue;
        bool hasText = false;
        if (const auto* l = qobject_cast<const QLabel*>(w)) hasText = l->pixmap().isNull() && !l->text().isEmpty();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) hasText = !b->text().isEmpty() || !b->toolTip().isEmpty();
        else if (const auto* g = qobject_cast<const QGroupBox*>(w)) hasText = !g->title().isEmpty() || !radioItems(g).isEmpty();
        else if (const auto* c = qobject_cast<const QComboBox*>(w)) hasText = c->count() > 0;
        else if (const auto* lw = qobject_cast<const QListWidget*>(w)) hasText = lw->count() > 0;
        if (hasText) out << w;
    }
    return out;
}

namespace {

// name is the key in the menu file; hasSubItems marks a submenu, which is written even when its
// caption is a dash.
struct MenuItem {
    QString name;
    QString caption;
    QAction* action;
    bool hasSubItems;
};

void collectItems(const QList<QAction*>& actions, QList<MenuItem>& out) {
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        QMenu* sub = a->menu();
        // A submenu is known by its menu's name, else by its action's name.
        const QString name = sub ? (sub->objectName().isEmpty() ? a->objectName() : sub->objectName()) : a->objectName();
        // Unnamed items are left out, but their submenus are still searched, so named items below
        // them are found.
        if (!name.isEmpty() && !internal(a)) out << MenuItem{name, a->text(), a, sub != nullptr};
        if (sub) collectItems(sub->actions(), out);
    }
}

} // namespace

bool translateMenu(QMenuBar* menuBar, const QString& path) {
    QList<MenuItem> items;
    collectItems(menuBar->actions(), items);
    // An existing file is applied and a missing one is written; one call never does both.
    if (QFileInfo::exists(path)) {
        QStringList lines;
        if (!plainlines::read(path, &lines)) return false;
        for (const QString& line : lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // Lines without '=' or with nothing before it are skipped; the caption after '=' is
            // taken untrimmed.
            if (eq <= 0) continue;
            const QString name = line.left(eq).trimmed();
            for (const MenuItem& item : items)
                if (item.name.compare(name, Qt::CaseInsensitive) == 0) {
                    item.action->setText(line.mid(eq + 1));
                    break;
                }
        }
        // Names matching no item are ignored and still count as success.
        return true;
    }
    QStringList lines;
    for (const MenuItem& item : items)
        if (item.hasSubItems || item.caption != QLatin1String("-")) lines << item.name + QLatin1Char('=') + item.caption;
    return plainlines::write(path, lines);
}

bool restoreGeometry(QWidget* window, const QString& path) {
    WindowGeometry g;
    const bool hadFile = windowgeometry::read(path, &g);
    QRect r = window->geometry();
    // Without a file the current rectangle is used; only its size matters, as it is centred below.
    if (hadFile) r = g.rect;
    // What the controls need: the layout's minimum, or the lowest and right-most control plus 10.
    QSize need = window->minimumSize();
    if (window->layout()) {
        need = need.expandedTo(window->layout()->totalMinimumSize());
    } else {
        QRect used;
        for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isWindow() && !w->isHidden()) used |= w->geometry();
        // E.g. controls reaching (389,289) need 400x300: the last pixel plus one, plus a 10-pixel
        // margin.
        if (used.isValid()) need = need.expandedTo(QSize(used.right() + 1 + 10, used.bottom() + 1 + 10));
    }
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Without a screen a 1024x768 area at the origin is assumed.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The frame must fit too (where the platform already knows its size).
    const QRect frame = window->frameGeometry(), inner = window->geometry();
    // E.g. a frame at (92,70) around a client area at (100,100) gives a left margin of 8 and a top
    // margin of 30.
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    // The rectangle is fitted with its frame, so the title bar stays on screen; the need grows by
    // the same margins.
    r = windowgeometry::fitOnScreen(r + margins, area, need.grownBy(margins));
    // The fitted size is kept; only the position is replaced by centring.
    if (!hadFile) r = windowgeometry::centred(r.size(), area);
    // Removing the margins turns the frame rectangle back into the client geometry that
    // setGeometry() takes.
    window->setGeometry(r - margins);
    // Maximising after setGeometry() leaves the restored rectangle as the normal geometry.
    if (hadFile && g.maximized) window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return hadFile;
}

bool saveGeometry(QWidget* window, const QString& path) {
    WindowGeometry g;
    g.maximized = window->isMaximized();
    // A maximised window stores its normal rectangle, so after restoring, unmaximising returns
    // there; an invalid normal geometry falls back to the current one.
    g.rect = g.maximized && window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
    return windowgeometry::write(path, g);
}

void centreControl(QWidget* control) {
    QWidget* parent = control->parentWidget();
    if (!parent) return;
    // A control docked along an edge touches it along the whole free length; peeled off one by
    // one, as a top panel leaves a shorter edge to the left panel under it.
    QRect free = parent->rect();
    QList<QWidget*> others;
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != control && !w->isWindow() && !w->isHidden()) others << w;
    // A pass restarts after each peel, since a control may span the free edge only after another
    // is removed; the loop ends when a pass removes nothing or no space is left.
    for (bool changed = true; changed && free.isValid();) {
        changed = false;
        for (qsizetype i = 0; i < others.size(); ++i) {
            const QRect g = others.at(i)->geometry();
            const bool spansWidth = g.left() <= free.left() && g.right() >= free.right();
            const bool spansHeight = g.top() <= free.top() && g.bottom() >= free.bottom();
            // E.g. in a 400x300 parent, a top bar at 0..399 x 0..49 moves the free top to 50; a
            // left bar at 0..99 x 50..299 then spans the height and moves the free left to 100.
            if (spansWidth && g.top() <= free.top()) free.setTop(g.bottom() + 1);
            else if (spansWidth && g.bottom() >= free.bottom()) free.setBottom(g.top() - 1);
            else if (spansHeight && g.left() <= free.left()) free.setLeft(g.right() + 1);
            else if (spansHeight && g.right() >= free.right()) free.setRight(g.left() - 1);
            else continue;
            // Controls spanning no free edge stay in the list and never shrink the space.
            others.removeAt(i);
            changed = true;
            break;
        }
    }
    // centred() keeps the control at or right of and below the free space's corner, even when the
    // control is larger.
    control->move(windowgeometry::centred(control->size(), free).topLeft());
}

} // namespace windowtreatment
