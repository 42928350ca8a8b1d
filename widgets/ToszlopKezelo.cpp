#include "ToszlopKezelo.h"

#include "FileLookup.h"
#include "IniFile.h"

#include <QEvent>
#include <QHeaderView>
#include <QTimer>
#include <QTableView>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("Columns");

QList<int> numbers(const QString& text, bool* ok) {
    QList<int> out;
    *ok = true;
    if (text.trimmed().isEmpty()) return out;
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool good = false;
        out << part.trimmed().toInt(&good);
        if (!good) *ok = false;
    }
    return out;
}

QString joined(const QList<int>& values) {
    QStringList parts;
    for (int v : values) parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

} // namespace

bool ToszlopKezelo::Layout::valid() const {
    if (count <= 0 || order.size() != count || widths.size() != count || titles.size() != count) return false;
    QList<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < count; ++i)
        if (sorted[i] != i) return false;
    return true;
}

ToszlopKezelo::Layout ToszlopKezelo::readFile(const QString& path) {
    Layout l;
    IniFile ini(path);
    if (ini.loadFailed() || !ini.sectionExists(kSection)) return {};
    l.count = ini.readInteger(kSection, QStringLiteral("Count"), 0);
    bool okOrder = false, okWidths = false;
    l.order = numbers(ini.readString(kSection, QStringLiteral("Order")), &okOrder);
    l.widths = numbers(ini.readString(kSection, QStringLiteral("Widths")), &okWidths);
    for (int i = 0; i < l.count && i < 1000; ++i)
        l.titles << ini.readString(kSection, QStringLiteral("Title%1").arg(i));
    if (!okOrder || !okWidths || !l.valid()) return {};
    return l;
}

bool ToszlopKezelo::writeFile(const QString& path, const Layout& layout) {
    IniFile ini(path);
    if (ini.loadFailed()) return false;
    ini.eraseSection(kSection);
    ini.writeInteger(kSection, QStringLiteral("Count"), layout.count);
    ini.writeString(kSection, QStringLiteral("Order"), joined(layout.order));
    ini.writeString(kSection, QStringLiteral("Widths"), joined(layout.widths));
    for (int i = 0; i < layout.titles.size(); ++i) ini.writeString(kSection, QStringLiteral("Title%1").arg(i), layout.titles[i]);
    return ini.save();
}

ToszlopKezelo::ToszlopKezelo(QWidget* form, QTableView* grid, const QString& folder)
    : QObject(form), grid_(grid), folder_(folder), formName_(form->objectName()) {
    QHeaderView* h = grid->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setSectionsMovable(true);
    connect(h, &QHeaderView::sectionMoved, this, &ToszlopKezelo::sectionMoved);
    connect(h, &QHeaderView::sectionResized, this, [this] {
        if (!applying_) capture();
    });
    if (QAbstractItemModel* m = grid->model()) {
        // Before the model drops its columns the layout in force is taken; after it has built
        // them again (the header has reset its sections by then) it is put back.
        connect(m, &QAbstractItemModel::modelAboutToBeReset, this, &ToszlopKezelo::capture);
        connect(m, &QAbstractItemModel::columnsAboutToBeRemoved, this, &ToszlopKezelo::capture);
        connect(m, &QAbstractItemModel::modelReset, this, &ToszlopKezelo::columnsRebuilt);
        connect(m, &QAbstractItemModel::columnsInserted, this, &ToszlopKezelo::columnsRebuilt);
        connect(m, &QAbstractItemModel::columnsRemoved, this, &ToszlopKezelo::columnsRebuilt);
    }
    grid->installEventFilter(this);
    file_ = readFile(fileName());
    columnsRebuilt();
}

ToszlopKezelo::~ToszlopKezelo() { save(); }

QString ToszlopKezelo::fileName() const { return findFile(folder_, formName_ + QStringLiteral(".col")); }

QHeaderView* ToszlopKezelo::header() const { return grid_ ? grid_->horizontalHeader() : nullptr; }
QAbstractItemModel* ToszlopKezelo::model() const { return grid_ ? grid_->model() : nullptr; }
int ToszlopKezelo::columnCount() const {
    QHeaderView* h = header();
    return h && model() ? h->count() : 0;
}

