/*
 * Holds the active theme document and keeps three things in step: its "element" XML children, the
 * element list, and the change handlers, the composition among them. Loading records the folder,
 * saves the previous document, parses the new one and rebuilds the list through BuildTheme.
 * BuildTheme enforces the theme's weight and element limits. Each edit changes the XML and the
 * list together, then reports through Notify within the same call. Plot edits work on the "plot"
 * children of a graph's "plots" node and hand the new set straight to the graph component.
 */
#include "theme/Theme.h"

#include "components/ThemeGraph.h"
#include "document/PropertyTable.h"
#include "theme/Composition.h"
#include "theme/ThemeExpander.h"

#include <QDebug>
#include <set>

namespace {
const QString kMain = QStringLiteral("main");

// The element child of `parent` with that position among its "element" children, if any.
pugi::xml_node ElementChildAt(pugi::xml_node parent, int index) {
    // Only "element" children are counted; an index past the last one gives a null node, which
    // callers take as "append".
    int i = 0;
    for (pugi::xml_node child = parent.child("element"); child;
         child = child.next_sibling("element"))
        if (i++ == index)
            return child;
    return {};
}

// The "plot" children of a graph's "plots", in document order.
std::vector<pugi::xml_node> PlotNodes(pugi::xml_node element) {
    std::vector<pugi::xml_node> plots;
    for (pugi::xml_node plot = element.child("plots").child("plot"); plot;
         plot = plot.next_sibling("plot"))
        plots.push_back(plot);
    return plots;
}

// The text is tried first, then the fallback, and 0 when neither converts; for example, text "red"
// with fallback "255" gives 255.
int IntegerOr(const QString& text, const char* fallback) {
    for (const QString& candidate : {text, QString::fromLatin1(fallback)}) {
        try {
            return ToInteger(candidate);
        } catch (const EConvertError&) {
        }
    }
    return 0;
}
} // namespace

TTheme::TTheme(TDataMine* dataMine)
    : dataMine_(dataMine), expander_(std::make_unique<TThemeExpander>(*this, dataMine)),
      composition_(std::make_unique<TThemeComposition>(*this)) {
    library_.InstallDefaultThemes();
}

TTheme::~TTheme() {
    // The composition and the elements refer to this theme: they go first.
    composition_.reset();
    elements_.Clear();
}

void TTheme::CreateTheme(const QString& name) {
    LoadTheme(library_.CreateThemeFolder(name));
    if (TThemeElement* element = AddElement(QStringLiteral("DISPLAY")))
        element->SetName(kMain);
}

void TTheme::LoadTheme(const QString& path) {
    QString cleaned = path;
    // Every '&' is stripped first; a path left empty after that loads nothing and changes nothing.
    cleaned.remove(QLatin1Char('&'));
    if (cleaned.isEmpty())
        return;
    QString fileName = cleaned;
    fileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The folder keeps its trailing slash: "C:\Themes\Blue\theme.xml" gives "C:/Themes/Blue/",
    // while a bare file name gives an empty folder.
    themeFolder_ = fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    // The previous document is written out before the new one replaces it.
    SaveTheme();
    TThemeDocumentPtr document = LoadThemeDocument(fileName);
    if (!document)
        throw ELoadError(QStringLiteral("Theme file at '") + cleaned +
                         QStringLiteral("' could not be loaded because it is either missing or "
                                        "contains syntax errors"));
    // The document is made active before BuildTheme, because each element's constructor takes the
    // theme's current document.
    document->Folder = themeFolder_;
    document_ = std::move(document);
    BuildTheme();
}

void TTheme::SaveTheme() {
    // The edit stays in the theme shown; only its file is behind.
    if (document_ && !SaveThemeDocument(*document_))
        qWarning().noquote() << "The theme could not be saved to" << document_->FileName;
}

void TTheme::ForgetDocument() {
    document_.reset();
}

