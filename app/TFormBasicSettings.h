#pragma once
#include "BaseDialog.h"

class QPlainTextEdit;
class QPushButton;

/// "BILVORA - alapbeállítások": what must be set before the first real invoice, with buttons to
/// the windows where it is set. Shown at the first start of a new company, or while the
/// company's invoice data still carry the defaults.
class TFormBasicSettings : public BaseDialog {
    Q_OBJECT
public:
    /// `firstLine`: an optional warning line put before the explanation.
    explicit TFormBasicSettings(const QString& firstLine = {}, QWidget* parent = nullptr);

    static QString explanation();
    QPlainTextEdit* text() const { return text_; }
    QPushButton* companyDataButton() const { return companyData_; }
    QPushButton* plainPrinterButton() const { return plainPrinter_; }
    QPushButton* chequePrinterButton() const { return chequePrinter_; }
    QPushButton* testPrintButton() const { return testPrint_; }

signals:
    void companyDataRequested();
    void plainPrinterRequested();
    void chequePrinterRequested();
    void testPrintRequested();

private:
    QPlainTextEdit* text_;
    QPushButton* companyData_;
    QPushButton* plainPrinter_;
    QPushButton* chequePrinter_;
    QPushButton* testPrint_;
};
