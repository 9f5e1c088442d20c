/*
 * Tests the tree that offers insertable data items and the helpers that drag one into an editing
 * field. The first test compares the tree's groups and leaves with the grouped entries of
 * DataItemCatalogue. The other tests drive a TInsertablesTree with a QLineEdit or a TTextMemo
 * through AcceptInsertables, InsertableDragOver and InsertableDragDrop. They expect only a
 * selected leaf to be accepted, with its text always added at the end of the field. The last test
 * sends raw drag events that carry no tree, and expects the field to refuse them.
 */
#include "ui/editor/Insertables.h"

#include "ui/editor/EditorControls.h"
#include "usage/DataItems.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Searches every depth for an exact match and returns the first hit, or nullptr so a test can
// assert on it before use.
QTreeWidgetItem* Find(QTreeWidget* tree, const QString& text) {
    const QList<QTreeWidgetItem*> found =
        tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.constFirst();
}

// Walks parent before children, so leaves come out in the order the tree shows them; a group with
// no children would count as a leaf here.
void CollectLeaves(QTreeWidgetItem* item, QStringList& leaves) {
    if (item->childCount() == 0)
        leaves << item->text(0);
    for (int i = 0; i < item->childCount(); ++i)
        CollectLeaves(item->child(i), leaves);
}
} // namespace

TEST(Insertables, TheTreeHoldsTheGroupsAndItemsInDisplayOrder) {
    TFInsertables frame(QStringLiteral("TextInserables"));
    QTreeWidget* tree = frame.treeTextInsertables;
    EXPECT_EQ(tree->objectName(), QStringLiteral("treeTextInsertables"));
    QStringList groups;
    QStringList leaves;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        groups << tree->topLevelItem(i)->text(0);
        CollectLeaves(tree->topLevelItem(i), leaves);
    }
    EXPECT_EQ(groups, (QStringList{"Adapter Data", "Daily Data", "Dates & Times", "Hourly Data",
                                   "Misc Data", "Monthly Data", "Quota Data", "Weekly Data",
                                   "Yearly Data"}));
    // Only catalogue entries with a non-null Group are offered, and the leaves must equal them in
    // the same order, so catalogue order is display order.
    QStringList offered;
    for (const TDataItem& item : DataItemCatalogue())
        if (item.Group)
            offered << QString::fromLatin1(item.Text);
    EXPECT_EQ(leaves, offered);
    EXPECT_EQ(leaves.size(), 52 + 22);
    EXPECT_TRUE(leaves.contains(QStringLiteral("%Quota:Percent%")));
    EXPECT_FALSE(leaves.contains(QStringLiteral("%Theme:Path%")));

    // The two sub-groups, after the items of their group.
    QTreeWidgetItem* adapter = tree->topLevelItem(0);
    // The adapter group's sub-group sits after its items as the last child and holds two items of
    // its own.
    EXPECT_EQ(adapter->child(adapter->childCount() - 1)->text(0), QStringLiteral("Misc"));
    EXPECT_EQ(adapter->child(adapter->childCount() - 1)->childCount(), 2);
    // Index 4 is "Misc Data" in the group list checked above.
    QTreeWidgetItem* misc = tree->topLevelItem(4);
    ASSERT_EQ(misc->childCount(), 1);
    EXPECT_EQ(misc->child(0)->text(0), QStringLiteral("Since Reboot"));
    EXPECT_EQ(misc->child(0)->childCount(), 9);
}

TEST(Insertables, SelectingANodeOpensItsBranchAndClosesTheOneBefore) {
    TInsertablesTree tree;
    QTreeWidgetItem* daily = Find(&tree, QStringLiteral("Daily Data"));
    QTreeWidgetItem* reboot = Find(&tree, QStringLiteral("Since Reboot"));
    ASSERT_TRUE(daily && reboot);
    tree.setCurrentItem(daily);
    EXPECT_TRUE(daily->isExpanded());
    // A leaf two levels down opens both "Since Reboot" and its group, while the branch opened by
    // the earlier selection is closed.
    tree.setCurrentItem(Find(&tree, QStringLiteral("%Adapter:TBInSinceReboot%")));
    EXPECT_TRUE(reboot->isExpanded());
    EXPECT_TRUE(reboot->parent()->isExpanded());
    EXPECT_FALSE(daily->isExpanded());
}

