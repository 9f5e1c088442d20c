#include "ui/dialogs/Icons.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

// The icon comes from resources compiled into a static library: if they were not linked in,
// the icon would be empty and the window and the tray would show nothing.
TEST(ProgramIcon, CarriesEverySizeAsDrawnPicture) {
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : kProgramIconSizes) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(sizes.contains(QSize(size, size)));
        const QImage picture =
            icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), QSize(size, size));
        // A tile with rounded corners: transparent at a corner, opaque in the middle.
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(picture.pixel(size / 2, size / 2)), 255);
    }
}

TEST(ProgramIcon, IsTheInstalledApplicationIcon) {
    // The window, the tray and the desktop's menu show the same picture.
    const QIcon icon = ProgramIcon();
    for (const int size : kProgramIconSizes) {
        SCOPED_TRACE(size);
        const QImage installed(
            QStringLiteral(METERLYN_SOURCE_DIR "/data/icons/hicolor/%1x%1/apps/meterlyn.png")
                .arg(size));
        ASSERT_FALSE(installed.isNull());
        // Compared premultiplied, the form a pixmap keeps.
        const auto shown = icon.pixmap(QSize(size, size)).toImage();
        EXPECT_TRUE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                    installed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}
