/*
 * Builds the previewer dialog: a top row of paging, search and zoom buttons, a scroll area holding
 * a PageView that paints one page of doc_, and a bottom bar with page and status fields and the
 * export, e-mail, print and close buttons. The constructor points the document's event callbacks
 * at the window, so ReportRenderer updates the page field, the status text and the shown page
 * while it fills doc_. Rendering starts from a single-shot timer armed by the first showEvent,
 * runs once, and its rendering_/rendered_ flags decide whether the three outside actions can be
 * pressed. Every closing path sets doc_.stop.
 */
#include "TFormPreview.h"

#include "PagePainter.h"
#include "Prompt.h"
#include "ReportRenderer.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace listerv {

PageView::PageView(const TFtPreview& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    setObjectName(QStringLiteral("PageImage"));
    setAutoFillBackground(false);
}

void PageView::setScale(const ScreenScale& s) {
    scale_ = s;
    // The fixed size makes the scroll area, which does not resize its widget, show scroll bars
    // matching the page at the current scale.
    setFixedSize(pageWidthPixels(s), pageHeightPixels(s));
    update();
}

void PageView::setPage(int page) {
    page_ = page;
    update();
}

QSize PageView::sizeHint() const { return {pageWidthPixels(scale_), pageHeightPixels(scale_)}; }

void PageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Page -1, set before rendering and on the document's cleared event, leaves a blank white
    // page; the range check also covers a document with fewer pages than page_.
    if (page_ < 0 || page_ >= doc_.pageCount()) return;
    p.setRenderHint(QPainter::TextAntialiasing);
    // The page is drawn with the view's current x and y scale factors.
    paintPage(p, doc_, doc_.pages()[size_t(page_)], PaintScale{scale_.x, scale_.y, 0, 0, 1, true});
}

