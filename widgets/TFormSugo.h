#pragma once
// The program's own help window: the user guide (an HTML file) in a text browser, opened at the
// topic (an anchor of the guide), with a search field, "Tartalom" and "Vissza". It needs nothing
// of the desktop, so help works on every machine.
#include "BaseDialog.h"

class QLabel;
class QLineEdit;
class QTextBrowser;

class TFormSugo : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormSugo(QWidget* parent = nullptr);

    /// Shows the guide at `path` scrolled to `topic` (none: the beginning) in the help window of
    /// the active window, made when there is none yet (beside a modal dialog it belongs to that
    /// dialog, so it can be used while the dialog is open); with `search`, the search field gets
    /// the focus. Returns the window (it is freed when it closes).
    static TFormSugo* showTopic(const QString& path, const QString& topic, bool search = false);

    void setGuide(const QString& path, const QString& topic);
    /// Finds the next place of the search text after the cursor, from the beginning again at the
    /// end; false (and says so in the window) when the guide does not contain it.
    bool findNext();

    QTextBrowser* browser() const { return browser_; }
    QLineEdit* searchField() const { return search_; }
    /// The topic the guide was last opened at.
    const QString& topic() const { return topic_; }

protected:
    /// ENTER in the search field searches; everything else follows the dialog convention.
    bool handleDialogKey(QKeyEvent* event) override;

private:
    QTextBrowser* browser_;
    QLineEdit* search_;
    QLabel* status_;
    QString topic_;
};
