/*
 * Names the zone in TZ once, from /etc/localtime, unless TZ is already set.
 */
#include "platform/TimeZone.h"

#include <QFileInfo>
#include <QString>
#include <QtGlobal>

void FixTimeZone() {
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    const QString link = QFileInfo(QStringLiteral("/etc/localtime")).symLinkTarget();
    const QString marker = QStringLiteral("/zoneinfo/");
    const qsizetype at = link.indexOf(marker);
    // A link to .../zoneinfo/Europe/Berlin gives TZ=Europe/Berlin; any other existing
    // /etc/localtime is named as a file, with the leading colon.
    if (at >= 0 && QFileInfo(link).isFile())
        qputenv("TZ", link.mid(at + marker.size()).toLocal8Bit());
    else if (QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
}
