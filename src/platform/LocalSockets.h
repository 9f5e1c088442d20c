#pragma once

#include <QString>
#include <QtGlobal>

// Where this user's local sockets of a data folder live, and who is at the other end of one.
// Plain QtCore, so that a program without Qt Network (the logging service) finds them too.

// The socket's path for this data folder: in $XDG_RUNTIME_DIR when it is a folder of this
// user's that nobody else may write, else in the data folder under the same condition. Empty
// when there is no such place. `role` names another socket in the same place.
QString LocalSocketName(const QString& dataFolder, const QString& role = QString());

// The user id of the process at the other end of a local socket; -1 when unknown.
qint64 LocalPeerUser(qintptr socketDescriptor);
