#pragma once

#include "config/ChangeHandlers.h"
#include "document/ThemeComponent.h"
#include "document/ThemeDocument.h"
#include "raster/Bitmap32.h"
#include "theme/ThemeElements.h"
#include "theme/ThemeLibrary.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class IDisplayTarget;
class TDataMine;
class TThemeComposition;

// What changed in the active theme, for the views that show it.
struct TThemeChange {
    enum Kind {
        Built,             // a new element list (a theme was loaded or rebuilt)
        ElementAdded,      // Element was added (or duplicated)
        ElementRemoved,    // an element is gone; Element is null
        ElementsReordered, // the drawing order changed
        ElementChanged,    // Element's position, size, name or properties changed
    };
    Kind What;
    TThemeElement* Element = nullptr;
};

// One plot of a graph element as its node holds it: the data text it draws and its colour.
struct TPlotEntry {
    QString Value;
    TThemeColour Colour = 0;
};

// The active theme: the loaded document, its elements and the editing operations on them. It
// also holds the theme library on disk and the once-a-second composition that draws it. Every
// change is reported to the change handlers within the operation that made it.
class TTheme {
public:
    // Copies the default themes into an absent library. Data items are expanded through the
    // data mine (none: only %Theme:Path% is expanded), which outlives the theme.
    explicit TTheme(TDataMine* dataMine = nullptr);
    ~TTheme();
    TTheme(const TTheme&) = delete;
    TTheme& operator=(const TTheme&) = delete;

    TThemeLibrary& Library() { return library_; }
    TThemeComposition& Composition() { return *composition_; }
    // The window the theme's display element is applied to; nullptr while there is none.
    IDisplayTarget* DisplayTarget() const { return display_; }
    void SetDisplayTarget(IDisplayTarget* display) { display_ = display; }
    // Expands data items for the components, %Theme:Path% as this theme's folder.
    const IDataExpander& Expander() const { return *expander_; }
    // The data mine the figures come from; nullptr when there is none.
    TDataMine* Mine() const { return dataMine_; }

    // Makes the folder (EInOutError if it cannot be made) with a new three-line document,
    // loads it and gives it a "DISPLAY" element named "main".
    void CreateTheme(const QString& name);
    // ELoadError for a missing or malformed file (the previous theme stays), EBuildError
    // without an entry point (the new document stays active, the old elements shown).
    void LoadTheme(const QString& path);
    // Writes the active document back while its file exists; failures are ignored.
    void SaveTheme();
    // Drops the loaded document without saving it (its file was replaced on disk).
    void ForgetDocument();
    const QString& ThemeFolder() const { return themeFolder_; }
    const TThemeDocumentPtr& Document() const { return document_; }
    QString FileName() const { return document_ ? document_->FileName : QString(); }

    TThemeElements& Elements() { return elements_; }
    void BuildTheme();
    TThemeElement* AddElement(const QString& kind);
    bool DeleteElement(const QString& name);
    void DuplicateElement(const QString& name);
    void MoveElement(const QString& name, int offset);

    // The plots of a graph element in drawing order; a plot without a readable colour has
    // `colourDefault`'s.
    static std::vector<TPlotEntry> Plots(const TThemeElement& graph,
                                         const char* colourDefault = nullptr);
    // Plot edits: the graph on the display draws from the new set at once, and the change is
    // reported as the element's. Delete and move answer false for a plot that is not there or
    // cannot move that far.
    void AddPlot(TThemeElement& graph, const TPlotEntry& plot);
    bool DeletePlot(TThemeElement& graph, int index);
    bool MovePlot(TThemeElement& graph, int index, int offset);

    using TChangeHandler = std::function<void(const TThemeChange&)>;
    int AddChangeHandler(TChangeHandler handler);
    void RemoveChangeHandler(int id);
    void Notify(const TThemeChange& change);

private:
    void PlotsChanged(TThemeElement& graph);

    TThemeLibrary library_;
    TDataMine* dataMine_; // not owned
    std::unique_ptr<IDataExpander> expander_;
    IDisplayTarget* display_ = nullptr;
    TThemeDocumentPtr document_;
    QString themeFolder_;
    TThemeElements elements_;
    TChangeHandlers<const TThemeChange&> handlers_;
    // Last: it listens to this theme from its creation until it is gone.
    std::unique_ptr<TThemeComposition> composition_;
};
