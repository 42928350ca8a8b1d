#pragma once
#include "BaseDialog.h"
#include "ReportQueue.h"

class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TUniSQLDatabase;

/// "NAV adatszolgáltatás": every entry of the report queue (newest first) with its invoice,
/// operation, state, tries, next try and the authority's transaction id; the authority's messages
/// of the selected entry in full below. "Újraküldés" puts a refused entry (or one waiting for a
/// retry) back in line and wakes the sender through reportqueue::notifyQueued (the hook the
/// program installs; without one the sender takes it at its next round); "&Frissítés" reads the
/// queue again.
class TFormNavSor : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormNavSor(TUniSQLDatabase& db, QWidget* parent = nullptr);

    /// "&Frissítés": the queue read again, the same entry selected when it is still there.
    void refresh();
    /// "Újraküldés" on the selected entry; false (after saying why) when it was not put back.
    bool resendSelected();

    QTableView* grid() const { return grid_; }
    QPlainTextEdit* messagesView() const { return messages_; }
    QPushButton* resendButton() const { return resend_; }
    const QList<reportqueue::Entry>& entries() const { return entries_; }
    /// The selected entry; nullptr when the queue is empty.
    const reportqueue::Entry* selected() const;

private:
    void showSelected();

    TUniSQLDatabase& db_;
    QList<reportqueue::Entry> entries_;
    QStandardItemModel* model_;
    QTableView* grid_;
    QPlainTextEdit* messages_;
    QPushButton* resend_;
};
