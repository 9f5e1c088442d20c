#pragma once

#include "config/Product.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QRandomGenerator;

// The update definition the update host serves as "/catalog/meterlyn.xml":
//
//   <software>
//     <meterlyn version="21">
//       <changes><change>First change</change><change>Second change</change></changes>
//       <mirrors>
//         <mirror sha256="64 hexadecimal digits">host/path/meterlyn-2.1.deb</mirror>
//       </mirrors>
//     </meterlyn>
//   </software>
//
// The names of the children of "changes" and "mirrors" are not read. A mirror is a URL of the
// installer ([scheme "://"] host [":" port] "/" path). Its "sha256" attribute is the SHA-256
// digest of that installer in hexadecimal; the installer arrives over plain HTTP, so without a
// digest it is never opened.
struct TMirror {
    QString Url;
    QByteArray Sha256; // the 32 digest bytes; empty when the mirror carries no valid digest
};

enum class TDefinitionStatus {
    Read,
    Unreadable,       // missing, larger than MaxDefinitionSize, or not well-formed XML
    VersionNotANumber // the "version" attribute is there but holds no decimal number
};

struct TUpdateDefinition {
    TDefinitionStatus Status = TDefinitionStatus::Unreadable;
    // A missing element or attribute counts as this release's level: no update.
    double Version = kUpdateLevel;
    QStringList Changes;
    QList<TMirror> Mirrors;

    bool Newer() const { return Status == TDefinitionStatus::Read && Version > kUpdateLevel; }
};

// A definition is a few hundred bytes; anything past this bound is refused unread.
inline constexpr qint64 MaxDefinitionSize = 1024 * 1024;

TUpdateDefinition ParseUpdateDefinition(const QByteArray& xml);
TUpdateDefinition ReadUpdateDefinition(const QString& fileName);

// A uniformly chosen index below `count`, every entry included; -1 when there is none.
qsizetype ChooseMirror(qsizetype count, QRandomGenerator& random);