TEST(Insertables, OnlyADataItemIsDroppedAndAlwaysAtTheEnd) {
    TInsertablesTree tree;
    QLineEdit field;
    AcceptInsertables(&field);
    field.setText(QStringLiteral("Now: "));

    // A group is refused and drops nothing.
    tree.setCurrentItem(Find(&tree, QStringLiteral("Daily Data")));
    // A selected group is refused for dragging, and dropping it leaves the field unchanged.
    EXPECT_FALSE(InsertableDragOver(&tree));
    InsertableDragDrop(&field, &tree);
    EXPECT_EQ(field.text(), QStringLiteral("Now: "));
    // So is anything that is not a data-item tree, or a tree without a selection.
    EXPECT_FALSE(InsertableDragOver(&field));
    EXPECT_FALSE(InsertableDragOver(nullptr));
    tree.clearSelection();
    EXPECT_FALSE(InsertableDragOver(&tree));

    tree.setCurrentItem(Find(&tree, QStringLiteral("%Times:Time%")));
    EXPECT_TRUE(InsertableDragOver(&tree));
    // The caret sits at the start, yet both drops land after "Now: ", so a drop ignores the caret
    // and a second drop appends again.
    field.setCursorPosition(0);
    InsertableDragDrop(&field, &tree);
    InsertableDragDrop(&field, &tree);
    EXPECT_EQ(field.text(), QStringLiteral("Now: %Times:Time%%Times:Time%"));
}

TEST(Insertables, ADropGoesPastTheMemoTypingLimitWhileTypingStopsThere) {
    TInsertablesTree tree;
    TTextMemo memo(QStringLiteral("eTextContent"));
    AcceptInsertables(&memo);
    memo.SetText(QStringLiteral("first line\nsecond"));
    memo.moveCursor(QTextCursor::Start);
    tree.setCurrentItem(Find(&tree, QStringLiteral("%Archive:MBInToday%")));
    InsertableDragDrop(&memo, &tree);
    // The line break reads back from Text() as "\r\n", and the item lands after "second" even
    // though the cursor was moved to the start.
    EXPECT_EQ(memo.Text(), QStringLiteral("first line\r\nsecond%Archive:MBInToday%"));

    // 1022 characters and one line break fill the memo: typing is refused, a drop is not.
    memo.SetText(QString(1010, QLatin1Char('x')) + QLatin1Char('\n') + QString(12, 'y'));
    // SetText puts in 1010 + 1 + 12 = 1023 characters, and Text() counts 1024 because the break
    // reads back as two characters. At that length the typed "zz" and Return are dropped, but a
    // drop adds all 19 characters of "%Archive:MBInToday%".
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, QStringLiteral("zz"));
    EXPECT_EQ(memo.Text().size(), 1024);
    QTest::keyClick(&memo, Qt::Key_Return);
    EXPECT_EQ(memo.Text().size(), 1024);
    InsertableDragDrop(&memo, &tree);
    EXPECT_EQ(memo.Text().size(), 1024 + QStringLiteral("%Archive:MBInToday%").size());
    EXPECT_TRUE(memo.Text().endsWith(QStringLiteral("%Archive:MBInToday%")));
}

TEST(Insertables, FieldsRefuseDragsThatDoNotComeFromADataItemTree) {
    QLineEdit field;
    AcceptInsertables(&field);
    field.setText(QStringLiteral("kept"));
    QMimeData mime;
    mime.setText(QStringLiteral("plain text"));
    // The payload carries the tree's own mime type but no tree started the drag, so enter is not
    // accepted and the drop changes nothing.
    mime.setData(QString::fromLatin1(TInsertablesTree::kMimeType), "%Times:Time%");
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &drop);
    EXPECT_EQ(field.text(), QStringLiteral("kept"));
}
