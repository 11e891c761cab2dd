/*
 * Builds one sheet with the tool bar's icons, the icon table and a live brush panel, shows it and
 * saves a grab of it as a picture. The buttons gathered on the way are then grabbed one by one and
 * judged by counting the pixels that stand out from their corner. Buttons made here carry the
 * icon's file name as their tool tip, so a failure can list the blank ones by name.
 */
#include "IconResources.h"
#include "TestEnvironment.h"
#include "color/BrushPanelTestSupport.h"

#include "color/StrokeBrushPanelWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The tool bar's buttons, top to bottom.
const char* const toolIcons[] = {
    "black_arrow.svg", "iktool.svg",    "clip_handles.svg", "bone_tool.svg", "tween.png",
    "wrench.svg",      "brush.png",     "pen_tool.svg",     "blob.png",      "bucket.png",
    "eraser.png",      "sculpt.png",    "width_tool.svg",   "line_tool.png", "circle_tool.png",
    "draw_pencil.png", "fill_tool.png", "text_tool.png",    "camera.png",    "move.png",
    "undo.svg",        "redo.svg",      "hide_panels.svg",
};

// Made without a parent: the layout that takes the button in gives it one. A name that matches no
// resource raises no error here, it only leaves the button without a picture.
QToolButton* iconButton(const QString& name, bool enabled) {
    auto* button = new QToolButton;
    button->setIcon(QIcon(QStringLiteral(":/Resources/") + name));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(24, 24);
    button->setToolTip(name);
    button->setEnabled(enabled);
    return button;
}

QWidget* strip(const QList<QToolButton*>& buttons) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    for (QToolButton* button : buttons)
        layout->addWidget(button);
    // The stretch takes the spare width, so the buttons stay packed at the left.
    layout->addStretch();
    return row;
}

// Whether the button's picture holds an icon: enough pixels that stand out
// from the button's own background.
bool showsAnIcon(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    // The corner pixel stands for the background, so the icon must leave that corner free.
    const QRgb background = argb.pixel(0, 0);
    int marked = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            // Only brightness counts: on a background of grey 50, a pixel of grey 90 is ignored
            // and one of 91 is marked.
            if (std::abs(qGray(pixel) - qGray(background)) > 40)
                ++marked;
        }
    }
    // One percent of the area, rounded down: 24 by 24 pixels need 5 marked ones, 48 by 48 need 23.
    return marked >= argb.width() * argb.height() / 100;
}

} // namespace

// A picture of the tool bar's icons (enabled and disabled), of every other
// icon and of the brush panel, saved for a person to look at, at the scale the
// test runs at (QT_SCALE_FACTOR). Every button must show an icon.
TEST(IconShot, everyButtonShowsItsIcon) {
    QFile qss(QStringLiteral(":/Resources/Dark.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    // Declared before the sheet, so it outlives the brush panel that the sheet owns.
    FakeBrushServices services;

    QWidget sheet;
    sheet.setStyleSheet(QString::fromUtf8(qss.readAll()));
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    QList<QToolButton*> buttons;
    QList<QToolButton*> tools;
    QList<QToolButton*> disabledTools;
    for (const char* name : toolIcons) {
        tools.append(iconButton(QLatin1String(name), true));
        disabledTools.append(iconButton(QLatin1String(name), false));
    }
    layout->addWidget(new QLabel(QStringLiteral("Tools, enabled and disabled")));
    layout->addWidget(strip(tools));
    layout->addWidget(strip(disabledTools));
    buttons << tools << disabledTools;

    layout->addWidget(new QLabel(QStringLiteral("Every icon of the table")));
    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    int index = 0;
    for (const IconEntry& entry : iconTable()) {
        QToolButton* button = iconButton(entry.name, true);
        // Thirty icons to a row: index 31 lands in row 1, column 1.
        grid->addWidget(button, index / 30, index % 30);
        buttons.append(button);
        ++index;
    }
    layout->addLayout(grid);

    layout->addWidget(new QLabel(QStringLiteral("Brush panel")));
    auto* panel = new StrokeBrushPanelWidget;
    panel->setFixedSize(panel->preferredWidth(), 420);
    layout->addWidget(panel);
    for (QToolButton* button : panel->findChildren<QToolButton*>())
        if (!button->icon().isNull())
            buttons.append(button);

    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const QPixmap shot = sheet.grab();
    // A ratio of 2 names the file icons-shot-2x.png and makes the check below expect 48 by 48
    // pixels from a 24 by 24 button.
    const int scale = qRound(shot.devicePixelRatio());
    const QString folder = pictureFolder();
    const QString path = QDir(folder).filePath(QStringLiteral("icons-shot-%1x.png").arg(scale));
    EXPECT_TRUE(shot.save(path)) << path.toStdString();

    QStringList blank;
    for (QToolButton* button : buttons) {
        const QImage picture = button->grab().toImage();
        // The size is compared first, so a grab of the wrong size counts as blank without its
        // pixels being read.
        if (picture.size() != button->size() * scale || !showsAnIcon(picture))
            blank.append(button->toolTip());
    }
    EXPECT_TRUE(blank.isEmpty()) << blank.join(QLatin1Char('\n')).toStdString();
}