TFormPreview::TFormPreview(const ReportLayout& layout, const QString& dataFile, QWidget* parent)
    : BaseDialog(parent), layout_(layout), dataFile_(dataFile) {
    setObjectName(QStringLiteral("TFormPreview"));
    setWindowTitle(QStringLiteral("Report megjelenítő"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);

    auto* top = new QHBoxLayout;
    first_ = button(QStringLiteral("Első oldal"), "BtnElso", &TFormPreview::firstPage);
    previous_ = button(QStringLiteral("Elöző oldal"), "BtnElozo", &TFormPreview::previousPage);
    next_ = button(QStringLiteral("Következő oldal"), "BtnKovetkezo", &TFormPreview::nextPage);
    last_ = button(QStringLiteral("Utolsó oldal"), "BtnUtolso", &TFormPreview::lastPage);
    searchButton_ = button(QStringLiteral("F7 &Keresés"), "BtnKereses", &TFormPreview::search);
    findNextButton_ = button(QStringLiteral("F3 &Tovább keresés"), "BtnTovabb", &TFormPreview::findNext);
    goToButton_ = button(QStringLiteral("F4 &Ugrás oldalszámhoz"), "BtnUgras", &TFormPreview::goToPage);
    plus_ = button(QStringLiteral("+"), "BtnNagyobb", &TFormPreview::zoomIn);
    minus_ = button(QStringLiteral("-"), "BtnKisebb", &TFormPreview::zoomOut);
    plus_->setToolTip(QStringLiteral("Nagyobb méret"));
    minus_->setToolTip(QStringLiteral("Kisebb méret"));
    plus_->setFixedWidth(32);
    minus_->setFixedWidth(32);
    for (QPushButton* b : {first_, previous_, next_, last_, searchButton_, findNextButton_, goToButton_}) top->addWidget(b);
    auto* zoomLabel = new QLabel(QStringLiteral("Nagyitás:"), this);
    zoomLabel->setObjectName(QStringLiteral("LabelNagyitas"));
    top->addSpacing(12);
    top->addWidget(zoomLabel);
    top->addWidget(plus_);
    top->addWidget(minus_);
    top->addStretch();

    // The view keeps a reference to doc_, which lives as long as this window because it is a
    // member.
    view_ = new PageView(doc_, this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollBox"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setWidget(view_);

    auto* bottom = new QHBoxLayout;
    pageField_ = new QLabel(this);
    pageField_->setObjectName(QStringLiteral("PanelOldal"));
    pageField_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pageField_->setMinimumWidth(90);
    statusField_ = new QLabel(this);
    statusField_->setObjectName(QStringLiteral("PanelAllapot"));
    statusField_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusField_->setMinimumWidth(140);
    // These three get no slot here; the lambdas below call the stored action only when one is set,
    // so a click before setup does nothing.
    export_ = button(QStringLiteral("&Export "), "BtnExport", nullptr);
    email_ = button(QStringLiteral("Küld E-mail-ben"), "BtnEmail", nullptr);
    print_ = button(QStringLiteral("&Nyomtatás"), "BtnNyomtatas", nullptr);
    close_ = button(QStringLiteral("&Bezárás"), "BtnBezaras", &TFormPreview::stopAndClose);
    connect(export_, &QPushButton::clicked, this, [this] { if (exportAction_) exportAction_(); });
    connect(email_, &QPushButton::clicked, this, [this] { if (emailAction_) emailAction_(); });
    connect(print_, &QPushButton::clicked, this, [this] { if (printAction_) printAction_(); });
    bottom->addWidget(pageField_);
    bottom->addWidget(statusField_);
    bottom->addStretch();
    for (QPushButton* b : {export_, email_, print_, close_}) bottom->addWidget(b);

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(top);
    layoutBox->addWidget(scroll_, 1);
    layoutBox->addLayout(bottom);

    // Window width is page width plus 60, capped at 1000: an 800 px page gives 860, a 1200 px page
    // gives 1000.
    scale_ = screenScaleFor(view_);
    view_->setScale(scale_);
    resize(std::min(pageWidthPixels(scale_) + 60, 1000), 720);

    doc_.showEarly = true;
    doc_.events.cleared = [this] { view_->setPage(-1); };
    doc_.events.pageField = [this](int current, int count) {
        // A count of 0 empties the field; otherwise current and count are shown as the document
        // passes them.
        pageField_->setText(count > 0 ? QStringLiteral("%1/%2").arg(current).arg(count) : QString());
        updateButtons();
    };
    doc_.events.status = [this](const QString& s) { statusField_->setText(s); };
    doc_.events.showPage = [this](int page) { showPage(page); };
    // The renderer calls this during its work; pumpEvents throttles it so the window still
    // answers, for example to "&Bezárás".
    doc_.events.processEvents = [this] { pumpEvents(); };

    startTimer_ = new QTimer(this);
    // Single shot with kStartDelayMs (500 ms), so the window is painted before the rendering
    // blocks it.
    startTimer_->setSingleShot(true);
    startTimer_->setInterval(kStartDelayMs);
    connect(startTimer_, &QTimer::timeout, this, &TFormPreview::render);
    updateButtons();
}

TFormPreview::~TFormPreview() {
    // Reading stops at once should the window go while a rendering is under way.
    doc_.stop = true;
    // The callbacks capture this; replacing them with empty ones means the document can no longer
    // reach the window through them.
    doc_.events = PreviewEvents();
}

QPushButton* TFormPreview::button(const QString& caption, const char* name, void (TFormPreview::*slot)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    // No auto-default, so Enter does not press whichever button has focus; Enter is left to
    // handleDialogKey.
    b->setAutoDefault(false);
    if (slot) connect(b, &QPushButton::clicked, this, slot);
    return b;
}

void TFormPreview::setExportAction(std::function<void()> action) {
    exportAction_ = std::move(action);
    // The button's enabled state follows at once whether an action is set.
    updateButtons();
}
void TFormPreview::setEmailAction(std::function<void()> action) {
    emailAction_ = std::move(action);
    updateButtons();
}
void TFormPreview::setPrintAction(std::function<void()> action) {
    printAction_ = std::move(action);
    updateButtons();
}

void TFormPreview::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // started_ keeps a second show from arming the timer again; render also sets it.
    if (!started_) {
        started_ = true;
        startTimer_->start();
    }
}

void TFormPreview::pumpEvents() {
    // Handling the window's messages after every element would cost more than the rendering
    // itself; a few times a tenth of a second keeps the window just as usable.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // lastPump_ starts at 0, so the first call always pumps; with calls every 10 ms, only every
    // third one reaches processEvents.
    if (now - lastPump_ < 30) return;
    lastPump_ = now;
    QApplication::processEvents();
}

void TFormPreview::render() {
    // processEvents inside the rendering can deliver the timer or another call; these flags make
    // render run at most once per window.
    if (rendering_ || rendered_) return;
    // Stopping the timer covers render being called directly before the delay ran out.
    startTimer_->stop();
    started_ = true;
    rendering_ = true;
    updateButtons();
    ReportRenderer renderer(layout_, doc_);
    // With no data file only begin and end run, and no file is read.
    if (dataFile_.isEmpty()) {
        renderer.begin();
        renderer.end();
    } else {
        renderer.renderFile(dataFile_);
    }
    rendering_ = false;
    // Set even when doc_.stop cut the reading short, so no second rendering starts.
    rendered_ = true;
    updateButtons();
}

void TFormPreview::showPage(int page) {
    // Out-of-range pages are ignored, so "previous" on page 0, "next" on the last page and any
    // paging of an empty document do nothing.
    if (page < 0 || page >= doc_.pageCount()) return;
    doc_.currentPage = page;
    view_->setPage(page);
    // The field is 1-based: page 0 of 5 shows "1/5".
    pageField_->setText(QStringLiteral("%1/%2").arg(page + 1).arg(doc_.pageCount()));
    updateButtons();
}

void TFormPreview::firstPage() { showPage(0); }
// Before any page is shown currentPage is -1: previous asks for -2 (ignored), next asks for 0 and
// shows the first page.
void TFormPreview::previousPage() { showPage(doc_.currentPage - 1); }
void TFormPreview::nextPage() { showPage(doc_.currentPage + 1); }
// With no pages this asks for -1, which showPage ignores.
void TFormPreview::lastPage() { showPage(doc_.pageCount() - 1); }

void TFormPreview::zoomIn() {
    // listerv::zoomIn returns false at its limit, leaving the view and buttons as they are.
    if (!listerv::zoomIn(scale_)) return;
    view_->setScale(scale_);
    updateButtons();
}

void TFormPreview::zoomOut() {
    if (!listerv::zoomOut(scale_)) return;
    view_->setScale(scale_);
    updateButtons();
}

void TFormPreview::scrollTo(double y1) {
    // scrollTopFor turns the match's page coordinate into a scroll position at the current scale.
    scroll_->verticalScrollBar()->setValue(scrollTopFor(y1, scale_));
}

void TFormPreview::search() {
    QString text = lastSearch_;
    // The input starts with the last search text; cancelling or entering nothing keeps lastSearch_
    // unchanged.
    if (!prompt::input(QStringLiteral("Keresés"), QStringLiteral("Keresendo:"), text) || text.isEmpty()) return;
    lastSearch_ = text;
    const auto found = markMatches(doc_, text);
    if (!found) {
        // The page is repainted after markMatches whether or not a match was found.
        view_->update();
        prompt::message(QStringLiteral("Figyelem"), QStringLiteral("Nincs ilyen"), prompt::Icon::Warning);
        return;
    }
    // The page is switched first so the scroll position applies to the page holding the match.
    showPage(found->page);
    view_->update();
    scrollTo(found->y1);
}

void TFormPreview::findNext() {
    // Searches with the text of the last "Keresés", starting from the current page.
    const auto found = listerv::findNext(doc_, lastSearch_, doc_.currentPage);
    if (!found) {
        prompt::message(QStringLiteral("Figyelem"), QStringLiteral("Nincs több ilyen"), prompt::Icon::Warning);
        return;
    }
    showPage(found->page);
    scrollTo(found->y1);
}

void TFormPreview::goToPage() {
    QString text;
    if (!prompt::input(QStringLiteral("Ugrás oldalszámhoz"), QStringLiteral("Oldal:"), text)) return;
    // pageFromInput returns nothing for input it cannot use, and then the page stays.
    if (const auto page = pageFromInput(text, doc_.pageCount())) showPage(*page);
}

void TFormPreview::stopAndClose() {
    doc_.stop = true;
    reject();
}

// accept and reject both end here, so every way of closing the dialog also sets the stop flag.
void TFormPreview::done(int result) {
    doc_.stop = true;
    BaseDialog::done(result);
}

void TFormPreview::updateButtons() {
    // Example: on page 2 of 3 (0-based) "next" and "last" are disabled; with page -1 all four
    // paging buttons are.
    const int page = doc_.currentPage, count = doc_.pageCount();
    first_->setEnabled(page > 0);
    previous_->setEnabled(page > 0);
    next_->setEnabled(page >= 0 && page + 1 < count);
    last_->setEnabled(page >= 0 && page + 1 < count);
    // Zoom buttons are enabled while scale_.x is below 6 and above 2.
    plus_->setEnabled(scale_.x < 6);
    minus_->setEnabled(scale_.x > 2);
    // Export, e-mail and print need a finished rendering as well as a set action.
    const bool ready = rendered_ && !rendering_;
    export_->setEnabled(ready && bool(exportAction_));
    email_->setEnabled(ready && bool(emailAction_));
    print_->setEnabled(ready && bool(printAction_));
}

bool TFormPreview::handleDialogKey(QKeyEvent* event) {
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Home: firstPage(); return true;
    case Qt::Key_End: lastPage(); return true;
    case Qt::Key_PageUp: previousPage(); return true;
    case Qt::Key_PageDown: nextPage(); return true;
    case Qt::Key_Plus:
        // Only the keypad's + and - zoom; the others are passed on by returning false.
        if (!keypad) return false;
        zoomIn();
        return true;
    case Qt::Key_Minus:
        if (!keypad) return false;
        zoomOut();
        return true;
    case Qt::Key_F3: findNext(); return true;
    case Qt::Key_F4: goToPage(); return true;
    case Qt::Key_F7: search(); return true;
    case Qt::Key_Down:
        // The arrow keys scroll the page by 30 pixels.
        scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->value() + 30);
        return true;
    case Qt::Key_Up:
        scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->value() - 30);
        return true;
    case Qt::Key_Escape:
    // Escape and F9 stop the rendering and close.
    case Qt::Key_F9:
        stopAndClose();
        return true;
    default:
        // ENTER: the next control (style 1) or closing (style 2); F10, F11 as everywhere.
        return BaseDialog::handleDialogKey(event);
    }
}

} // namespace listerv
