#pragma once
#include "BaseDialog.h"
#include "Labels.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TUniSQLDatabase;

/// "Etiket készités": the day's address labels (ETIKET) in a grid, the print list chosen from
/// them ("Nyomtatni:"), the sheet settings of "ETIKET.INI" (program folder, read when the window
/// opens, written when it closes) and printing the labels on a printer or into a PDF.
///
/// Keys in the grid: Enter adds the current entry to the print list, F2 adds a partner of the
/// partner browser, Insert a hand-typed address, F4 changes the current entry, Delete deletes it.
/// Insert and F4 open the lower panel; "&Rrendben" stores what it holds.
class TFormEtiket : public BaseDialog {
    Q_OBJECT
public:
    TFormEtiket(TUniSQLDatabase& db, const QString& programFolder, QWidget* parent = nullptr);
    ~TFormEtiket() override;

    /// Asks for the printer of a label print; nullptr when the user cancels. The default shows the
    /// printer dialog on the plain-paper printer's setup (which it does not change).
    using PrinterChooser = std::function<QPrinter*(QWidget* parent)>;
    void setPrinterChooser(PrinterChooser chooser) { chooser_ = std::move(chooser); }
    /// Picks a partner for F2 (PKOD, PNEV1, IRSZ, VAROS, CIM); empty when none was chosen. The
    /// default opens the partner browser in choose mode.
    using PartnerChooser = std::function<QVariantMap(QWidget* parent)>;
    void setPartnerChooser(PartnerChooser chooser) { partnerChooser_ = std::move(chooser); }

    // The actions of the buttons and keys.
    void addCurrent();
    void addAll();
    void removeFromList();
    void addFromPartner();
    void newEntry();
    void changeEntry();
    void confirmEdit();
    void deleteEntry();
    void fromInvoices();
    /// Adds the entries of the invoices `from`..`to` as "Szürés számla számra" does once confirmed.
    bool addInvoices(const QString& from, const QString& to);
    void print();
    void printToPdf();

    const labels::PrintList& printList() const { return list_; }
    labels::SheetSettings sheetSettings() const;
    QTableWidget* grid() const { return grid_; }
    QListWidget* printListView() const { return listView_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* postalEdit() const { return postal_; }
    QLineEdit* cityEdit() const { return city_; }
    QLineEdit* streetEdit() const { return street_; }
    QLineEdit* skipEdit() const { return skip_; }
    QLineEdit* fontEdit() const { return font_; }
    QSpinBox* columnsSpin() const { return columns_; }
    QSpinBox* rowsSpin() const { return rows_; }
    QSpinBox* heightSpin() const { return height_; }
    QSpinBox* widthSpin() const { return width_; }
    QSpinBox* leftSpin() const { return left_; }
    QSpinBox* topSpin() const { return top_; }
    QPushButton* printButton() const { return btnPrint_; }
    QPushButton* pdfButton() const { return btnPdf_; }
    QPushButton* okButton() const { return btnOk_; }
    /// Reads the table into the grid again, keeping the current entry where it still is.
    void refresh();
    void done(int result) override;

protected:
    bool handleDialogKey(QKeyEvent* event) override;

private:
    enum class Edit { None, New, Change };
    void setEdit(Edit edit);
    void addToList(const labels::Entry& e);
    void showList();
    int currentSerial() const;
    std::vector<render::Page> sheets(QSize paper);
    void afterPrint();
    void selectSerial(int serial);

    TUniSQLDatabase& db_;
    QString settingsPath_;
    labels::PrintList list_;
    QList<labels::Entry> entries_;
    Edit edit_ = Edit::None;
    PrinterChooser chooser_;
    PartnerChooser partnerChooser_;
    std::unique_ptr<QPrinter> chosen_;

    QTableWidget* grid_ = nullptr;
    QListWidget* listView_ = nullptr;
    QLabel* status_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* postal_ = nullptr;
    QLineEdit* city_ = nullptr;
    QLineEdit* street_ = nullptr;
    QLineEdit* skip_ = nullptr;
    QLineEdit* font_ = nullptr;
    QSpinBox* columns_ = nullptr;
    QSpinBox* rows_ = nullptr;
    QSpinBox* height_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* left_ = nullptr;
    QSpinBox* top_ = nullptr;
    QPushButton* btnPrint_ = nullptr;
    QPushButton* btnPdf_ = nullptr;
    QPushButton* btnOk_ = nullptr;
};

/// "Szürés számla számra": the first and last invoice number of a range, each with "..." that
/// picks a number in the invoice browser.
class TFormSzuresSzlaszam : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormSzuresSzlaszam(QWidget* parent = nullptr);
    QLineEdit* fromEdit() const { return from_; }
    QLineEdit* toEdit() const { return to_; }
    /// The range typed, once confirmed.
    labels::InvoiceRange range() const { return range_; }
    void confirm();

private:
    void pick(QLineEdit* edit);
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    labels::InvoiceRange range_;
};

namespace labelscreens {
/// "Etiket" of the main menu: the label window on `db` with the settings in `programFolder`.
void openLabels(QWidget* parent, TUniSQLDatabase& db, const QString& programFolder);
} // namespace labelscreens