void ToszlopKezelo::capture() {
    const int n = columnCount();
    if (n == 0 || applying_) return;
    QHeaderView* h = header();
    Layout l;
    l.count = n;
    for (int v = 0; v < n; ++v) l.order << h->logicalIndex(v);
    for (int c = 0; c < n; ++c) {
        // A hidden column keeps the width it had in the layout in force.
        int w = h->isSectionHidden(c) ? 0 : h->sectionSize(c);
        if (w <= 0 && current_.count == n) w = current_.widths[c];
        l.widths << w;
        l.titles << model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    current_ = l;
}

void ToszlopKezelo::apply(const Layout& layout) {
    QHeaderView* h = header();
    if (!h || layout.count != columnCount()) return;
    applying_ = true;
    for (int v = 0; v < layout.count; ++v) {
        const int from = h->visualIndex(layout.order[v]);
        if (from != v) h->moveSection(from, v);
    }
    for (int c = 0; c < layout.count; ++c) {
        if (layout.widths[c] > 0 && !h->isSectionHidden(c)) h->resizeSection(c, layout.widths[c]);
        // Titles go back where the model takes them; grids labelled by the screen keep theirs.
        const QString title = layout.titles[c];
        if (!title.isEmpty() && model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() != title)
            model()->setHeaderData(c, Qt::Horizontal, title, Qt::DisplayRole);
    }
    applying_ = false;
}

void ToszlopKezelo::columnsRebuilt() {
    const int n = columnCount();
    if (n == 0) return;
    // Until the first layout is settled (the file's, else the one fitted to the contents), what
    // the window did to the columns meanwhile (hiding some) is no layout of its own.
    if (settled_ && current_.valid() && current_.count == n) {
        apply(current_);
    } else if (!fileApplied_ && file_.valid() && file_.count == n) {
        apply(file_);
        fileApplied_ = true;
        settled_ = true;
    } else if (!settled_) {
        fitToContents();
        // Fitted before the rows were read, only the titles counted: the rows fit it again.
        // A grid not shown yet measures no rows either.
        settled_ = model()->rowCount() > 0 && grid_->isVisible();
    }
    capture();
}

bool ToszlopKezelo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::Show && !settled_) {
        // Fitted once the grid has its size, when the rows it shows can be measured.
        QTimer::singleShot(0, this, [this] {
            if (settled_ || columnCount() == 0) return;
            fitToContents();
            settled_ = model()->rowCount() > 0;
            capture();
        });
    }
    return QObject::eventFilter(watched, event);
}

void ToszlopKezelo::fitToContents() {
    QHeaderView* h = header();
    if (!h) return;
    // Each column as wide as its title and the first rows (a sample, so that a large table costs
    // no more than a small one), at most about fifty characters (the longest names).
    QHeaderView* rows = grid_->verticalHeader();
    const int precision = rows->resizeContentsPrecision();
    rows->setResizeContentsPrecision(200);
    const int widest = grid_->fontMetrics().averageCharWidth() * 50;
    applying_ = true;
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c)) continue;
        grid_->resizeColumnToContents(c);
        if (h->sectionSize(c) > widest) h->resizeSection(c, widest);
    }
    applying_ = false;
    rows->setResizeContentsPrecision(precision);
}

void ToszlopKezelo::sectionMoved() {
    // A moved column keeps its new place: the moved order becomes the layout in force, and the
    // widths and titles of the layout in force stay with their columns.
    if (applying_) return;
    const Layout before = current_;
    capture();
    if (before.valid() && before.count == current_.count) {
        current_.widths = before.widths;
        current_.titles = before.titles;
        apply(current_);
    }
}

void ToszlopKezelo::save() {
    // A grid that never showed a row has only its titles' widths: nothing worth keeping.
    if (!settled_) return;
    if (columnCount() > 0 && !applying_) capture();
    if (!current_.valid()) return;
    writeFile(fileName(), current_);
}
