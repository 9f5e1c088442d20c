/*
 * Tests the seams through which the program reaches the user and the disk. Posted messages queue
 * until the event loop runs, arrive in posting order, and can be thrown away before they show; the
 * tests read them from env.messages. Filters written as caption|pattern pairs become Qt name
 * filters. With no dialog implementation installed, every dialog answers as if cancelled. A
 * bounded read returns at most one byte past its limit.
 */
#include "seams/Dialogs.h"
#include "seams/FileSystem.h"
#include "seams/Messages.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PostedMessages, AreShownAfterTheStepInTheOrderTheyWerePosted) {
    TestEnvironment env;
    PostMessage(QStringLiteral("A"), QStringLiteral("first"), MessageIcon::Error);
    PostMessage(QStringLiteral("B"), QStringLiteral("second"), MessageIcon::Warning);
    EXPECT_TRUE(env.messages.messages.empty()); // not inside the step that posted them
    // Running the pending events delivers both queued messages, in the order they were posted.
    QCoreApplication::processEvents();
    ASSERT_EQ(env.messages.messages.size(), 2u);
    EXPECT_EQ(env.messages.messages[0].caption, QStringLiteral("A"));
    EXPECT_EQ(env.messages.messages[1].caption, QStringLiteral("B"));
    EXPECT_EQ(env.messages.messages[1].icon, MessageIcon::Warning);
    // A posted message is recorded as a plain message, not as a question.
    EXPECT_FALSE(env.messages.messages[0].question);
}

TEST(PostedMessages, AreDroppedWhenTheProgramEnds) {
    TestEnvironment env;
    PostMessage(QStringLiteral("A"), QStringLiteral("late"), MessageIcon::Error);
    // Discarding between posting and the event loop leaves processEvents nothing to deliver.
    DiscardPostedMessages();
    QCoreApplication::processEvents();
    EXPECT_TRUE(env.messages.messages.empty());
}

TEST(Dialogs, FileFiltersBecomeQtNameFilters) {
    // When the caption already ends in the pattern in parentheses, the part after the bar is
    // dropped; spaces around the bar make no difference.
    EXPECT_EQ(FileDialogFilter(QStringLiteral("Darvelo Theme Package (*.dtp) | *.dtp")),
              QStringLiteral("Darvelo Theme Package (*.dtp)"));
    EXPECT_EQ(FileDialogFilter(QStringLiteral("Meterlyn 1.0 Data Files (*.dat)|*.dat")),
              QStringLiteral("Meterlyn 1.0 Data Files (*.dat)"));
    // Several pairs: a caption without its pattern gets it appended in parentheses, and the pairs
    // are joined with ";;".
    EXPECT_EQ(FileDialogFilter(QStringLiteral("Pictures|*.bmp;*.jpg|All|*")),
              QStringLiteral("Pictures (*.bmp;*.jpg);;All (*)"));
}

TEST(Dialogs, WithoutWindowsEveryDialogIsCancelled) {
    // With the implementation cleared, each call gives its cancel answer: empty text, empty path,
    // no colour, no font.
    SetDialogs(nullptr);
    EXPECT_TRUE(Dialogs()
                    .PromptForText(QStringLiteral("p"), QStringLiteral("c"), QStringLiteral("v"))
                    .isEmpty());
    EXPECT_TRUE(Dialogs().OpenFile({}, {}, {}, {}).isEmpty());
    EXPECT_FALSE(Dialogs().ChooseColour(Qt::red).has_value());
    EXPECT_FALSE(Dialogs().ChooseFont(QFont()).has_value());
}

// A bounded read gives the whole of a file within the bound and one byte past it for a larger
// file, from wherever the file was left.
TEST(FileSystem, ReadAtMostStopsOneBytePastTheLimit) {
    QTemporaryDir dir;
    const struct {
        qint64 size;
        qint64 skipped;
        qint64 expected;
    } cases[] = {{0, 0, 0}, {5, 0, 5}, {10, 0, 10}, {11, 0, 11}, {4000, 0, 11}, {30, 25, 5}};
    for (const auto& c : cases) {
        QFile file(dir.filePath(QStringLiteral("data")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(c.size, 'x'));
        file.close();
        ASSERT_TRUE(OpenRegularFile(file, file.fileName()));
        file.seek(c.skipped);
        EXPECT_EQ(ReadAtMost(file, 10).size(), c.expected) << c.size << " " << c.skipped;
        file.close();
    }
}
