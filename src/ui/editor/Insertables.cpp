/*
 * Builds the palette of data items that theme texts can insert, and lets text fields take them by
 * drag and drop. TInsertablesTree fills itself once from DataItemCatalogue, grouping items under
 * group and sub-group nodes, and keeps only the branch of the current node open. A drag from the
 * tree carries the node's text under kMimeType. A field's drop filter, however, decides from the
 * drag's source tree and its selected node, and InsertableDragDrop appends that node's text to the
 * field. The two icons are painted once and shared by every tree.
 */
#include "ui/editor/Insertables.h"

#include "ui/editor/EditorControls.h"
#include "usage/DataItems.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {
// A closed folder for a group, a small tag with a "%" for a data item: both drawn, so the
// palette looks the same whatever icon theme the desktop has.
QIcon GroupIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(150, 110, 20));
    painter.setBrush(QColor(240, 200, 90));
    // A low tab drawn over the folder body.
    painter.drawRect(1, 3, 6, 3);
    painter.drawRect(1, 5, 13, 9);
    return QIcon(pixmap);
}

QIcon ItemIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(40, 80, 150));
    painter.setBrush(QColor(210, 225, 250));
    painter.drawRect(1, 2, 13, 11);
    QFont font = painter.font();
    font.setPixelSize(9);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(1, 2, 14, 12), Qt::AlignCenter, QStringLiteral("%"));
    return QIcon(pixmap);
}

// Only nodes with children match, so a data item whose text equals a sub-group's caption is never
// taken for that sub-group.
QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const QString& caption) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->childCount() > 0 && parent->child(i)->text(0) == caption)
            return parent->child(i);
    return nullptr;
}

QTreeWidgetItem* NewGroup(const QString& caption) {
    auto* group = new QTreeWidgetItem(QStringList{caption});
    group->setIcon(0, TInsertablesTree::TextIcons16().at(0));
    return group;
}

// Null for any source that is not a palette tree, including drags from other applications, whose
// source is null.
const QTreeWidget* TreeOf(const QObject* source) {
    return qobject_cast<const TInsertablesTree*>(source);
}

// The data-item fields swallow every drag: a data item from a tree is taken, anything else is
// refused, so no text of another kind lands in them.
class TInsertablesDropFilter final : public QObject {
public:
    TInsertablesDropFilter(QWidget* field, QObject* parent) : QObject(parent), field_(field) {}

    // Drag events are answered here and never reach the field, so a line edit cannot take plain
    // text through its own drop handling. Every other event passes on.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // The cast also covers DragEnter, since QDragEnterEvent derives from QDragMoveEvent.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (InsertableDragOver(drag->source())) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::DragLeave:
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (InsertableDragOver(drop->source())) {
                // The text comes from the source tree's selection; the drop's mime data is not
                // read.
                InsertableDragDrop(field_, drop->source());
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
            } else {
                drop->ignore();
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    QWidget* field_;
};
} // namespace

TInsertablesTree::TInsertablesTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("treeTextInsertables"));
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(19);
    setIconSize(QSize(16, 16));
    // sizeHint measures with this fixed font.
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(2);
    // Items are never cut short: a font wider than the one the width was made for scrolls.
    setTextElideMode(Qt::ElideNone);
    // The single column grows to its widest item instead of the view's width, so long items bring
    // a horizontal scroll bar.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    // The width is fixed, so the layout uses the width from sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    Fill();
    connect(this, &QTreeWidget::currentItemChanged, this, &TInsertablesTree::SelectionMoved);
}

const QList<QIcon>& TInsertablesTree::TextIcons16() {
    // Built on the first call, which must come after the application object exists, since painting
    // pixmaps needs it.
    static const QList<QIcon> icons{GroupIcon(), ItemIcon()};
    return icons;
}

void TInsertablesTree::Fill() {
    for (const TDataItem& item : DataItemCatalogue()) {
        // Catalogue entries without a group are left out of the tree.
        if (!item.Group)
            continue;
        const QString groupCaption = QString::fromLatin1(item.Group);
        QTreeWidgetItem* group = nullptr;
        // Groups follow each other in the catalogue, so the group of an item is the last one.
        if (topLevelItemCount() > 0 &&
            topLevelItem(topLevelItemCount() - 1)->text(0) == groupCaption)
            group = topLevelItem(topLevelItemCount() - 1);
        if (!group) {
            group = NewGroup(groupCaption);
            addTopLevelItem(group);
        }
        QTreeWidgetItem* parent = group;
        if (item.SubGroup) {
            const QString subCaption = QString::fromLatin1(item.SubGroup);
            // Sub-groups are found by caption among the group's existing children, so the items of
            // one sub-group need not be next to each other in the catalogue.
            parent = ChildNamed(group, subCaption);
            if (!parent) {
                parent = NewGroup(subCaption);
                group->addChild(parent);
            }
        }
        auto* leaf = new QTreeWidgetItem(QStringList{QString::fromLatin1(item.Text)});
        leaf->setIcon(0, TextIcons16().at(1));
        // Leaves can be selected and dragged, but not edited or dropped on.
        leaf->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        parent->addChild(leaf);
    }
}

