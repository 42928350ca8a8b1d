#pragma once
// The print dialog "Nyomtatás": copies, language, extra Hungarian copies, printer, PDF file,
// e-mail copy and custom title of one print (or envelope) command. Created once and reused: each
// command prepares it with its plan and reads the choice after exec().
#include "BaseDialog.h"
#include "PrintRun.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

class TFormNyomtat : public BaseDialog {
    Q_OBJECT
public:
    struct Setup {
        printing::PrintPlan plan;
        bool envelope = false;           ///< printing forced on; PDF, e-mail and title hidden
        bool customTitleOffered = false; ///< setting EGYEDIFOCIM
        QString plainPrinter;            ///< "Nyomtató:" (setting 2)
        QString chequePrinter;           ///< "Csekkes:" (setting 1), shown for payment method 4
    };

    /// `languages`: the invoice languages (setting NYELVEK), the first selected. The folders are
    /// where the language check looks for the issuer's name of a language.
    TFormNyomtat(const QStringList& languages, const QString& programFolder, const QString& companyFolder,
                 QWidget* parent = nullptr);

    /// Sets the dialog up for one command (the language chosen last stays selected).
    void prepare(const Setup& setup);
    /// What the user chose (read after exec() returned Accepted).
    printing::PrintChoice choice() const;

    // The controls, for the key conventions and tests.
    QSpinBox* copiesSpin() const { return copies_; }
    QComboBox* languageList() const { return language_; }
    QWidget* hungarianPanel() const { return hungarianPanel_; }
    QSpinBox* hungarianSpin() const { return hungarian_; }
    QCheckBox* printerBox() const { return printer_; }
    QCheckBox* emailBox() const { return email_; }
    QSpinBox* emailSpin() const { return emailCopy_; }
    QCheckBox* pdfBox() const { return pdf_; }
    QLineEdit* pdfEdit() const { return pdfName_; }
    QPushButton* pdfBrowseButton() const { return pdfBrowse_; }
    QCheckBox* customTitleBox() const { return customTitle_; }
    QLabel* printerNameLabel() const { return printerName_; }
    QLabel* chequeNameLabel() const { return chequeName_; }
    QPushButton* rendbenButton() const { return ok_; }
    QPushButton* megsemButton() const { return cancel_; }

protected:
    bool handleDialogKey(QKeyEvent* event) override;

private:
    void printerClicked();
    void emailClicked();
    void pdfClicked();
    void copiesChanged(int value);
    void emailCopyChanged(int value);
    void languageChosen();
    void browsePdf();
    void confirm();

    QString programFolder_;
    QString companyFolder_;
    int printed_ = 0;
    int chosenCopies_ = 0;

    QLabel* copiesLabel_;
    QSpinBox* copies_;
    QComboBox* language_;
    QWidget* hungarianPanel_;
    QSpinBox* hungarian_;
    QCheckBox* printer_;
    QCheckBox* email_;
    QSpinBox* emailCopy_;
    QCheckBox* pdf_;
    QLineEdit* pdfName_;
    QPushButton* pdfBrowse_;
    QCheckBox* customTitle_;
    QLabel* printerName_;
    QLabel* chequeCaption_;
    QLabel* chequeName_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
