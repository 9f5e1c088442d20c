#pragma once

#include <QString>

// Deletes what the program made in its data folder: config.ini, the theme library, the usage
// logs with their journals, damaged copies and counters, the update files, the add-ons page, the
// instance socket and the half-written files of an atomic replace. Anything else there stays;
// the folder itself goes only when nothing else is left in it.
//
// Refused before anything is deleted, with a message naming the folder: a folder that others
// may write into (world-writable or sticky: what is in it may be anyone's), the root of a file
// system, the home folder and any folder that holds it.
//
// A folder of the library or the logs that is a symbolic link is removed as a link; what it
// points to is not touched. Throws EFolderTreeError, with the system's reason, at the first
// failure.
void ResetDataFolder(const QString& folder);