// Measures every node, collapsed ones too, so the width does not change as branches open. A node
// at depth 2 adds 2 * 19 = 38 pixels of indentation to its text width.
QSize TInsertablesTree::sizeHint() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    std::vector<std::pair<const QTreeWidgetItem*, int>> nodes;
    for (int i = 0; i < topLevelItemCount(); ++i)
        nodes.emplace_back(topLevelItem(i), 0);
    while (!nodes.empty()) {
        const auto [item, depth] = nodes.back();
        nodes.pop_back();
        widest = std::max(widest, depth * indentation() + metrics.horizontalAdvance(item->text(0)));
        for (int i = 0; i < item->childCount(); ++i)
            nodes.emplace_back(item->child(i), depth + 1);
    }
    // Icon and the item's padding, the frame, and room for the vertical scroll bar.
    const int width = widest + iconSize().width() + 16 + 2 * frameWidth() +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Only the width is computed; the height is the base class's.
    return {width, QTreeWidget::sizeHint().height()};
}

// Moving from a data item in one group to a node of another collapses the first group and its
// sub-group, then opens the new node's chain of groups. Ancestors shared by both nodes stay open.
void TInsertablesTree::SelectionMoved(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    // One branch open at a time: the one holding the selection.
    for (QTreeWidgetItem* item = previous; item; item = item->parent()) {
        bool holdsCurrent = false;
        for (QTreeWidgetItem* up = current; up && !holdsCurrent; up = up->parent())
            holdsCurrent = up == item;
        if (!holdsCurrent)
            item->setExpanded(false);
    }
    for (QTreeWidgetItem* item = current; item; item = item->parent())
        if (item->childCount() > 0)
            item->setExpanded(true);
}

// The current node is dragged even when it is a group. Fields refuse a group through
// InsertableDragOver, which checks the selected node for children.
void TInsertablesTree::startDrag(Qt::DropActions) {
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kMimeType), item->text(0).toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(item->icon(0).pixmap(16, 16));
    // exec blocks until the drag ends; the drag takes ownership of the mime data and is parented
    // to the tree.
    drag->exec(Qt::CopyAction);
}

TFInsertables::TFInsertables(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    treeTextInsertables = new TInsertablesTree(this);
    layout->addWidget(treeTextInsertables);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

bool InsertableDragOver(const QObject* source) {
    const QTreeWidget* tree = TreeOf(source);
    if (!tree)
        return false;
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    // A node with no children is a data item.
    return !selected.isEmpty() && selected.constFirst()->childCount() == 0;
}

void InsertableDragDrop(QWidget* field, const QObject* source) {
    if (!field || !InsertableDragOver(source))
        return;
    const QString item = TreeOf(source)->selectedItems().constFirst()->text(0);
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        // setText would cut the text at the box's limit; a drop never does.
        if (edit->maxLength() < edit->text().size() + item.size())
            edit->setMaxLength(int(edit->text().size() + item.size()));
        edit->setText(edit->text() + item);
    } else if (auto* memo = qobject_cast<TTextMemo*>(field)) {
        // TTextMemo is tried before the plain-text case, so a memo gets its own Append.
        memo->Append(item);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        // A new cursor, not the widget's, so the caret and selection stay where they were and the
        // text lands at the end.
        QTextCursor cursor(plain->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(item);
    }
}

// The filter is a child of the field and is destroyed with it. A scroll area receives drags on its
// viewport, so the viewport also takes drops and gets the filter.
void AcceptInsertables(QWidget* field) {
    field->setAcceptDrops(true);
    auto* filter = new TInsertablesDropFilter(field, field);
    if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(field)) {
        scrolled->viewport()->setAcceptDrops(true);
        scrolled->viewport()->installEventFilter(filter);
    }
    field->installEventFilter(filter);
}
