#pragma once
// A report layout in memory: the bands and elements of a ".frm" file and the field list of its
// ".def" file, as the previewer renders them and the layout editor edits them. Positions and
// sizes are editor pixels at zoom 1 (0.3 mm across, 0.25 mm down on the rendered page). QtCore only.
#include <QString>
#include <QStringList>

#include <vector>

namespace listerv {

enum class Align { Left, Right, Center };

/// The kind of an element, told by its name's prefix.
enum class ElementKind { Text, Field, Picture, Line, Unknown };

struct LayoutFont {
    QString name = QStringLiteral("Arial");
    int size = 10;
    bool bold = false, italic = false, underline = false;
    int charset = 238;
    bool operator==(const LayoutFont&) const = default;
};

struct LayoutElement {
    QString name;  ///< "TXT_", "MEZO_", "IMG_" or "LINE_" + band index + "_" + element index
    int left = 0, top = 0, width = 0, height = 0;  ///< relative to the band
    int borderWidth = 0;                           ///< a border is drawn when above 0
    int minSpace = 0;
    QString caption;  ///< a data field's caption is "[NAME]" (and maybe a format text after it)
    LayoutFont font;
    Align alignment = Align::Left;
    bool wordWrap = false;

    /// By the name: "TXT" text, "MEZO" data field, "IM" picture, "LINE" line.
    ElementKind kind() const;
    bool operator==(const LayoutElement&) const = default;
};

struct LayoutBand {
    QString name;
    int left = 0, top = 0, width = 0, height = 0;
    int borderWidth = 0;  ///< a border is drawn when above 0
    int minSpace = 0;     ///< minimum free space on the page, mm
    std::vector<LayoutElement> elements;
    bool operator==(const LayoutBand&) const = default;
};

struct ReportLayout {
    static constexpr int kMaxBands = 10;
    static constexpr int kMaxElements = 80;

    bool portrait = true;  ///< "A4 álló"; false: "A4 fekvő"
    std::vector<LayoutBand> bands;
    QStringList fields;    ///< the field list, items as written ("[WField1]")

    void clear() { *this = ReportLayout(); }
    /// The last band of that name (names compared exactly), or nullptr.
    const LayoutBand* band(const QString& name) const;
    bool operator==(const ReportLayout&) const = default;
};

} // namespace listerv
