/*
 * Maps a component kind name to a newly made component by searching a fixed table that pairs each
 * upper-case kind with Make<T>. Names are compared exactly, so "text" matches nothing.
 */
#include "components/ComponentFactory.h"

#include "components/ThemeGraph.h"
#include "components/ThemeImage.h"
#include "components/ThemeProgress.h"
#include "components/ThemeShape.h"
#include "components/ThemeText.h"

namespace {
template <class T> std::unique_ptr<TThemeComponent> Make() {
    return std::make_unique<T>();
}

struct Factory {
    const char* kind;
    std::unique_ptr<TThemeComponent> (*make)();
};

constexpr Factory kFactories[] = {
    {"TEXT", &Make<TThemeText>},         {"IMAGE", &Make<TThemeImage>},
    {"GRAPH", &Make<TThemeGraph>},       {"SHAPE", &Make<TThemeShape>},
    {"PROGRESS", &Make<TThemeProgress>},
};
} // namespace

std::unique_ptr<TThemeComponent> CreateComponent(const QString& kind) {
    for (const Factory& factory : kFactories)
        if (kind == QLatin1String(factory.kind))
            return factory.make();
    // An unknown kind gives nullptr, which the caller must check for.
    return nullptr;
}
