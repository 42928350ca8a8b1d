#pragma once
// The components of a banded report as a list screen builds them in code: a report holding page
// header and footer bands and one main group; a group holding a header, a footer and either a
// detail band or a nested group; bands holding fields, labels and page numbers. The report writer
// (ReportWriter) turns the tree and the rows of its data source into the report's three files.
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Dataset;
class Field;

namespace reports {

/// The role of a component; the writer recognises components by it.
enum class Tag { Report = 0, Header = 1, Footer = 2, PageHeader = 3, PageFooter = 4, Group = 5, Detail = 6,
                 Field = 7, Label = 8, PageNo = 9 };

enum class Alignment { Left, Right, Center };

struct Font {
    QString name = QStringLiteral("Arial");
    int size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

/// A dataset as the report reads it: display texts by the system-wide formats, the fields named
/// in `currencyFields` shown as currency amounts ("1 234.50").
struct DataSource {
    Dataset* dataset = nullptr;
    QSet<QString> currencyFields;  // upper-case field names

    bool isCurrency(const QString& fieldName) const { return currencyFields.contains(fieldName.toUpper()); }
    /// The display text of the field on the current row.
    QString displayText(const Field& field) const;
};

/// A currency amount as the system shows it: two decimals, a blank between thousands, no symbol.
QString currencyText(double value);
/// The same text appended to `out` (ASCII).
void appendCurrency(QByteArray& out, double value);
/// Room currencyInto() needs.
constexpr int kCurrencyRoom = 32;
/// The same text written at `dst` (kCurrencyRoom bytes); returns its end, or nullptr for an
/// amount of 1e15 or more, which only appendCurrency() writes.
char* currencyInto(double value, char* dst);

/// One component of the report tree. Which properties count depends on the tag.
class Component {
public:
    Component(Tag tag, QString name) : tag_(tag), name_(std::move(name)) {}
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Tag tag() const { return tag_; }
    const QString& name() const { return name_; }
    Component* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Component>>& children() const { return children_; }

    /// Adds a child component and returns it (owned by this one). Any tag may be added: the
    /// writer reports a child that does not belong where it stands.
    Component& add(Tag tag, const QString& name);
    /// Shorthands for a band's contents.
    Component& addLabel(const QString& name, const QString& caption, int left, int top, int width, int height);
    Component& addField(const QString& name, const DataSource* source, const QString& dataField, int left, int top,
                        int width, int height);
    /// A field without a data source: its value is its hint.
    Component& addHintField(const QString& name, const QString& hint, int left, int top, int width, int height);

    // Geometry (bands: width and height; elements: all four).
    int left = 0, top = 0, width = 0, height = 0;
    bool border = false;
    int borderSize = 1;
    Font font;
    Alignment alignment = Alignment::Left;

    // Bands.
    int minSpaceInPage = 0;
    bool repeatNewPage = true;
    std::function<void()> onEnter;  // run before the band is written into the data file

    // Report, group and field: where the values come from.
    const DataSource* dataSource = nullptr;
    QString dataField;  // field: the dataset field; group: the group-break field (may be empty)

    // Field and page number: the hint (a field without data source shows it); label: caption.
    QString hint;
    QString caption;
    QString mask;

    // The report's texts, always empty in the lists.
    QString title, email, fax;

private:
    Tag tag_;
    QString name_;
    Component* parent_ = nullptr;
    std::vector<std::unique_ptr<Component>> children_;
};

/// A report: the root component (tag Report) of a tree built in code.
class Report {
public:
    explicit Report(const QString& name, const DataSource* source = nullptr)
        : root_(Tag::Report, name) { root_.dataSource = source; }
    Component& root() { return root_; }
    const Component& root() const { return root_; }
    const QString& name() const { return root_.name(); }

private:
    Component root_;
};

} // namespace reports
