#pragma once
#include <QString>

/// The program folder: BILVORA_HOME when set, otherwise the folder of the running executable.
/// The returned path has no trailing separator.
QString programFolder();
