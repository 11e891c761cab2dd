// The style, font and look the program and its benchmarks start in.
#include "DarkLook.h"

#include "app/ProgramLook.h"
#include "app/DimmedIconStyle.h"

#include <QApplication>
#include <QFontInfo>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace {

// Puts the test process's own style, font and palette back afterwards.
class StartLookTest : public ::testing::Test {
private:
    const KeptStyleAndLook m_kept;
};

// Each of these falls back silently when broken: a style the factory cannot
// make leaves the proxy over Qt's default style, an unset font Qt's own
// family, a missing sheet the light look.
TEST_F(StartLookTest, StartsInTheDimmedWindowsStyleWithInterAndTheDarkSheet) {
    applyProgramStyleAndLook(*qApp);

    const auto* style = qApp->findChild<DimmedIconStyle*>();
    ASSERT_NE(style, nullptr) << "the application owns the dimming style";
    ASSERT_NE(style->baseStyle(), nullptr);
    EXPECT_EQ(style->baseStyle()->name().toStdString(), "windows");
    QPixmap opaque(4, 4);
    opaque.fill(QColor(225, 225, 225));
    const QImage disabled =
        QApplication::style()->generatedIconPixmap(QIcon::Disabled, opaque, nullptr).toImage();
    EXPECT_NEAR(disabled.pixelColor(1, 1).alphaF(), DimmedIconStyle::disabledOpacity, 0.01)
        << "the style sheet draws over the dimming style, not beside it";

    const QFontInfo font(QApplication::font());
    EXPECT_EQ(font.family().toStdString(), "Inter");
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_TRUE(qApp->styleSheet().contains(QLatin1String("QScrollBar")));
    EXPECT_EQ(QApplication::palette().color(QPalette::Link), QColor(0xc3, 0x9b, 0xec));
}

} // namespace
