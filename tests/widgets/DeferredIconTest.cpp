#include "widgets/DeferredIcon.h"

#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QImage pixels(const QIcon& icon, int side) {
    return icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Drawn, measured and listed as the icon Qt reads at once.
TEST(DeferredIcon, DrawsAndMeasuresAsTheIconReadAtOnce) {
    for (const char* name :
         {":/Resources/add.png", ":/Resources/logo.png", ":/Resources/play.svg"}) {
        const QString path = QString::fromLatin1(name);
        const QIcon deferred = deferredIcon(path);
        const QIcon read(path);
        EXPECT_FALSE(deferred.isNull()) << name;
        for (const int side : {16, 24}) {
            EXPECT_EQ(deferred.actualSize(QSize(side, side)), read.actualSize(QSize(side, side)))
                << name;
            EXPECT_EQ(pixels(deferred, side), pixels(read, side)) << name << " at " << side;
        }
        EXPECT_EQ(deferred.availableSizes(), read.availableSizes()) << name;
        // A copy draws the same, whether made before or after the read.
        EXPECT_EQ(pixels(QIcon(deferred), 16), pixels(read, 16)) << name;
    }
}

// The file is read when the icon first draws: a picture written after the
// icon was made is the one shown, and a missing file gives a null icon.
TEST(DeferredIcon, ReadsItsFileWhenFirstDrawn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("late.png"));
    const QIcon icon = deferredIcon(path);
    EXPECT_TRUE(icon.isNull());
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    ASSERT_TRUE(picture.save(path));
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(pixels(icon, 8).pixelColor(4, 4), QColor(10, 200, 30));

    // A picture of another format under a PNG's name still shows.
    const QString misnamed = dir.filePath(QStringLiteral("misnamed.png"));
    ASSERT_TRUE(picture.save(misnamed, "BMP"));
    EXPECT_EQ(pixels(deferredIcon(misnamed), 8).pixelColor(4, 4), QColor(10, 200, 30));

    const QIcon missing = deferredIcon(dir.filePath(QStringLiteral("none.png")));
    EXPECT_TRUE(missing.isNull());
    EXPECT_TRUE(missing.pixmap(QSize(8, 8)).isNull());
}

// A made icon is made when first drawn, once, and copies share it.
TEST(DeferredIcon, MakesAMadeIconOnceWhenFirstDrawn) {
    int made = 0;
    const QIcon icon = deferredIcon([&made] {
        ++made;
        QPixmap picture(8, 8);
        picture.fill(QColor(200, 20, 40));
        return QIcon(picture);
    });
    const QIcon copy = icon;
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(pixels(icon, 8).pixelColor(4, 4), QColor(200, 20, 40));
    EXPECT_EQ(pixels(copy, 8).pixelColor(4, 4), QColor(200, 20, 40));
    EXPECT_EQ(made, 1);
}

} // namespace
