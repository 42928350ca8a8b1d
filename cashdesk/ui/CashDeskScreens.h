#pragma once
// What the main window and the program's start call of the cash-desk screens.
class QWidget;
class TUniSQLDatabase;

namespace cashdeskscreens {

/// "&Pénztár bizonylat": the cash voucher screen on `db`.
void openVouchers(QWidget* parent, TUniSQLDatabase& db);
/// "Pénztár prg. kapcsolat": the settings of the automatic export (folders of the running program).
void openExportSettings(QWidget* parent, TUniSQLDatabase& db);
/// Installs the automatic cash-desk export as the invoice screens' hook, keeping the other hooks.
/// The export works on the running program's company connection and folders (appContext()).
void installExportHook();

} // namespace cashdeskscreens
