#pragma once

#include "document/ThemeComponent.h"

class TDataMine;
class TTheme;

// The data items of a theme: %Theme:Path% is the theme's folder, everything else comes from the
// data mine (without one, the rest stays as typed).
class TThemeExpander final : public IDataExpander {
public:
    TThemeExpander(const TTheme& theme, const TDataMine* dataMine)
        : theme_(theme), dataMine_(dataMine) {}
    QString Expand(const QString& text) const override;

private:
    const TTheme& theme_;
    const TDataMine* dataMine_;
};
