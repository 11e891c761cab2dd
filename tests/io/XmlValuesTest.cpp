/*
 * Checks colour reading with QColor::fromString as the reference, and the test of whether a number
 * stands for its default against a small table. Colour spellings come from a fixed list, from one
 * wrong byte put at each place, and from seeded random digits; all of them go through one
 * comparison helper.
 */
#include "io/XmlValues.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Compares spec and 16-bit channels besides the colour itself, so a failure shows which part
// differs.
void expectColorAsQtReadsIt(const QByteArray& spelling) {
    const QColor read = XmlValues::toColor(XmlString(spelling.constData(), spelling.size()));
    const QColor qt = QColor::fromString(QLatin1StringView(spelling));
    EXPECT_EQ(read, qt) << spelling.constData();
    EXPECT_EQ(read.isValid(), qt.isValid()) << spelling.constData();
    EXPECT_EQ(read.spec(), qt.spec()) << spelling.constData();
    EXPECT_EQ(read.rgba64(), qt.rgba64()) << spelling.constData();
}

} // namespace

TEST(XmlValues, ColoursReadAsQtReadsThem) {
    for (const char* spelling :
         {"#0a141e",     "#ff0080ff", "#FFAbCd",    "#00000000", "#80ffffff", "#000000", "#fff",
          "#12345",      "#1234567",  "#123456789", "#12g456",   "#ff00ff0x", "# 12345", "red",
          "transparent", "",          "#",          "#0a141e ",  " #0a141e",  "0a141e0"})
        expectColorAsQtReadsIt(spelling);

    // Every place of an eight-digit spelling, with the bytes just outside
    // each range of digits and bytes past ASCII.
    for (int place = 1; place <= 8; ++place) {
        for (const char wrong : {'/', ':', '@', 'G', '`', 'g', ' ', '\x80', '\xb0', '\xe6'}) {
            QByteArray spelling("#ff0080ff");
            spelling[place] = wrong;
            expectColorAsQtReadsIt(spelling);
        }
    }

    // The fixed seed gives the same spellings on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const char digits[] = "0123456789abcdefABCDEF";
    for (int i = 0; i < 400; ++i) {
        QByteArray spelling("#");
        const int count = i % 2 ? 8 : 6;
        // sizeof digits counts the closing null too; the - 1 keeps it from being drawn.
        for (int k = 0; k < count; ++k)
            spelling += digits[random() % (sizeof digits - 1)];
        expectColorAsQtReadsIt(spelling);
    }
}

TEST(XmlValues, ADefaultIsSpelledByWhatPrintsAsIt) {
    struct Case {
        double value, missing;
        bool spelled;
    };
    // The rows agree with six significant digits: 128.0001 prints as 128, while 128.01 keeps its
    // decimals. 1e-9 is tiny but does not print as 0, so closeness alone is not enough.
    const Case cases[] = {
        {1.0, 1.0, true},         {0.99999999, 1.0, true}, {1.00001, 1.0, false},
        {128.0001, 128.0, true},  {128.01, 128.0, false},  {-0.0, 0.0, true},
        {1e-9, 0.0, false},       {std::nan(""), 1.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlValues::spelledAs(c.value, c.missing), c.spelled)
            << c.value << " as " << c.missing;
}
