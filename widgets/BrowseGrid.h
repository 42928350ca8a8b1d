#pragma once
#include <QTableView>

/// The grid of a browser ("DBGrid1"): whole rows selected one at a time, nothing edited in place.
QTableView* makeBrowseGrid(QWidget* parent);
