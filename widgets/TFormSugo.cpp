/*
 * Runs one shared help window that shows the HTML user guide in a QTextBrowser, with contents,
 * back, search and close controls. showTopic finds or makes the window through the single QPointer
 * in current(), making a new one when the owner changes, and setGuide then loads the page and
 * scrolls to the topic. findNext searches forward and wraps around once, and handleDialogKey sends
 * Enter in the search field to it.
 */
#include "TFormSugo.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Holds the one help window; the QPointer turns null when the window is deleted, which
// WA_DeleteOnClose does after it closes.
QPointer<TFormSugo>& current() {
    static QPointer<TFormSugo> window;
    return window;
}
} // namespace

TFormSugo::TFormSugo(QWidget* parent) : BaseDialog(parent, WindowKind::Auxiliary) {
    setObjectName(QStringLiteral("TFormSugo"));
    setWindowTitle(QStringLiteral("Bilvora - Súgó"));
    setHelpTopic(QStringLiteral("tartalom"));
    setSizeGripEnabled(true);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("Browser"));
    browser_->setOpenExternalLinks(true);
    auto* contents = new QPushButton(QStringLiteral("&Tartalom"), this);
    contents->setObjectName(QStringLiteral("BtnTartalom"));
    auto* back = new QPushButton(QStringLiteral("&Vissza"), this);
    back->setObjectName(QStringLiteral("BtnVissza"));
    back->setEnabled(false);
    auto* searchLabel = new QLabel(QStringLiteral("&Keresés:"), this);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("EdKereses"));
    searchLabel->setBuddy(search_);
    auto* next = new QPushButton(QStringLiteral("Kö&vetkező"), this);
    next->setObjectName(QStringLiteral("BtnKovetkezo"));
    auto* close = new QPushButton(QStringLiteral("&Bezárás"), this);
    close->setObjectName(QStringLiteral("BtnBezaras"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("LblAllapot"));
    // No button becomes the default when it gets the focus, so Enter is left to handleDialogKey.
    for (QPushButton* b : {contents, back, next, close}) b->setAutoDefault(false);

    connect(contents, &QPushButton::clicked, this, [this] { browser_->scrollToAnchor(QStringLiteral("tartalom")); });
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    // Back is enabled only while the browser has history to go back to.
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(next, &QPushButton::clicked, this, &TFormSugo::findNext);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(contents);
    top->addWidget(back);
    top->addSpacing(12);
    top->addWidget(searchLabel);
    top->addWidget(search_, 1);
    top->addWidget(next);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(browser_, 1);
    layout->addLayout(bottom);
    resize(760, 640);
}

TFormSugo* TFormSugo::showTopic(const QString& path, const QString& topic, bool search) {
    // A window blocked by a modal dialog could not be used: beside one the help belongs to it.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    QPointer<TFormSugo>& kept = current();
    // Example: help is opened from the main window, then asked for from a modal dialog; the owner
    // is now the dialog, so the old window is closed and a new one is made under the dialog. A
    // request from the help window itself or from its parent reuses the window.
    if (kept && kept != owner && kept->parentWidget() != owner) {
        kept->close();
        // Cleared at once, because WA_DeleteOnClose deletes the closed window later, not during
        // this call.
        kept = nullptr;
    }
    if (!kept) {
        // A help window never becomes the parent of another help window; in that case the new
        // window is top-level.
        kept = new TFormSugo(owner && owner->objectName() != QLatin1String("TFormSugo") ? owner : nullptr);
        kept->setAttribute(Qt::WA_DeleteOnClose);
    }
    TFormSugo* w = kept;
    w->setGuide(path, topic);
    w->show();
    w->raise();
    w->activateWindow();
    if (search) {
        w->search_->setFocus();
        w->search_->selectAll();
    } else {
        w->browser_->setFocus();
    }
    return w;
}

void TFormSugo::setGuide(const QString& path, const QString& topic) {
    topic_ = topic;
    status_->clear();
    const QUrl page = QUrl::fromLocalFile(path);
    // Comparing without the fragment keeps the same file from being loaded again, which would also
    // push it onto the back history.
    if (browser_->source().adjusted(QUrl::RemoveFragment) != page) browser_->setSource(page);
    // An empty topic scrolls to the top of the guide.
    if (topic.isEmpty()) browser_->verticalScrollBar()->setValue(0);
    else browser_->scrollToAnchor(topic);
}

bool TFormSugo::findNext() {
    const QString text = search_->text();
    status_->clear();
    // An empty search text finds nothing and shows no message.
    if (text.isEmpty()) return false;
    if (browser_->find(text)) return true;
    // From the beginning again.
    QTextCursor start = browser_->textCursor();
    start.movePosition(QTextCursor::Start);
    browser_->setTextCursor(start);
    if (browser_->find(text)) return true;
    status_->setText(QStringLiteral("Nem található: ") + text);
    return false;
}

bool TFormSugo::handleDialogKey(QKeyEvent* event) {
    // Consumed here, so Enter in the search field searches instead of going on to BaseDialog's key
    // handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == search_) {
        findNext();
        return true;
    }
    return BaseDialog::handleDialogKey(event);
}
