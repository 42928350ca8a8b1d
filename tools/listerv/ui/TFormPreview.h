#pragma once
// "Report megjelenítő": the previewer window. Renders a data file with a layout into the page
// model shortly after it is shown (the window stays usable meanwhile), shows one page at the
// screen scale, and offers paging, zoom, search, find next and go to page. Exporting, sending by
// e-mail and printing are actions set from outside; their buttons stay disabled while unset.
#include "BaseDialog.h"
#include "PageModel.h"
#include "PreviewLogic.h"
#include "ReportLayout.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

namespace listerv {

/// The page image: one page of the document drawn at the screen scale on white.
class PageView : public QWidget {
    Q_OBJECT
public:
    PageView(const TFtPreview& doc, QWidget* parent = nullptr);
    void setScale(const ScreenScale& s);
    void setPage(int page);
    int page() const { return page_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TFtPreview& doc_;
    ScreenScale scale_;
    int page_ = -1;
};

class TFormPreview : public BaseDialog {
    Q_OBJECT
public:
    /// `layout` must outlive the window. `dataFile` may be empty (nothing is rendered).
    TFormPreview(const ReportLayout& layout, const QString& dataFile, QWidget* parent = nullptr);
    ~TFormPreview() override;

    const TFtPreview& document() const { return doc_; }
    TFtPreview& document() { return doc_; }
    const ReportLayout& layout() const { return layout_; }
    const QString& dataFile() const { return dataFile_; }

    /// The bottom bar's actions, set by the printing, export and e-mail parts. A button whose
    /// action is unset (or while the report is being rendered) is disabled.
    void setExportAction(std::function<void()> action);
    void setEmailAction(std::function<void()> action);
    void setPrintAction(std::function<void()> action);

    /// Renders the data file now (the start timer calls this). Returns when the file is read
    /// or the stop flag was set.
    void render();
    bool rendering() const { return rendering_; }
    bool rendered() const { return rendered_; }

    // What the buttons and keys do.
    void showPage(int page);
    int currentPage() const { return doc_.currentPage; }
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void search();
    void findNext();
    void goToPage();
    /// "&Bezárás": stops the rendering and closes the window.
    void stopAndClose();

    const ScreenScale& scale() const { return scale_; }
    QScrollArea* scrollArea() const { return scroll_; }
    PageView* pageView() const { return view_; }

    /// Milliseconds between the window's showing and the start of the rendering.
    static constexpr int kStartDelayMs = 500;

public slots:
    void done(int result) override;

protected:
    bool handleDialogKey(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* button(const QString& caption, const char* name, void (TFormPreview::*slot)());
    void updateButtons();
    void scrollTo(double y1);
    void pumpEvents();

    const ReportLayout& layout_;
    QString dataFile_;
    TFtPreview doc_;
    ScreenScale scale_;
    QString lastSearch_;
    bool rendering_ = false;
    bool rendered_ = false;
    bool started_ = false;
    qint64 lastPump_ = 0;

    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    QLabel* pageField_ = nullptr;
    QLabel* statusField_ = nullptr;
    QPushButton *first_ = nullptr, *previous_ = nullptr, *next_ = nullptr, *last_ = nullptr;
    QPushButton *searchButton_ = nullptr, *findNextButton_ = nullptr, *goToButton_ = nullptr;
    QPushButton *plus_ = nullptr, *minus_ = nullptr;
    QPushButton *export_ = nullptr, *email_ = nullptr, *print_ = nullptr, *close_ = nullptr;
    std::function<void()> exportAction_, emailAction_, printAction_;
    QTimer* startTimer_ = nullptr;
};

} // namespace listerv
