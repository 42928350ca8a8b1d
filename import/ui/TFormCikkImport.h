#pragma once
#include "ArticleImport.h"
#include "BaseDialog.h"
#include "PostingRuleGroup.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

/// "Cikk adatok importálása": the import file (F2 chooses it), overwriting existing articles, the
/// rounding of the imported articles and, when asked, the posting rule given to each of them.
/// The fields come from [CIKKIMPORT] of BLV.INI when the window opens. "&Rendben" checks the
/// fields, writes them back and imports into the company database; the window closes after an
/// import that was written and stays open after a refused one, so the file can be put right and
/// imported again.
class TFormCikkImport : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormCikkImport(QWidget* parent = nullptr);
    ~TFormCikkImport() override;

    /// Gives the article browser its "Cikklista &importálása": this window, modal over the browser.
    static void installBrowserHook();

    /// "&Rendben": true when the import was written (the window then closes with OK).
    bool runImport();
    /// F2: the file dialog; the chosen file goes into "Import állomány:".
    void chooseFile();
    /// The fields as the settings and the import take them.
    articleimport::Settings settings() const;
    /// The settings file the window reads and writes.
    const QString& settingsPath() const { return settingsPath_; }

    QLineEdit* fileEdit() const { return file_; }
    QPushButton* chooseButton() const { return choose_; }
    QCheckBox* overwriteBox() const { return overwrite_; }
    QCheckBox* perLineBox() const { return perLine_; }
    QCheckBox* perLineInSummaryBox() const { return perLineInSummary_; }
    QCheckBox* postingBox() const { return posting_; }
    /// The "Készpénz" (cash) or "Átutalás" group.
    const PostingRuleGroup& group(bool cash) const { return cash ? cash_ : transfer_; }

protected:
    bool handleDialogKey(QKeyEvent* event) override;

private:
    void showSettings(const articleimport::Settings& s);
    /// Puts the focus on the field that the message of checkSettings is about.
    void focusMissingField(const QString& message);

    QString settingsPath_;
    QLineEdit* file_;
    QPushButton* choose_;
    QCheckBox *overwrite_, *perLine_, *perLineInSummary_, *posting_;
    PostingRuleGroup cash_, transfer_;
};
