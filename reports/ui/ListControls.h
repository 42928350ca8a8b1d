#pragma once
// The controls both invoice list windows share: the number range, "Lista sorrend:", "Lista kelte:"
// and the confirm row, laid out in a form.
#include <QString>

#include <functional>

namespace reports { struct ListResult; }
class QComboBox;
class TUniSQLDatabase;
class QDateEdit;
class QFormLayout;
class QLineEdit;
class QWidget;

namespace listcontrols {

struct Common {
    QLineEdit* from = nullptr;
    QLineEdit* to = nullptr;
    QComboBox* order = nullptr;
    QDateEdit* date = nullptr;
};

/// Adds "Számla számtól:", "Számla számig:" (digits only, "0"), "Lista sorrend:" ("Számla szám")
/// and "Lista kelte:" (today) to `form`.
Common addCommon(QWidget* owner, QFormLayout* form);
/// The number of a range box; an empty box counts as 0.
qint64 number(const QLineEdit* box);

/// Connects the company database when needed, writes the list with `write` and starts the
/// previewer with the written data file.
/// "Nincs listázandó adat!" and failures are shown; true when the window may close.
bool writeAndPreview(TUniSQLDatabase& db, const std::function<reports::ListResult()>& write, const QString& folder);

} // namespace listcontrols
