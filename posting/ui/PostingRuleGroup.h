#pragma once
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QWidget;

/// One group of an article's posting rule: "Készpénz" (cash) or "Átutalás" (transfer), with
/// "Napló:" (two characters, upper-cased as typed), "Tartozik:" and "Követel:" (eight characters
/// each, as KONTSZAB holds them) and "Biz.szám a könyvelésben:" (the numbering modes, none chosen).
/// The posting rule editor and the article import show the two groups side by side.
struct PostingRuleGroup {
    QGroupBox* box = nullptr;
    QLineEdit* journal = nullptr;
    QLineEdit* debit = nullptr;
    QLineEdit* credit = nullptr;
    QComboBox* mode = nullptr;

    /// Builds the group on `parent`, its controls named after their KONTSZAB columns
    /// (GroupKP/EditKpNaplo/... or GroupAtut/EditBNaplo/...), which the ".lng" files know them by.
    static PostingRuleGroup make(QWidget* parent, bool cash, const QStringList& modes);
};
