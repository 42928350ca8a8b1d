#pragma once
// The standard layouts shipped with the program ("SZLA.FRM", the invoice, and "BORI.FRM", the
// envelope) are built into it, so that a folder that lacks one gets it back without any import.
#include <QString>
#include <QStringList>

namespace printing {

/// The names of the standard layouts, in the order they are put in place.
QStringList standardLayoutNames();

/// Puts the built-in layout `name` (one of standardLayoutNames()) into `folder` unless a file of
/// that name exists there in any capitalisation; an existing file is never replaced. The copy is
/// written to a temporary file and only then given its name, so a copy cut short never stands
/// there as a layout. False, with a Hungarian message, when it cannot be written.
bool ensureStandardLayout(const QString& folder, const QString& name, QString* error = nullptr);

/// ensureStandardLayout() for every standard layout; the messages of those that failed.
QStringList ensureStandardLayouts(const QString& folder);

} // namespace printing
