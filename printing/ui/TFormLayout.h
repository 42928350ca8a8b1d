#pragma once
// The layout designer "FRM Szerkesztő": edits an invoice or envelope layout file. The bands of
// the layout stand one below the other in a scrolling area (LayoutCanvas); the menu opens the
// invoice layout of a payment method and language, the envelope layout of a language, and saves
// (the old file kept as ".bak"); the tool bar chooses the element a click places ("Fix szöveg",
// "Adat", "Kép", "Vonal", "Semmi") and opens the chapters dialog "Fejezetek". A right click opens
// the property dialog of an element or band. Nothing is written unless the user saves. A file
// that cannot be read is reported and opens nothing (the designer keeps what it showed, under its
// name), so a save never puts an empty layout in the place of one it could not read. Closing
// with unsaved changes (Escape, "Kilépés", the window's close button) asks whether to save them,
// throw them away or stay; Enter and F9 do not close the designer.
#include "BaseDialog.h"
#include "LayoutDesign.h"

class LayoutCanvas;
class QAction;
class QScrollArea;

/// What the designer needs of the running program.
struct DesignerSettings {
    QString programFolder;         ///< default folder of layouts and pictures
    QString companyFolder;         ///< the company's own layouts
    layout::FontScale fontScale;   ///< "Resize.ini" fontOszto, fontNovelo
    double displayFontFactor = 1.0; ///< "Resize.ini" DspFontSzorzo / 100
    QStringList languages;         ///< the settings' language list

    /// The settings of the running program (defaults when there is none).
    static DesignerSettings fromContext();
};

class TFormLayout : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormLayout(const DesignerSettings& settings, QWidget* parent = nullptr);

    /// Reads a layout file, replacing the whole content; the caption becomes its path. A file
    /// that cannot be read is reported and changes nothing (false); what a damaged file lost
    /// in reading is shown as a warning.
    bool open(const QString& path);
    /// The content differs from what was last opened or saved.
    bool isModified() const;
    /// The save dialog "Mentés" proposing the current name, then the file written (false when
    /// cancelled or not written; a failure is reported).
    bool saveAs();
    /// Writes the layout as `path` (extension ".frm", the old file kept as ".bak").
    bool saveTo(const QString& path);

    design::Design& design() { return design_; }
    design::ElementClipboard& clipboard() { return clipboard_; }
    LayoutCanvas* canvas() const { return canvas_; }
    QAction* action(const QString& name) const;
    QString fileName() const { return fileName_; }

    /// Opens the property dialog of an element; removes it when the dialog says so.
    void editElement(int section, int index);
    void editSection(int section);
    void editChapters();

    /// Closes only when there is nothing unsaved or the user chose to save or discard it.
    void done(int result) override;

protected:
    bool handleDialogKey(QKeyEvent* event) override;

private:
    void buildMenus(class QVBoxLayout* layout);
    void startNewLayout();
    /// Asks about unsaved changes: true when the designer may close.
    bool confirmClose();
    void openInvoiceLayout();
    void openEnvelopeLayout();
    void changed();

    DesignerSettings settings_;
    design::Design design_;
    design::ElementClipboard clipboard_;
    LayoutCanvas* canvas_;
    QScrollArea* scroll_;
    QString fileName_;
    QString folder_;
    std::vector<layout::Section> saved_; ///< the content as last opened or saved
};
