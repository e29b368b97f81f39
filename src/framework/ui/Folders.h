#pragma once
// Known folders on this system and folder creation.
#include <QString>

namespace Folders {
// The user's documents folder (XDG_DOCUMENTS_DIR), else the home folder.
QString Documents();
// The folder of the running program, with a trailing slash.
QString Program();
// Creates path and its parents when missing; true when it exists afterwards.
bool Ensure(const QString& path);
// Creates an empty file with a unique name starting with prefix in the
// temporary folder and returns its path; empty when it cannot be made.
QString CreateTempFile(const QString& prefix);
} // namespace Folders
