#pragma once

#include "config/Errors.h"

// Failures of the theme classes carry a fixed message for the caller that faces the user.
class EThemeError : public EMeterlynError {
public:
    using EMeterlynError::EMeterlynError;
};

// The theme file is missing or not well-formed XML.
class ELoadError : public EThemeError {
public:
    using EThemeError::EThemeError;
};

// The document has no "theme" entry point.
class EBuildError : public EThemeError {
public:
    EBuildError()
        : EThemeError(QStringLiteral(
              "Theme could not be built because no <theme> entry point was defined")) {}

protected:
    explicit EBuildError(const QString& message) : EThemeError(message) {}
};

// A theme that asks for more than a theme may hold: the memory of its graphs' histories, the
// length of its texts, the number of its elements. The message names the element.
class ETooLarge : public EBuildError {
public:
    explicit ETooLarge(const QString& message) : EBuildError(message) {}
};

class EIndexOutOfBounds : public EThemeError {
public:
    EIndexOutOfBounds() : EThemeError(QStringLiteral("Element index is out of bounds")) {}
};

// A value in the document that cannot be converted to its type.
class EConvertError : public EThemeError {
public:
    using EThemeError::EThemeError;
};

// A folder of the theme library could not be made.
class EInOutError : public EThemeError {
public:
    using EThemeError::EThemeError;
};
