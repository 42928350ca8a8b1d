#pragma once
#include <QTableView>

/// The grid of a browser ("DBGrid1"): whole rows selected one at a time, nothing edited in place,
/// no row numbers.
QTableView* makeBrowseGrid(QWidget* parent);
