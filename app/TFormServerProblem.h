#pragma once
#include "BaseDialog.h"
#include "ConnectionFile.h"

class QPlainTextEdit;
class QPushButton;

/// "ADATBÁZIS KEZELŐ": shown when the server cannot be reached at start; the process ends after
/// it. Offers the server settings and setting up the private local server.
class TFormServerProblem : public BaseDialog {
    Q_OBJECT
public:
    TFormServerProblem(const QString& programFolder, const ConnectionSettings& settings, QWidget* parent = nullptr);

    /// The explanation shown (host, port and user of the failed connection, the four causes).
    static QString explanation(const ConnectionSettings& settings);

    QPushButton* settingsButton() const { return settingsButton_; }
    QPushButton* installButton() const { return installButton_; }
    QPushButton* exitButton() const { return exitButton_; }

    /// Asks for the root password of a new local server, proposing `password` (generated) and
    /// saying where it will be kept. False when the user cancels; else `password` is the one kept
    /// or typed.
    static bool choosePassword(const QString& programFolder, QString& password);
    static constexpr int kMinPasswordLength = 8;

private:
    void openSettings();
    void installServer();

    QString folder_;
    ConnectionSettings settings_;
    QPlainTextEdit* text_;
    QPushButton* settingsButton_;
    QPushButton* installButton_;
    QPushButton* exitButton_;
};
