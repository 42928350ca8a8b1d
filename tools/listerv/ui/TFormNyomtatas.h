#pragma once
// The print panel "Nyomtatás": range, copies, graphic or character mode with their settings,
// the printer. Alone it is the print settings mode of Listerv ("Tárolás" saves and closes).
#include "BaseDialog.h"
#include "PrintSettings.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace listerv {

class TFormNyomtatas : public BaseDialog {
    Q_OBJECT
public:
    enum class Mode {
        Print,  ///< before printing the report: "&Nyomtatás" and "&Mégsem"
        Setup,  ///< print settings only: "Tárolás" and "&Mégsem", no range and copies
    };
    /// `pageCount` gives the range's end ("-ig"); `printers` the system's printers.
    TFormNyomtatas(Mode mode, const PrintSettings& settings, int pageCount, const QStringList& printers,
                   QWidget* parent = nullptr);

    /// Run when "&Nyomtatás" / "Tárolás" is pressed, with the settings shown; the window closes
    /// when it returns true.
    std::function<bool(const PrintSettings&)> onConfirm;
    /// Run when another printer is chosen in the list (its index).
    std::function<void(int)> onPrinterChosen;

    /// The settings as the controls show them.
    PrintSettings settings() const;

private:
    void updateEnabled();
    void confirm();

    Mode mode_;
    PrintSettings base_;
    QGroupBox* rangeBox_ = nullptr;
    QRadioButton *all_ = nullptr, *pages_ = nullptr, *graphic_ = nullptr, *character_ = nullptr;
    QSpinBox *from_ = nullptr, *to_ = nullptr, *copies_ = nullptr;
    QSpinBox *x_ = nullptr, *y_ = nullptr, *font_ = nullptr, *top_ = nullptr, *left_ = nullptr;
    QComboBox *printer_ = nullptr, *port_ = nullptr, *type_ = nullptr;
    QLabel* copiesLabel_ = nullptr;
};

} // namespace listerv
