#pragma once

#include "config/Errors.h"

#include <QString>

// A folder tree that could not be deleted, or that must not be. Nothing after the first failure
// is touched; what was deleted before it stays deleted.
class EFolderTreeError : public EMeterlynError {
public:
    using EMeterlynError::EMeterlynError;
};

// Deletes a folder with everything in it: hidden entries, read-only folders (made writable
// first) and files alike. A symbolic link inside is removed as a link; what it points to is
// never touched, and no other file system mounted inside is entered. When the path itself is a
// symbolic link, the folder it points to is emptied and both stay.
//
// Refused before anything is deleted: the root of a file system (a mount point), the home
// folder and any folder that holds it. A missing folder is already deleted.
//
// Throws EFolderTreeError, with the system's reason, at the first failure.
void DeleteFolderTree(const QString& folder);

// Why the folder must not be deleted, as the user is told it: the root of a file system, the
// home folder or a folder that holds it. Empty when it may be deleted.
QString FolderTreeRefusal(const QString& folder);

// Whether the data folder was wiped in this run. From then on the program must write nothing
// there, and shut-down saves nothing into it.
bool DataFolderWiped();
void SetDataFolderWiped(bool wiped);
