#pragma once
#include "ConnectionFile.h"
#include "TFormDB.h"
#include "TUniSQLDatabase.h"

#include <QMainWindow>
#include <QPixmap>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolBar;
class QToolButton;
struct StartUpResult;
class TFormSzlabr;

/// The main window: main menu, tool bar, status line (version, company database, workstation
/// number, hints), the logo, and the company list with the new-database panel.
class TFoKepernyo : public QMainWindow {
    Q_OBJECT
public:
    /// Builds the window on the result of a successful start-up (connections, settings, flags).
    explicit TFoKepernyo(StartUpResult& startUp, QWidget* parent = nullptr);
    ~TFoKepernyo() override;

    TFormDB& formDB();
    /// The one-time checks of the first activation (basic settings, company data, VAT notice);
    /// normally run by the first activation itself.
    void firstActivation();

    // For tests and the key conventions.
    QAction* action(const QString& objectName) const;
    QMenu* menu(const QString& objectName) const;
    QToolButton* databaseButton() const { return databaseButton_; }
    QToolButton* workstationButton() const { return workstationButton_; }
    QGroupBox* companyArea() const { return companyArea_; }
    QListWidget* companyList() const { return companyList_; }
    QGroupBox* newDatabasePanel() const { return newPanel_; }
    QLineEdit* newSuffixEdit() const { return newSuffix_; }
    QTableWidget* firstNumbersGrid() const { return firstNumbers_; }
    QSpinBox* bookYearEdit() const { return bookYear_; }
    QLabel* sourceLabel() const { return sourceLabel_; }
    bool restartRequested() const { return restartRequested_; }
    /// The invoice browser, made at its first use and kept for the run.
    TFormSzlabr& invoiceBrowser();

public slots:
    void showCompanyList();
    void hideCompanyList();
    void chooseCompany();
    void deleteCompany();
    void startNewDatabase();
    void confirmNewDatabase();
    void cancelNewDatabase();
    void reorganise();
    void changeWorkstationNumber();
    void openServerSettings();
    void openLayoutDesigner();
    void openStyleDialog();
    void openResizeDialog();
    void newVersion();
    /// "&Mentés" and "&Töltés": starts Mentvis with BACKUP or RESTORE and closes.
    void startBackupTool(const QString& word);
    void openHelp(const QString& anchor = {});
    void showAbout();
    /// "&Felvitel" (`newInvoice`: a new invoice at once) and "&Keresés" (on the last invoice):
    /// the Hungarian texts read again, then the invoice browser.
    void openInvoiceBrowser(bool newInvoice);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusLine();
    void buildCentralArea();
    void onActivated();
    /// The settings files the start-up could not write back (and other problems it got past),
    /// in one message, once.
    void showStartUpWarnings();
    void updateLogo();
    void restartAndClose();
    /// The main window's own connection, disconnected and set to the server of "ABNEV.INI".
    TUniSQLDatabase& serverConnection();
    QString companyShown() const;

    StartUpResult& s_;
    QMenu* menuTorzs_ = nullptr;
    QMenu* menuMunka_ = nullptr;
    QMenu* menuSzerviz_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* logo_ = nullptr;
    QPixmap logoPixmap_;
    QGroupBox* companyArea_ = nullptr;
    QListWidget* companyList_ = nullptr;
    QGroupBox* newPanel_ = nullptr;
    QLineEdit* newSuffix_ = nullptr;
    QTableWidget* firstNumbers_ = nullptr;
    QSpinBox* bookYear_ = nullptr;
    QLabel* sourceLabel_ = nullptr;
    QToolButton* versionButton_ = nullptr;
    QToolButton* databaseButton_ = nullptr;
    QToolButton* workstationButton_ = nullptr;
    QLabel* hint_ = nullptr;
    TFormSzlabr* invoiceBrowser_ = nullptr;
    bool firstActivationPending_ = true;
    bool restartRequested_ = false;
    QString newSource_;
};
