#pragma once
// Files are named in any capitalisation throughout the system ("Feladas.ini" and "feladas.ini"
// are one file), so every file name goes through this lookup before it is opened.
#include <QString>

/// The existing path of `name` under `folder`, matching each component of `name` without regard
/// to case. `name` may hold sub-folders separated by '/' or '\\' ("create\\create.sql"). `folder`
/// is used as given. Where a component exists in several capitalisations the exact spelling wins,
/// otherwise the first in sorted order. When nothing matches, the rest of the path is returned as
/// given (with '/' separators), so that the caller can create it. An absolute `name` ignores
/// `folder`; an empty `folder` means the working directory (the result then stays relative).
QString findFile(const QString& folder, const QString& name);

/// The existing path of `path`, every component matched without regard to case (from the root
/// for an absolute path, from the working directory for a relative one). `path` itself (with '/'
/// separators) when nothing matches.
QString findFile(const QString& path);
