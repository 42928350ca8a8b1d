#pragma once
// Rendering a report data file (".xml" of the report writer) with a report layout into the page
// model: bands stacked down the page, page breaks with the page header and the open group
// headers repeated, values remembered between bands. The file is read line by line, so the
// first page is complete while reading goes on; the page model's events let the window work
// in between. In CSV mode nothing is drawn: every rendered band goes to a sink as its name and
// element texts. QtCore only.
#include "PageModel.h"
#include "ReportLayout.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace listerv {

enum class RenderMode { Graphic, Csv };

class ReportRenderer {
public:
    /// Page limit in millimetres (280 × 0.9), and in CSV mode.
    static constexpr double kPageLimit = 252.0;
    static constexpr double kCsvPageLimit = 255.0;
    /// A value keeps at most this many characters.
    static constexpr int kMaxValue = 200;
    /// Characters of a band or group name taken from a line.
    static constexpr int kMaxName = 100;
    /// Longer lines are cut (the rest of the line is skipped).
    static constexpr int kMaxLine = 64 * 1024;
    /// Distinct value names remembered; further new names are ignored.
    static constexpr int kMaxValues = 20000;
    /// Open groups kept; deeper nesting is counted but its headers are not repeated.
    static constexpr int kMaxOpenGroups = 64;

    ReportRenderer(const ReportLayout& layout, TFtPreview& doc, RenderMode mode = RenderMode::Graphic);
    ~ReportRenderer();

    /// CSV mode: receives every rendered band's name and its text elements' texts in layout
    /// order ("[PageNo]" stays as it is).
    std::function<void(const QString& band, const QStringList& texts)> csvSink;

    /// The whole file: BeginDocument, every line, EndDocument. A file that cannot be opened
    /// renders nothing (false; the document then has no pages).
    bool renderFile(const QString& path);
    /// The same from bytes.
    void renderBytes(const QByteArray& bytes);

    // Step by step (renderFile is built from these).
    void begin(const QString& file = {}, const QString& folder = {});
    /// One line of the data file (without its line end; a trailing CR is ignored).
    void line(QByteArrayView bytes);
    void end();

    // The render state.
    int pageCount() const { return pageCount_; }
    double y() const { return y_; }
    /// The value of a name (compared without regard to case); `found` false when never given.
    QString value(const QString& name, bool* found = nullptr) const;
    const QStringList& openGroupHeaders() const { return openHeaders_; }

private:
    struct Group {
        QString name;
        bool hasHeader = false;
    };
    void renderBand(const QString& name);
    void drawBand(const LayoutBand& band);
    QString elementText(const LayoutElement& e) const;
    void readDevice(QIODevice& device);

    const ReportLayout& layout_;
    TFtPreview& doc_;
    RenderMode mode_;
    double limit_;

    QHash<QString, int> valueIndex_;  // case-folded name -> index in values_
    std::vector<QString> values_;
    QString currentBand_;
    QString pageHeader_;
    std::vector<Group> groups_;
    int groupsBeyond_ = 0;            // open groups past kMaxOpenGroups
    QStringList openHeaders_;
    int pageCount_ = 0;
    double y_ = 0;
};

} // namespace listerv
