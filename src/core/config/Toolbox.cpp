#include "config/Toolbox.h"

QString GetToken(const QString& text, const QString& delimiter, int n, bool last) {
    QString result = text;
    if (delimiter.isEmpty())
        return result;
    for (int i = 1; i < n; ++i) {
        const qsizetype at = result.indexOf(delimiter);
        if (at < 0)
            break;
        result.remove(0, at + delimiter.size());
    }
    if (!last) {
        const qsizetype at = result.indexOf(delimiter);
        if (at >= 0)
            result.truncate(at);
    }
    return result;
}

QString ShortText(const QString& text) {
    return text.left(255);
}

QString OrdinalSuffix(int number) {
    // Day numbers are what it is made for: 10 to 20 all take "th", the rest follow their last
    // digit. A negative number takes the suffix of its magnitude.
    const long long magnitude = number < 0 ? -static_cast<long long>(number) : number;
    if (magnitude >= 10 && magnitude <= 20)
        return QStringLiteral("th");
    switch (magnitude % 10) {
    case 1:
        return QStringLiteral("st");
    case 2:
        return QStringLiteral("nd");
    case 3:
        return QStringLiteral("rd");
    default:
        return QStringLiteral("th");
    }
}
