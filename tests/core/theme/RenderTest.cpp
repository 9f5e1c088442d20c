// The pictures of the default themes, the stress theme and a theme of awkward cases, drawn
// step by step from a fixed clock and fixed traffic, compared pixel for pixel with the pictures
// kept in tests/data/renders. Whatever the drawing does to be quick (a surface kept between
// paints, only changed boxes redrawn, cached text layouts), the picture must not change.
//
// METERLYN_WRITE_RENDERS=1 writes the pictures instead of comparing them (after a deliberate
// change of the drawing; look at every one before committing it).
#include "config/DataFolder.h"
#include "config/SettingsFile.h"
#include "raster/Bitmap32.h"
#include "sampling/Adapters.h"
#include "support/ScriptedInterfaceTable.h"
#include "support/StressTheme.h"
#include "support/TestSupport.h"
#include "theme/Composition.h"
#include "theme/DisplayCanvas.h"
#include "theme/Theme.h"
#include "theme/ThemeElements.h"
#include "usage/DataMine.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <gtest/gtest.h>

namespace {
// Every element kind and the awkward texts: centred, right-justified, italic and underlined,
// lines ending in a carriage return, tabs, stray "%" signs, scripts other than Latin, a text
// partly off the surface and one wholly off it, a transparent graph with a scale over text,
// both kinds of progress bar, a system colour, dashed and dotted borders.
const QByteArray kEdgesTheme = R"(<?xml version="1.0"?>
<theme>
<element name="main" kind="DISPLAY" width="260" height="200"><colour>1315860</colour>
<hintdata>Tip</hintdata></element>
<element name="Centred" kind="TEXT" x="10" y="4" width="240">
<value>%Adapter:Name%&#13;
Up %Adapter:KBOutPerSec% KB/s</value>
<font><size>9</size><isbold>true</isbold><justify>1</justify><colour>65535</colour></font></element>
<element name="Right" kind="TEXT" x="10" y="32" width="240">
<value>%Times:Time% %Times:Day%</value>
<font><isitalic>true</isitalic><isunderline>true</isunderline><justify>2</justify></font></element>
<element name="Stray" kind="TEXT" x="-20" y="48" width="100">
<value>50% done	%foo% %Adapter:MBInPerSec%%%x %Adapter:KBInPerSec
second	line</value><linespace>1.2</linespace>
<font><size>9</size><name>DejaVu Serif</name></font></element>
<element name="Scripts" kind="TEXT" x="4" y="78" width="250">
<value>Трафик %Archive:MBBothToday% МБ · Ελλάδα · عربي %Archive:MBInThisHour%</value></element>
<element name="Graph" kind="GRAPH" x="120" y="96" width="130" height="60">
<buffersize>40</buffersize><showscale>true</showscale><opacity>60</opacity>
<antialias>false</antialias><background><style>1</style></background>
<border><style>1</style><thickness>2</thickness><colour>255</colour></border>
<font><size>7</size><colour>16777215</colour></font>
<plots><plot value="%Adapter:KBInPerSec%" colour="65280"/>
<plot value="1%Adapter:KBOutPerSec%" colour="16711680"/>
<plot value="%Archive:MBBothToday%" colour="16776960"/></plots></element>
<element name="Under" kind="TEXT" x="124" y="120" width="120">
<value>under the graph %Adapter:KBInPerSec%</value></element>
<element name="Bar" kind="PROGRESS" x="10" y="100" width="100" height="14">
<value>%Adapter:KBInPerSec%</value><maximum>200</maximum><showpercentage>true</showpercentage>
<progresscolour>33023</progresscolour><alignment>0</alignment>
<border><style>2</style><colour>16777215</colour><thickness>1</thickness></border></element>
<element name="Upright" kind="PROGRESS" x="100" y="120" width="60" height="12">
<value>%Adapter:KBOutPerSec%</value><maximum>40</maximum><vertical>true</vertical>
<progresscolour>255</progresscolour></element>
<element name="Oval" kind="SHAPE" x="5" y="130" width="60" height="30"><style>1</style>
<background><colour>-2147483633</colour></background>
<border><colour>16777215</colour><thickness>2</thickness></border></element>
<element name="Box" kind="SHAPE" x="60" y="150" width="150" height="30"><style>0</style>
<background><style>1</style></background>
<border><style>1</style><thickness>3</thickness><colour>8421504</colour></border></element>
<element name="Bottom" kind="TEXT" x="30" y="188" width="200">
<value>%Archive:GBInThisMonth% GB this month</value><font><size>12</size></font></element>
<element name="Tip" kind="TEXT" x="600" y="20" width="100">
<value>off the surface %Adapter:KBInPerSec%</value></element>
<element name="Empty" kind="TEXT" x="20" y="170" width="100"><value>%%</value></element>
</theme>
)";

struct RenderCase {
    const char* name;
    QByteArray xml; // empty: the default theme of that name
};

