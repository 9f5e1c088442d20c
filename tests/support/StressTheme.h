/*
 * Builds one fixed theme document as text: a display element, then graphs, then shapes, progress
 * bars and texts in turn until the element count reaches the total. Positions come from the loop
 * counters by modular arithmetic, so every run produces the same bytes, and the narrow ranges make
 * the later elements overlap.
 */
#pragma once

#include <QByteArray>
#include <QString>

// A theme of 50 elements on a 400 by 300 display: 5 graphs of 500 values with scales, and
// shapes, progress bars and two-line texts laid over each other. Shared by the refresh
// benchmark and the render test, so both see the same picture.
inline QByteArray StressTheme() {
    QByteArray xml = "<?xml version=\"1.0\"?>\n<theme>\n"
                     "<element name=\"main\" kind=\"DISPLAY\" width=\"400\" height=\"300\">"
                     "<colour>3355443</colour><hintdata>T0</hintdata></element>\n";
    // count already includes the display element, so the graph loop adds 5 (count ends at 6) and
    // the second loop adds 44, ending at 50.
    int count = 1;
    // Two columns and three rows: g=3 gives x=(3%2)*200+5=205 and y=(3/2)*70+5=75.
    for (int g = 0; g < 5; ++g, ++count)
        xml += QStringLiteral("<element name=\"G%1\" kind=\"GRAPH\" x=\"%2\" y=\"%3\" "
                              "width=\"190\" height=\"60\"><buffersize>500</buffersize>"
                              "<showscale>true</showscale><plots><plot value=\"%4\" "
                              "colour=\"65280\"/><plot value=\"%5\" colour=\"255\"/></plots>"
                              "</element>\n")
                   .arg(g)
                   .arg((g % 2) * 200 + 5)
                   .arg((g / 2) * 70 + 5)
                   .arg(g * 13 + 7)
                   .arg(g * 5 + 3)
                   .toUtf8();
    // t cycles shape, progress bar, text; with 44 elements t runs 0 to 43, giving 15 shapes, 15
    // progress bars and 14 texts. For t=10, a progress bar, x=(10*53)%340=190, y=210+(10%7)*12=246
    // and the value is 20.
    for (int t = 0; count < 50; ++t, ++count) {
        if (t % 3 == 0)
            xml += QStringLiteral("<element name=\"S%1\" kind=\"SHAPE\" x=\"%2\" y=\"%3\" "
                                  "width=\"30\" height=\"12\"><style>%4</style></element>\n")
                       .arg(t)
                       .arg((t * 37) % 360)
                       .arg(220 + (t % 6) * 12)
                       .arg(t % 2)
                       .toUtf8();
        else if (t % 3 == 1)
            xml += QStringLiteral("<element name=\"P%1\" kind=\"PROGRESS\" x=\"%2\" y=\"%3\" "
                                  "width=\"60\" height=\"10\"><value>%4</value>"
                                  "<maximum>100</maximum><showpercentage>true</showpercentage>"
                                  "</element>\n")
                       .arg(t)
                       .arg((t * 53) % 340)
                       .arg(210 + (t % 7) * 12)
                       .arg(t * 2)
                       .toUtf8();
        else
            xml += QStringLiteral("<element name=\"T%1\" kind=\"TEXT\" x=\"%2\" y=\"%3\" "
                                  "width=\"120\"><value>Line %1 of text\nsecond line %1</value>"
                                  "<font><justify>%4</justify></font></element>\n")
                       .arg(t)
                       .arg((t * 29) % 300)
                       .arg(200 + (t % 8) * 11)
                       .arg(t % 3)
                       .toUtf8();
    }
    return xml + "</theme>\n";
}
