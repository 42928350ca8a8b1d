#pragma once
// The report layout editor: edits a report layout (".frm") with its field list (".def"). The
// bands stand one below the other in a scrolling area (ReportCanvas); menus "&Formátum file"
// (open, save, save as, exit), "Oldal" ("A4 álló", "A4 fekvő"), "&Help" (about, "Egér
// használat") and "Report" (a data file shown in the previewer with this layout); the tool bar
// chooses the element a click places and zooms 1 to 4. A right click opens the property dialog
// of an element or band, shown at zoom 1.
#include "BaseDialog.h"
#include "ReportLayout.h"
#include "TFormRepElem.h"
#include "TemplateReader.h"

class QAction;
class QScrollArea;
class QVBoxLayout;

namespace listerv {

class ReportCanvas;

class TFormRepEdit : public BaseDialog {
    Q_OBJECT
public:
    /// `scale`: the window and font factors; `folder`: where the open dialogs start.
    TFormRepEdit(const TemplateScale& scale, const QString& folder, QWidget* parent = nullptr);

    /// Opens the files a chosen name means (".FRM" with its ".DEF", ".DEF" with its ".FRM"),
    /// found without regard to case. A file that cannot be opened is reported (false).
    bool open(const QString& chosen);
    /// Zoom 1, the save dialog "Mentés", then the layout and its field list written.
    bool save();
    /// Writes the layout at zoom 1 as `path` and its field list beside it.
    bool saveTo(const QString& path);
    /// 1 to 4; sizes are multiplied by the new factor and divided by the old one.
    void setZoom(int zoom);
    int zoom() const { return zoom_; }

    ReportLayout& layout() { return layout_; }
    ReportCanvas* canvas() const { return canvas_; }
    ElementClipboard& clipboard() { return clipboard_; }
    QAction* action(const QString& name) const;
    QString fileName() const { return file_; }

    void editElement(int band, int index);
    void editBand(int band);
    /// "Fejezetek": bands removed, inserted and moved.
    void editChapters();
    /// "Report": a data file chosen, rendered with this layout in the previewer; when the
    /// previewer closes, the editor closes too.
    void showReport();

protected:
    bool handleDialogKey(QKeyEvent* event) override;

private:
    void buildMenus(QVBoxLayout* v);
    void setPortrait(bool portrait);
    void changed();
    void updateCaption();

    TemplateScale scale_;
    QString folder_;
    ReportLayout layout_;
    ElementClipboard clipboard_;
    ReportCanvas* canvas_;
    QScrollArea* scroll_;
    QString file_;
    int zoom_ = 1;
};

} // namespace listerv
