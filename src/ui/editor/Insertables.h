#pragma once

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QTreeWidget>

// The tree of every data item a theme text can insert, grouped by subject: groups and
// sub-groups in the catalogue's display order, each leaf's text the item exactly as it is
// inserted. A node expands when it is selected; dragging a node offers it to the fields that
// take data items.
class TInsertablesTree final : public QTreeWidget {
    Q_OBJECT
public:
    explicit TInsertablesTree(QWidget* parent = nullptr);

    // Icon 0 marks a group, icon 1 a data item.
    static const QList<QIcon>& TextIcons16();
    // What the tree carries while one of its nodes is dragged.
    static constexpr const char* kMimeType = "application/x-meterlyn-dataitem";

    // Wide enough for every node with its branch open, in the tree's own font.
    QSize sizeHint() const override;

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void Fill();
    void SelectionMoved(QTreeWidgetItem* current, QTreeWidgetItem* previous);
};

// The palette frame placed on the pages of the element editor.
class TFInsertables final : public QFrame {
    Q_OBJECT
public:
    explicit TFInsertables(const QString& name, QWidget* parent = nullptr);

    TInsertablesTree* treeTextInsertables;
};

// Whether a field takes what is dragged from `source`: only a data-item tree whose selected node
// is a data item, not a group.
bool InsertableDragOver(const QObject* source);
// Appends the selected data item of the tree `source` to the very end of the field's text,
// whatever the caret or the point of the drop and past any typing limit. Nothing happens when
// the field would not take the drag.
void InsertableDragDrop(QWidget* field, const QObject* source);
// Makes a line edit or a plain-text memo take data items dropped from the trees, and nothing
// else.
void AcceptInsertables(QWidget* field);
