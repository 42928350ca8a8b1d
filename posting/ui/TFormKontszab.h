#pragma once
#include "BaseDialog.h"
#include "PostingRules.h"

class DatasetModel;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TUniSQLQuery;

/// "Könyvelési szabályok": every article with its posting rule (KONTSZAB, created when missing).
/// Browsing fills the label and the two groups "Készpénz" and "Átutalás" from the current row;
/// F4 or Insert edits the rule of the article under the cursor, "&Rendben" checks and stores it,
/// Delete empties it.
class TFormKontszab : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormKontszab(QWidget* parent = nullptr);
    ~TFormKontszab() override;

    /// F4 / Insert: edit mode for the article under the cursor.
    void startEdit(bool fromInsert = false);
    /// "&Rendben": the checks in order, then the rule is stored and browsing goes on.
    void save();
    /// "&Mégsem": back to browsing, nothing stored.
    void abandon();
    /// Delete: after the question the article's rule columns are emptied.
    void deleteRule();
    bool editing() const { return editing_; }

    TUniSQLQuery& query() const { return *query_; }
    QTableView* grid() const { return grid_; }
    /// The edit of the journal, debit or credit account, or the numbering list, of one group.
    QLineEdit* journal(bool cash) const { return cash ? kpJournal_ : bJournal_; }
    QLineEdit* debit(bool cash) const { return cash ? kpDebit_ : bDebit_; }
    QLineEdit* credit(bool cash) const { return cash ? kpCredit_ : bCredit_; }
    QComboBox* numbering(bool cash) const { return cash ? kpMode_ : bMode_; }
    QLabel* articleLabel() const { return article_; }
    /// Moves the cursor to the article's row; false when it is not listed.
    bool selectArticle(const QString& article);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool handleDialogKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openQuery(const QString& article = {});
    void showRow();
    void syncQuery();
    void updateMode(bool fromInsert = false);
    QString currentArticle() const;

    TUniSQLQuery* query_;
    DatasetModel* model_;
    QTableView* grid_;
    QLabel* article_;
    QGroupBox* cashGroup_;
    QGroupBox* transferGroup_;
    QLineEdit *kpJournal_, *kpDebit_, *kpCredit_, *bJournal_, *bDebit_, *bCredit_;
    QComboBox *kpMode_, *bMode_;
    QPushButton *new_, *change_, *delete_, *close_, *cancel_, *ok_;
    bool editing_ = false;
};