// Traffic of step s in bytes: varied, with idle seconds, so texts change width and graphs
// rescale.
quint64 InBytes(int s) {
    return s % 5 == 0 ? 0 : quint64(s) * quint64(s) * 7919u % 300000u;
}
quint64 OutBytes(int s) {
    return quint64(s) * 104729u % 50000u;
}

const int kFrames[] = {1, 2, 3, 12, 30};

class RenderTest : public ::testing::TestWithParam<RenderCase> {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        table.rows = {ScriptedInterfaceTable::Row(1, QStringLiteral("lo"), 0, 0, 0, 10000000)};
        env.WriteFile(QStringLiteral("config.ini"),
                      "[settings]\nlogsmigrated=1\nlogsmigrated2=1\nautocheck=0\nmonthoffset=0\n"
                      "averagedata=0\nactiveadapter=00-00-00-00-00-00\n");
        env.OpenSettingsFile();
        // Ten seconds before midnight: the date, the day and today's total change on the way.
        env.clock.Set(QDateTime(QDate(2024, 3, 15), QTime(23, 59, 50)));
        mine = &env.CreateDataMine();
    }
    void TearDown() override {
        env.DestroyDataMine();
        QLocale::setDefault(QLocale::c());
    }

    // One second: the counters move, the sampler ticks, the clock advances.
    void Second(int s) {
        in += InBytes(s);
        out += OutBytes(s);
        table.SetCounters(1, in, out);
        mine->Adapters->Tick();
        env.clock.Advance(1.0 / 86400.0);
    }

    QString LoadCase(const RenderCase& c) {
        QByteArray xml = c.xml;
        if (xml.isEmpty()) {
            QFile file(QStringLiteral(METERLYN_SOURCE_DIR "/defaults/Themes/") +
                       QString::fromLatin1(c.name) + QStringLiteral("/repositary.xml"));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
            xml = file.readAll();
        }
        env.WriteFile(QStringLiteral("Themes/Case/repositary.xml"), xml);
        return ThemeFile(QStringLiteral("Case"));
    }

    TestEnvironment env;
    ScriptedInterfaceTable table;
    TDataMine* mine = nullptr;
    quint64 in = 1000;
    quint64 out = 1000;
};

QString ReferencePath(const char* name, int frame) {
    return TestDataPath(QStringLiteral("renders/%1-%2.png").arg(QLatin1String(name)).arg(frame));
}

// Number of pixels whose colour differs (the alpha byte is never shown and not compared).
int DifferingPixels(const QImage& a, const QImage& b, QPoint& first) {
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF) && count++ == 0)
                first = QPoint(x, y);
    return count;
}
} // namespace

TEST_P(RenderTest, DrawsTheSamePictureStepByStep) {
    const RenderCase& c = GetParam();
    const bool write = qEnvironmentVariableIsSet("METERLYN_WRITE_RENDERS");
    TTheme theme(mine);
    theme.LoadTheme(LoadCase(c));
    TImageCanvas canvas;
    theme.Composition().AddCanvas(&canvas);
    int frame = 0;
    for (int s = 1; s <= kFrames[std::size(kFrames) - 1]; ++s) {
        Second(s);
        theme.Composition().Refresh();
        // Whatever the paint redrew, the picture shown is the one a whole redraw gives.
        TBitmap32 whole;
        theme.Composition().DrawInto(whole);
        ASSERT_EQ(canvas.Image().convertToFormat(QImage::Format_RGB32),
                  whole.Image().convertToFormat(QImage::Format_RGB32))
            << c.name << " at step " << s;
        if (s != kFrames[frame])
            continue;
        ++frame;
        const QImage picture = canvas.Image().convertToFormat(QImage::Format_RGB32);
        const QString path = ReferencePath(c.name, s);
        if (write) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            ASSERT_TRUE(picture.save(path, "PNG")) << path.toStdString();
            continue;
        }
        const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(reference.isNull()) << "missing " << path.toStdString();
        QPoint first;
        const int differing = DifferingPixels(picture, reference, first);
        if (differing != 0) {
            const QString actual =
                QDir::tempPath() + QStringLiteral("/render-%1-%2.png").arg(c.name).arg(s);
            picture.save(actual, "PNG");
            ADD_FAILURE() << c.name << " at step " << s << ": " << differing
                          << " pixels differ, first at " << first.x() << "," << first.y()
                          << "; the picture drawn is " << actual.toStdString();
        }
    }
    theme.Composition().RemoveCanvas(&canvas);
}

INSTANTIATE_TEST_SUITE_P(
    Themes, RenderTest,
    ::testing::Values(RenderCase{"Darvelo", {}}, RenderCase{"Darvelo (Vista)", {}},
                      RenderCase{"Stress", StressTheme()}, RenderCase{"Edges", kEdgesTheme}),
    [](const ::testing::TestParamInfo<RenderCase>& param) {
        QString name = QString::fromLatin1(param.param.name);
        name.remove(QLatin1Char(' ')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        return name.toStdString();
    });
