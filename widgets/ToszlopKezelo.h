#pragma once
#include "ProgramFolder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QHeaderView;
class QTableView;

/// Keeps the column layout of a browser grid (column order, widths and titles) in the file
/// "<form name>.col" of the program folder, the form name being the form's objectName().
///
/// Create it in the form's constructor, after the grid has its model:
///     new ToszlopKezelo(this, grid);
/// It becomes a child of the form and lives as long as the form. On attach it switches on column
/// resizing and moving in the grid and reads the file; the stored layout is applied as soon as
/// the grid has exactly as many columns as the file was made for (a file made for another number
/// of columns is ignored; so is a file that cannot be read). Without a stored layout the columns
/// are made as wide as their titles and contents when they are first built. The layout in force is kept across
/// re-reads of the model (a reopened dataset resets the grid's columns) and written back when the
/// form is destroyed. Errors of reading and writing the file are ignored.
class ToszlopKezelo : public QObject {
    Q_OBJECT
public:
    /// The layout of one grid: `order` lists the columns (model positions) from left to right;
    /// `widths` and `titles` are by model position (a width of 0 or less: not restored).
    struct Layout {
        int count = 0;
        QList<int> order;
        QList<int> widths;
        QStringList titles;
        bool valid() const;
    };

    ToszlopKezelo(QWidget* form, QTableView* grid, const QString& folder = programFolder());
    ~ToszlopKezelo() override;

    /// The layout file: "<form name>.col" in the folder (found in any capitalisation).
    QString fileName() const;
    /// Writes the layout in force into the file now (errors ignored).
    void save();
    /// True when the layout read from the file has been applied to the grid.
    bool fileLayoutApplied() const { return fileApplied_; }

    /// Reads a layout file; an invalid layout when it is missing or unreadable.
    static Layout readFile(const QString& path);
    /// Writes a layout file; false when it cannot be written.
    static bool writeFile(const QString& path, const Layout& layout);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHeaderView* header() const;
    QAbstractItemModel* model() const;
    int columnCount() const;
    /// Takes the grid's present layout as the one in force (while the grid has columns).
    void capture();
    void apply(const Layout& layout);
    /// The grid's columns were (re)built: apply the layout in force, or the file's layout.
    void columnsRebuilt();
    void sectionMoved();
    /// Sizes the visible columns to their titles and contents.
    void fitToContents();

    QPointer<QTableView> grid_;
    QString folder_;
    QString formName_;
    Layout file_;     // read from the file at attach
    Layout current_;  // the layout in force, written back at the end
    bool fileApplied_ = false;
    bool settled_ = false;  // the file's or the fitted layout has been put in force
    bool applying_ = false;
};
