#include "seams/Boot.h"

#include "seams/Clock.h"

#include <gtest/gtest.h>

TEST(Boot, TheBootTimeIsReadFromTheKernelsStatistics) {
    EXPECT_EQ(BootTimeOf("cpu  1 2 3\nintr 5\nbtime 1765432100\nprocesses 9\n"), 1765432100);
    EXPECT_EQ(BootTimeOf("cpu  1 2 3\nbtime\n"), 0);
    EXPECT_EQ(BootTimeOf("btime -5\n"), 0);
    EXPECT_EQ(BootTimeOf("xbtime 17\n"), 0);
    EXPECT_EQ(BootTimeOf(QByteArray()), 0);
}

// This machine's own boot, as the program reads it when no other source is installed.
TEST(Boot, TheSystemsBootIsKnownAndLiesInThePast) {
    SetBootSource(nullptr);
    const TBoot boot = CurrentBoot();
    ASSERT_TRUE(boot.Known());
    EXPECT_EQ(boot.Id.size(), 36) << boot.Id.toStdString(); // the kernel's UUID text
    EXPECT_LT(boot.Started, Now());
    EXPECT_EQ(CurrentBoot().Id, boot.Id);
}
