#pragma once

#include "document/ThemeComponent.h"

#include <QString>
#include <memory>

// The component of an element kind (upper case: "TEXT", "IMAGE", "GRAPH", "SHAPE",
// "PROGRESS"), or nullptr for kinds without one ("DISPLAY" and anything unknown).
std::unique_ptr<TThemeComponent> CreateComponent(const QString& kind);
