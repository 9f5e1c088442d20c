#pragma once

#include "config/Errors.h"

#include <QString>
#include <QStringList>

// Raised for every failure of packing or unpacking; the message is meant for the user.
class EPackageError : public EMeterlynError {
public:
    using EMeterlynError::EMeterlynError;
};

// Reads and writes theme packages: a 32-bit little-endian member count, then per member the
// name length, the name (the last path component, UTF-8), the uncompressed size and one zlib
// stream holding exactly that many bytes. No magic, no trailer: the file ends with its last
// member.
class TZLibCompression {
public:
    // Packs the files in list order. An empty list writes nothing at all. The package appears
    // only when every member was packed; an existing package stays untouched on failure, and a
    // symbolic link at the package path is replaced, never written through.
    void CompressFiles(const QStringList& files, const QString& packagePath) const;
    // Unpacks into targetFolder, creating it with its parents. The whole package and the target
    // (a file where the folder or a folder where a member should go, write permission, free
    // room) are checked before the first file is written, so a damaged or hostile package or a
    // target that cannot take it changes nothing: so are its bounds (at most 10000 files, at
    // most 256 MiB unpacked) and its end (no bytes after the last member). Each member replaces its
    // file as a whole; a symbolic link of a member's name is replaced, never written through. Other
    // files in the folder stay.
    void DecompressFiles(const QString& packagePath, const QString& targetFolder) const;

    // Why a member name is refused ("" when it is a plain file name): folders, drives,
    // "." and "..", empty names and control characters could reach outside the target folder.
    static QString NameProblem(const QString& name);
    // A stored name is UTF-8; one that is not valid UTF-8 was written by a Windows packer
    // and is read as Windows-1252.
    static QString DecodeName(const QByteArray& raw);
};