void TTheme::BuildTheme() {
    const pugi::xml_node theme = document_ ? document_->Xml.child("theme") : pugi::xml_node();
    // The throw comes before the list is cleared, so the old elements stay shown.
    if (!theme)
        throw EBuildError();
    elements_.Clear();
    qint64 weight = 0;
    int count = 0;
    for (pugi::xml_node child = theme.child("element"); child;
         child = child.next_sibling("element")) {
        auto element = std::make_unique<TThemeElement>(*this, child);
        if (element->Component())
            weight += element->Component()->Weight();
        // The element that crosses either limit is not added; because of the short-circuit, the
        // count is not incremented once the weight alone is over.
        if (weight > kMaxThemeWeight || ++count > kMaxThemeElements) {
            const QString name = element->Name();
            throw ETooLarge(TooLargeMessage(
                name, QStringLiteral("with it the theme holds more than a theme may (%1 values "
                                     "and characters, %2 elements)")
                          .arg(kMaxThemeWeight)
                          .arg(kMaxThemeElements)));
        }
        elements_.Add(std::move(element));
    }
    // One Built notice for the whole list, not one per element.
    Notify({TThemeChange::Built});
}

TThemeElement* TTheme::AddElement(const QString& kind) {
    pugi::xml_node theme = document_ ? document_->Xml.child("theme") : pugi::xml_node();
    if (!theme)
        return nullptr;
    QString name;
    for (int n = 1;; ++n) {
        // The first free numbered name is taken: with "TEXT1" and "TEXT2" present, a new "TEXT"
        // element is named "TEXT3".
        name = kind + QString::number(n);
        if (!elements_.Exists(name))
            break;
    }
    // The node goes right after the last listed element's node, or is appended, so the document
    // order follows the list order.
    const pugi::xml_node before = ElementChildAt(theme, elements_.Count());
    pugi::xml_node node =
        before ? theme.insert_child_before("element", before) : theme.append_child("element");
    ThemeProperty::SetAttribute(node, "name", name);
    ThemeProperty::SetAttribute(node, "kind", kind);
    ThemeProperty::SetAttribute(node, "x", QStringLiteral("0"));
    ThemeProperty::SetAttribute(node, "y", QStringLiteral("0"));
    // The element is made only after its attributes are set, since its constructor builds from the
    // node.
    auto element = std::make_unique<TThemeElement>(*this, node);
    TThemeElement* result = element.get();
    elements_.Add(std::move(element));
    Notify({TThemeChange::ElementAdded, result});
    return result;
}

bool TTheme::DeleteElement(const QString& name) {
    TThemeElement* element = elements_.Find(name);
    if (!element)
        return false;
    // The node is kept in a local because Remove destroys the element that holds it; the XML is
    // removed afterwards.
    const pugi::xml_node node = element->Node();
    elements_.Remove(name);
    node.parent().remove_child(node);
    Notify({TThemeChange::ElementRemoved});
    return true;
}

void TTheme::DuplicateElement(const QString& name) {
    QString copyName;
    for (int n = 1;; ++n) {
        // A copy of "Clock" becomes "Clock (Copy 1)", or the next free number.
        copyName = name + QStringLiteral(" (Copy ") + QString::number(n) + QLatin1Char(')');
        if (!elements_.Exists(copyName))
            break;
    }
    TThemeElement* source = elements_.Find(name);
    if (!source || !document_)
        return;
    pugi::xml_node theme = document_->Xml.child("theme");
    if (!theme)
        return;
    // The copy's node lands before the last element node; the list gets it at the end.
    const pugi::xml_node before = ElementChildAt(theme, elements_.Count() - 1);
    // The copy takes the source's whole subtree, plots included.
    pugi::xml_node copy = before ? theme.insert_copy_before(source->Node(), before)
                                 : theme.append_copy(source->Node());
    ThemeProperty::SetAttribute(copy, "name", copyName);
    auto element = std::make_unique<TThemeElement>(*this, copy);
    TThemeElement* result = element.get();
    elements_.Add(std::move(element));
    Notify({TThemeChange::ElementAdded, result});
}

