// An item's picture when its file carries no cover: the first thumbnail its
// body stores, read by the panel for items written elsewhere.
#include "library/LibraryThumbnail.h"
#include "LibraryPanelFixture.h"
#include "geometry/Utilities.h"
#include "library/LibraryItemContent.h"
#include "project/ProjectContainer.h"
#include "project/SaveSnapshot.h"
#include "project/SceneBodyXml.h"

#include <QBuffer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds the text that a body keeps in its Thumbnail element: a PNG, encoded as base64. The
// picture has a single colour and PNG loses nothing, so one pixel is enough to tell which picture
// was read.
QByteArray base64Png(QColor colour) {
    QImage picture(24, 16, QImage::Format_ARGB32);
    picture.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png.toBase64();
}

// Replaces a file that already exists but does not create folders, so the parent must be there.
// Returns the path so that a call can stand where a path is expected.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Reads the middle, which holds the picture's colour even if an icon has a border around it.
QColor centreOf(const QPixmap& pixmap) {
    return pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
}

class LibraryThumbnail : public LibraryPanelFixture {};

} // namespace

TEST_F(LibraryThumbnail, ThePlainBodysFirstStoredPictureOrNone) {
    const QByteArray red = base64Png(Qt::red);
    const QByteArray blue = base64Png(Qt::blue);
    // These bodies are written as plain XML, without a container. In the row with frames, red in
    // Layers comes before blue in Frame_3, so a reader that took the first Thumbnail anywhere
    // would return red. That row also shows that the numbering need not begin at 0. Element names
    // are compared with case: "Body" is not "body", and gives no picture even though its thumbnail
    // is valid.
    const struct {
        const char* name;
        QByteArray body;
        QColor expected; // invalid: no picture
    } cases[] = {
        {"a Thumbnails section",
         "<body><Thumbnails><Thumb_0><Thumbnail>" + red +
             "</Thumbnail></Thumb_0></Thumbnails></body>",
         Qt::red},
        {"an empty first thumbnail gives the next",
         "<body><Thumbnails><Thumb_0><Thumbnail></Thumbnail></Thumb_0><Thumb_1><Thumbnail>" + blue +
             "</Thumbnail></Thumb_1></Thumbnails></body>",
         Qt::blue},
        {"an older file's frames, other sections skipped whole",
         "<body><Layers><Thumbnail>" + red +
             "</Thumbnail></Layers><Frames><Other/><Frame_3>"
             "<Figures/><Thumbnail>" +
             blue + "</Thumbnail></Frame_3></Frames></body>",
         Qt::blue},
        {"a body without a picture", "<body><Thumbnails><Thumb_0/></Thumbnails></body>", QColor()},
        {"undecodable text",
         "<body><Thumbnails><Thumb_0><Thumbnail>!!!</Thumbnail></Thumb_0>"
         "</Thumbnails></body>",
         QColor()},
        {"another root element",
         "<Body><Thumbnails><Thumb_0><Thumbnail>" + red +
             "</Thumbnail></Thumb_0></Thumbnails></Body>",
         QColor()},
        {"a body cut short", "<body><Thumbnails><Thumb_0><Thumbn", QColor()},
        {"not XML", QByteArray("\x89PNG\r\n\x1a\nrest", 12), QColor()},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same file, so a result kept by path from the case before would
        // be noticed.
        const QString path = writeFile(folder.filePath(QStringLiteral("item.vxlib")), c.body);
        const QPixmap picture = readLibraryItemThumbnail(path);
        if (c.expected.isValid())
            EXPECT_EQ(centreOf(picture), c.expected) << c.name;
        else
            EXPECT_TRUE(picture.isNull()) << c.name;
    }
    // A file that cannot be opened gives a null pixmap, just like one without a picture.
    EXPECT_TRUE(
        readLibraryItemThumbnail(folder.filePath(QStringLiteral("missing.vxlib"))).isNull());
}

// A container without a cover keeps its thumbnail as an asset named by its hash.
TEST_F(LibraryThumbnail, AContainersThumbnailIsReadFromItsAsset) {
    SaveSnapshot snapshot;
    snapshot.savePath = folder.filePath(QStringLiteral("hashed.vxlib"));
    QImage green(20, 20, QImage::Format_ARGB32);
    green.fill(Qt::green);
    snapshot.thumbnails[0] = green;
    // Guards the premise: with a cover in the snapshot, the test would no longer show where the
    // picture came from.
    ASSERT_TRUE(snapshot.cover.isNull());
    writeFile(snapshot.savePath, buildProjectContainer(snapshot));
    // The cover reader finds nothing in the same file, so the green below can come only from the
    // stored thumbnail.
    EXPECT_TRUE(readProjectCover(snapshot.savePath).isNull());
    EXPECT_EQ(centreOf(readLibraryItemThumbnail(snapshot.savePath)), QColor(Qt::green));
}

