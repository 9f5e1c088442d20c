#include "updates/UpdateDefinition.h"

#include "seams/FileSystem.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <pugixml.hpp>

namespace {

QString Text(const pugi::char_t* text) {
    return QString::fromUtf8(text);
}

// Every piece of text below `node`, in document order, with its blanks and line breaks folded
// into single blanks: one change is one line of the list. Walks without recursion, since a
// hostile definition may nest deeper than the stack allows.
QString InnerText(const pugi::xml_node& node) {
    QString text;
    pugi::xml_node current = node.first_child();
    while (current) {
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata)
            text += Text(current.value());
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current != node && !current.next_sibling())
            current = current.parent();
        if (current == node)
            break;
        current = current.next_sibling();
    }
    return text.simplified();
}

// Blanks around it allowed; no exponent, no thousands separator, no "inf" or "nan".
bool ParseVersion(const QString& text, double& version) {
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+)\s*$)"));
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    version = text.trimmed().toDouble(&ok);
    return ok;
}

QByteArray ParseDigest(const pugi::char_t* text) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    const QString digest = Text(text).trimmed();
    return hex.match(digest).hasMatch() ? QByteArray::fromHex(digest.toLatin1()) : QByteArray();
}

} // namespace

TUpdateDefinition ParseUpdateDefinition(const QByteArray& xml) {
    TUpdateDefinition definition;
    if (xml.size() > MaxDefinitionSize)
        return definition;
    pugi::xml_document document;
    if (!document.load_buffer(xml.constData(), static_cast<size_t>(xml.size())))
        return definition;

    const pugi::xml_node product = document.child("software").child(kProductId);
    const pugi::xml_attribute version = product.attribute("version");
    if (version && !ParseVersion(Text(version.value()), definition.Version)) {
        definition.Status = TDefinitionStatus::VersionNotANumber;
        return definition;
    }
    for (const pugi::xml_node& change : product.child("changes").children())
        if (change.type() == pugi::node_element)
            definition.Changes.append(InnerText(change));
    for (const pugi::xml_node& mirror : product.child("mirrors").children()) {
        if (mirror.type() != pugi::node_element)
            continue;
        // An entry without a URL could only fail later as an unreachable server.
        const QString url = InnerText(mirror);
        if (!url.isEmpty())
            definition.Mirrors.append({url, ParseDigest(mirror.attribute("sha256").value())});
    }
    definition.Status = TDefinitionStatus::Read;
    return definition;
}

TUpdateDefinition ReadUpdateDefinition(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One byte past the bound is enough to know the file is too large.
    return ParseUpdateDefinition(ReadAtMost(file, MaxDefinitionSize));
}

qsizetype ChooseMirror(qsizetype count, QRandomGenerator& random) {
    if (count <= 0)
        return -1;
    return static_cast<qsizetype>(random.bounded(static_cast<quint64>(count)));
}