void TTheme::MoveElement(const QString& name, int offset) {
    if (!elements_.Exists(name))
        return;
    const int mainIndex = elements_.IndexOfName(kMain);
    // "main" is first brought to index 0 (a move by minus its index), so that it always draws
    // first.
    if (mainIndex > 0)
        elements_.Move(kMain, -mainIndex);
    const qint64 target = qint64(elements_.IndexOfName(name)) + offset;
    pugi::xml_node theme = document_ ? document_->Xml.child("theme") : pugi::xml_node();
    // A target of 0 would go above "main" and is refused: in main, A, B, moving B by -1 works but
    // moving A by -1 does not. The notice below is sent either way, since "main" may have moved.
    if (target >= 1 && target <= elements_.Count() - 1 && theme) {
        elements_.Move(name, offset);
        // The document order becomes the list order; other children of "theme" are dropped.
        std::set<pugi::xml_node> listed;
        for (int i = 0; i < elements_.Count(); ++i)
            listed.insert(elements_.Item(i).Node());
        for (pugi::xml_node child = theme.first_child(); child;) {
            // The next sibling is taken before removal, because a removed node can no longer lead
            // to it.
            const pugi::xml_node next = child.next_sibling();
            if (!listed.count(child))
                theme.remove_child(child);
            child = next;
        }
        // Appending each node in list order rebuilds the document order.
        for (int i = 0; i < elements_.Count(); ++i)
            theme.append_move(elements_.Item(i).Node());
    }
    Notify({TThemeChange::ElementsReordered});
}

int TTheme::AddChangeHandler(TChangeHandler handler) {
    return handlers_.Add(std::move(handler));
}

void TTheme::RemoveChangeHandler(int id) {
    handlers_.Remove(id);
}

void TTheme::Notify(const TThemeChange& change) {
    handlers_.Notify(change);
}

std::vector<TPlotEntry> TTheme::Plots(const TThemeElement& graph, const char* colourDefault) {
    const char* fallback = colourDefault ? colourDefault : Props::PlotColour.Default;
    std::vector<TPlotEntry> plots;
    for (const pugi::xml_node plot : PlotNodes(graph.Node())) {
        // With no colour attribute, the fallback is used as both candidates.
        const pugi::xml_attribute colour = plot.attribute(Props::PlotColour.Path.First);
        plots.push_back(
            {ThemeProperty::TextAttribute(plot, Props::PlotValue.Path.First,
                                          QString::fromLatin1(Props::PlotValue.EditorDefault)),
             IntegerOr(colour ? QString::fromUtf8(colour.value()) : QString::fromLatin1(fallback),
                       fallback)});
    }
    return plots;
}

void TTheme::AddPlot(TThemeElement& graph, const TPlotEntry& plot) {
    pugi::xml_node node = ThemeProperty::Node(graph.Node(), {"plots"}).append_child("plot");
    ThemeProperty::SetAttribute(node, Props::PlotValue.Path.First, plot.Value);
    ThemeProperty::SetAttribute(node, Props::PlotColour.Path.First, QString::number(plot.Colour));
    PlotsChanged(graph);
}

bool TTheme::DeletePlot(TThemeElement& graph, int index) {
    const std::vector<pugi::xml_node> plots = PlotNodes(graph.Node());
    if (index < 0 || size_t(index) >= plots.size())
        return false;
    graph.Node().child("plots").remove_child(plots[size_t(index)]);
    PlotsChanged(graph);
    return true;
}

bool TTheme::MovePlot(TThemeElement& graph, int index, int offset) {
    const std::vector<pugi::xml_node> plots = PlotNodes(graph.Node());
    // The sum is widened so that a huge offset cannot overflow before the range check.
    const qint64 target = qint64(index) + offset;
    if (offset == 0 || index < 0 || size_t(index) >= plots.size() || target < 0 ||
        size_t(target) >= plots.size())
        return false;
    pugi::xml_node parent = graph.Node().child("plots");
    // Moving after the target for a positive offset lands the plot at the target index: P0 P1 P2
    // with index 0 and offset 2 gives P1 P2 P0.
    if (offset > 0)
        parent.insert_move_after(plots[size_t(index)], plots[size_t(target)]);
    else
        parent.insert_move_before(plots[size_t(index)], plots[size_t(target)]);
    PlotsChanged(graph);
    return true;
}

void TTheme::PlotsChanged(TThemeElement& graph) {
    // The graph's old plots may refer to a node that is gone.
    if (auto* component = dynamic_cast<TThemeGraph*>(graph.Component())) {
        try {
            // A plot the graph cannot read is swallowed here, and the change is still reported.
            component->BuildPlots(graph.Node().child("plots"));
        } catch (const EMeterlynError&) {
            // A plot the graph cannot read: the next build of the element reports it.
        }
    }
    Notify({TThemeChange::ElementChanged, &graph});
}