// The panel shows an item's cover, else its stored thumbnail; a body with
// no frame and a file of another suffix are not items.
TEST_F(LibraryThumbnail, ThePanelShowsTheCoverElseTheStoredThumbnail) {
    // writeFile() does not create folders, and nothing before this has made the user root.
    QDir().mkpath(user);
    writeFile(QDir(user).filePath(QStringLiteral("drawn.vxlib")),
              "<body><Thumbnails><Thumb_0><Thumbnail>" + base64Png(Qt::blue) +
                  "</Thumbnail></Thumb_0></Thumbnails></body>");
    writeFile(QDir(user).filePath(QStringLiteral("bare.vxlib")), "<body/>");
    itemWithPreviews(QDir(user).filePath(QStringLiteral("covered.vxlib")));
    writeFile(QDir(user).filePath(QStringLiteral("SHOUT.VXLIB")), "<body/>");
    panel.loadItems();

    // The two are drawn and covered. bare.vxlib has the right suffix but no frame, so it is not
    // listed.
    ASSERT_EQ(fileItems(panel.items()).size(), 2u);
    EXPECT_FALSE(panel.itemOfPath(QDir(user).filePath(QStringLiteral("SHOUT.VXLIB"))));
    EXPECT_FALSE(panel.itemOfPath(QDir(user).filePath(QStringLiteral("bare.vxlib"))))
        << "nothing to place";
    const auto iconOf = [this](const char* name) {
        // Only for listed names, since itemOfPath() gives nullptr for others.
        return centreOf(panel.itemOfPath(QDir(user).filePath(QString::fromLatin1(name)))->icon());
    };
    EXPECT_EQ(iconOf("drawn.vxlib"), QColor(Qt::blue));
    // itemWithPreviews() saves red as the cover and red, green and blue as previews.
    EXPECT_EQ(iconOf("covered.vxlib"), QColor(Qt::red)) << "the cover comes first";
}

// An item written without any picture is read whole, and the panel draws its
// first frame as the icon.
TEST_F(LibraryThumbnail, AnItemWithoutAPictureShowsItsFirstFrameDrawn) {
    Director* hub = Director::instance();
    Frame frame;
    Figure figure = hub->utilities->buildDefaultFigure();
    figure.id = 7;
    frame.figures.push_back(figure);
    const QString path = QDir(user).filePath(QStringLiteral("plain.vxlib"));
    QDir().mkpath(user);
    // Two frames, a null cover and no previews. The two asserts below confirm that neither reader
    // finds a picture, which leaves drawing as the only source of the icon.
    ASSERT_TRUE(hub->projectFiles().saveItemToFile({frame, frame}, {}, {}, {}, path, QImage(), {}));
    ASSERT_TRUE(readProjectCover(path).isNull());
    ASSERT_TRUE(readLibraryItemThumbnail(path).isNull());

    // Even with `true`, both frames are returned here because there is no cover to use in their
    // place. The icon stays null: loading does not draw it.
    const LibraryItemContent light = loadItem(path, true);
    EXPECT_TRUE(light.problem.isEmpty()) << light.problem.toStdString();
    ASSERT_EQ(light.frames.size(), 2u) << "no cover: the whole item";
    EXPECT_EQ(light.frames.front().figures.size(), 1u);
    EXPECT_TRUE(light.icon.isNull());

    panel.loadItems();
    const LibraryItem* item = panel.itemOfPath(path);
    ASSERT_TRUE(item);
    // Looks at a pixel near the corner, where the card's background is expected rather than the
    // figure. It asks the item for its icon on every call, so the wait below sees the icon change.
    const auto cardColour = [item] { return item->icon().toImage().pixelColor(2, 2); };
    EXPECT_NE(cardColour(), QColor(220, 220, 220))
        << "the frame is drawn once the panel shows, not while it is built";
    // Drawing waits for the panel to be visible, so the window has to be exposed first, and the
    // event loop then has to run until the card colour appears.
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardColour() == QColor(220, 220, 220); }))
        << "the item card, not an initial";
    const QImage icon = item->icon().toImage();
    ASSERT_EQ(icon.size(), QSize(160, 160));
    // Samples every fourth pixel each way, 40 by 40 or 1600 points on a 160 by 160 icon. More than
    // 10 must differ from the card colour, so an empty card fails while the figure's exact shape
    // does not matter.
    int drawn = 0;
    for (int y = 0; y < icon.height(); y += 4)
        for (int x = 0; x < icon.width(); x += 4)
            drawn += icon.pixelColor(x, y) != QColor(220, 220, 220) ? 1 : 0;
    EXPECT_GT(drawn, 10) << "the figure is drawn on it";

    // A file of another kind or a missing one has no frame, and says why.
    for (const QString& other :
         {folder.filePath(QStringLiteral("missing.vxlib")),
          writeFile(folder.filePath(QStringLiteral("x.vxproj")), "<body/>")}) {
        // The missing file cannot be read, while x.vxproj exists but has another suffix. Both must
        // give no frames together with a text in `problem`, so a caller can tell the failure from
        // `problem` alone.
        const LibraryItemContent none = loadItem(other, false);
        EXPECT_TRUE(none.frames.empty()) << other.toStdString();
        EXPECT_FALSE(none.problem.isEmpty()) << other.toStdString();
    }
}
