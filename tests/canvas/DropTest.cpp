/*
 * Sends synthetic drag-enter and drop events to a Viewer and checks what arrives in frame 0 of the
 * first layer, in the hub's image groups and in the library. A test writes its files into a
 * temporary directory, wraps their paths as mime data, passes that through entered() or drop(),
 * then reads the result back from the hub. The Director and Undo objects are singletons that
 * outlive a test, so SetUp resets the layers and the undo list, and tests that drop in a loop
 * reset the layers before each drop.
 */
#include "CanvasTestSupport.h"

#include "TestEnvironment.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "library/Library.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the temporary directory outlasts the viewer and the
// library whose root lies in it.
class CanvasDrop : public ::testing::Test {
protected:
    void SetUp() override {
        hub = Director::instance();
        // One layer with an empty frame 0: figureCount() reads that frame with at(0), which throws
        // if the key is absent.
        setUpLayers(*hub, {{{0, {}}}});
        Undo::instance()->clear();
        viewer.setMinimumSize(0, 0);
        viewer.resize(640, 400);
        viewer.fitToViewport();
        library.setRoots(QString(), dir.filePath(QStringLiteral("library")));
        hub->library = &library;
    }
    // The hub outlives this fixture, so a pointer left here would dangle once the library member
    // is destroyed.
    void TearDown() override { hub->library = nullptr; }

    QString writePng(const QString& name, QColor colour = Qt::red) {
        QImage image(8, 6, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        // The format is given explicitly, so the file holds PNG data whatever ending the name has.
        image.save(path, "PNG");
        return path;
    }
    QString writeFile(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // The QFile closes when it goes out of scope, so the content is flushed before the caller
        // uses the path.
        file.write(content);
        return path;
    }
    // The caller owns the result; entered() and drop() both delete what they are handed. A string
    // containing "://" stays a URL as written, anything else becomes a local file URL, whether or
    // not the file exists.
    static QMimeData* urlData(const QStringList& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << (p.contains(QLatin1String("://")) ? QUrl(p) : QUrl::fromLocalFile(p));
        data->setUrls(urls);
        return data;
    }
    bool entered(QMimeData* data) {
        QDragEnterEvent event(QPoint(100, 100), Qt::CopyAction | Qt::MoveAction, data,
                              Qt::LeftButton, Qt::NoModifier);
        // Cleared first, so a true result can come only from handling during the send.
        event.setAccepted(false);
        QCoreApplication::sendEvent(&viewer, &event);
        delete data;
        return event.isAccepted();
    }
    // A drop reaches the widget its drag entered, as a real one does.
    void drop(QMimeData* data, QPoint at = QPoint(320, 200),
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(&viewer, &enter);
        QDropEvent event(at, Qt::CopyAction, data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(&viewer, &event);
        // Both events point at the same data without owning it, so it must live until the second
        // one has been delivered.
        delete data;
    }
    std::size_t figureCount() const { return hub->layers[0].frames.at(0).figures.size(); }

    QTemporaryDir dir;
    Director* hub = nullptr;
    Viewer viewer;
    Library library;
};

// Most of these files are never written, so acceptance rests on the names. The project ending is
// case-sensitive, the library and image endings are not, and "apng" passes without a dot. For
// images the first name decides: text then PNG is refused, PNG then text is accepted.
TEST_F(CanvasDrop, EntryFollowsTheNameRules) {
    struct Case {
        QStringList names;
        bool accepted;
    };
    const QString d = dir.path() + QLatin1Char('/');
    for (const Case& c : {
             Case{{d + "a.vxproj"}, true},
             Case{{d + "a.VXPROJ"}, false},
             Case{{d + "a.VXLIB"}, true},
             Case{{d + "a.JPG"}, true},
             Case{{d + "a.GIF"}, true},
             Case{{d + "a.WebP"}, true},
             Case{{d + "a.jpeg"}, false},
             Case{{d + "apng"}, true},
             Case{{d + "a.txt", d + "b.png"}, false},
             Case{{d + "b.png", d + "a.txt"}, true},
             Case{{QStringLiteral("https://example.org/x.png")}, true},
             // Only Library-panel drags place items: a ".vxlib" URL from
             // elsewhere is refused.
             Case{{QStringLiteral("https://example.org/item.vxlib")}, false},
         }) {
        EXPECT_EQ(entered(urlData(c.names)), c.accepted)
            << c.names.join(QLatin1Char(' ')).toStdString();
    }
    // A project among the first 32 entries is found, the 33rd is not looked at.
    QStringList many;
    for (int i = 0; i < 32; ++i)
        many << d + QStringLiteral("n%1.txt").arg(i);
    EXPECT_FALSE(entered(urlData(many + QStringList{d + "late.vxproj"})));
    // Replaces n31.txt at index 31, the 32nd and last entry looked at; "late.vxproj" above sat at
    // index 32.
    many.back() = d + "last.vxproj";
    EXPECT_TRUE(entered(urlData(many)));
}

TEST_F(CanvasDrop, ImagesBecomeFiguresAndOnlyTheFirst32AreTaken) {
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths << writePng(QStringLiteral("i%1.png").arg(i), QColor(i * 5, 0, 0));
    // Ctrl gives each picture its own figure, so the figure count tells how many files were taken.
    // Without it the images would share one figure and the limit would not show.
    drop(urlData(paths), QPoint(320, 200), Qt::ControlModifier);
    EXPECT_EQ(figureCount(), 32u);
}

TEST_F(CanvasDrop, CtrlAloneSeparatesTheImages) {
    // Three different pictures: identical ones would share one image.
    const QStringList three = {writePng(QStringLiteral("a.png"), Qt::red),
                               writePng(QStringLiteral("b.png"), Qt::green),
                               writePng(QStringLiteral("c.png"), Qt::blue)};
    struct Case {
        Qt::KeyboardModifiers modifiers;
        std::size_t figures;
    };
    for (const Case& c : {Case{Qt::ControlModifier, 3}, Case{Qt::NoModifier, 1},
                          Case{Qt::ControlModifier | Qt::ShiftModifier, 1}}) {
        setUpLayers(*hub, {{{0, {}}}});
        // Cleared after the layers are set up, so the single entry expected below belongs to the
        // drop: three separate figures still undo in one step.
        Undo::instance()->clear();
        drop(urlData(three), QPoint(320, 200), c.modifiers);
        EXPECT_EQ(figureCount(), c.figures) << int(c.modifiers);
        EXPECT_EQ(Undo::instance()->undoEntries().size(), 1u);
    }
    // The one figure's group holds the three images in drop order.
    const Figure& figure = hub->layers[0].frames.at(0).figures.front();
    const int groupId = figure.segments.front().imageGroupId;
    const auto group = std::find_if(hub->imageGroups.begin(), hub->imageGroups.end(),
                                    [&](const ImageGroup& g) { return g.groupId == groupId; });
    ASSERT_NE(group, hub->imageGroups.end());
    EXPECT_EQ(group->imageIds.size(), 3u);
}

// A 1 x 1 GIF of two frames, black then white.
QByteArray twoFrameGif() {
    const QByteArray header = QByteArray::fromHex("47494638396101000100800000000000ffffff");
    const QByteArray control = QByteArray::fromHex("21f904000a000000");
    const QByteArray image = QByteArray::fromHex("2c000000000100010000");
    // The two frames repeat the same control and image parts and differ in the data that follows
    // them.
    return header + control + image + QByteArray::fromHex("0202440100") + control + image +
           QByteArray::fromHex("02024c0100") + QByteArray::fromHex("3b");
}

TEST_F(CanvasDrop, AGifGivesOnePicturePerFrameWhateverTheCaseOfItsName) {
    for (const QString& name : {QStringLiteral("walk.gif"), QStringLiteral("walk.GIF")}) {
        SCOPED_TRACE(name.toStdString());
        setUpLayers(*hub, {{{0, {}}}});
        // Emptied for each name, so the group counted and read below comes from this drop and not
        // from the previous round.
        hub->images.clear();
        hub->imageGroups.clear();
        drop(urlData({writeFile(name, twoFrameGif())}));
        ASSERT_EQ(figureCount(), 1u);
        ASSERT_EQ(hub->imageGroups.size(), 1u);
        EXPECT_EQ(hub->imageGroups.front().imageIds.size(), 2u);
    }
}

TEST_F(CanvasDrop, ImageLandsUnderThePointerInAPannedView) {
    viewer.panBy(QPointF(73, -41));
    const QPoint at(250, 180);
    // Worked out before the drop, from the panned view: the view offset is taken off the widget
    // point before it is mapped to the canvas. The pan is non-zero on both axes, so a drop that
    // ignored it would land elsewhere.
    const QPointF scene = viewer.mapToCanvas(QPointF(at) - viewer.viewOffset);
    drop(urlData({writePng(QStringLiteral("one.png"))}), at);
    ASSERT_EQ(figureCount(), 1u);
    const Figure& figure = hub->layers[0].frames.at(0).figures.front();
    EXPECT_LT(QLineF(figure.location, scene).length(), 8.0);
}

TEST_F(CanvasDrop, MissingLibraryFileIsReportedAndTheRestStillLands) {
    // The spy must exist before the drop, as it records only signals emitted after it is made.
    QSignalSpy messages(hub, &Director::transientStatusMessage);
    const QString good = dir.filePath(QStringLiteral("Shapes.vxlib"));
    ASSERT_TRUE(QFile::copy(
        testDataFolder() + QStringLiteral("/fuzz/library_item/seed-empty.vxlib"), good));
    // The success box is closed as soon as it shows.
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    drop(urlData(
        {dir.filePath(QStringLiteral("gone.vxlib")), good, writePng(QStringLiteral("p.png"))}));
    EXPECT_TRUE(QFileInfo::exists(library.userRoot() + QStringLiteral("/Shapes.vxlib")));
    // The missing file adds no item, and the picture after it in the list still becomes a figure.
    ASSERT_EQ(library.items().size(), 1u);
    EXPECT_EQ(figureCount(), 1u);
    ASSERT_GE(messages.count(), 1);
    EXPECT_TRUE(messages.first().first().toString().contains(QLatin1String("gone.vxlib")));
}

TEST_F(CanvasDrop, LibraryItemsResolveInsideTheLibraryOnly) {
    QStringList messages;
    // The runner captures a local list by reference, so it has to be removed before the test
    // returns. That happens ahead of the first ASSERT, whose early return would otherwise leave it
    // installed.
    hub->clips().setMessageRunner(
        [&messages](const QString& text, const QString&) { messages << text; });
    // A bare path ending in ".vxlib" is a panel drag; one the panel does not
    // list is never read.
    const QString outside = dir.filePath(QStringLiteral("outside.vxlib"));
    // This file really exists, so its "could not be found" message comes from the library not
    // listing it, not from a missing file.
    QFile::copy(testDataFolder() + QStringLiteral("/fuzz/library_item/seed-empty.vxlib"), outside);
    for (const QString& path : {outside, QStringLiteral("../../etc/passwd.vxlib")}) {
        auto* data = new QMimeData;
        // Set as raw text because urlData() would turn the path into a file URL, which is handled
        // as an outside file and not as a panel drag.
        data->setData(QStringLiteral("text/uri-list"), path.toUtf8());
        drop(data);
    }
    hub->clips().setMessageRunner(nullptr);
    ASSERT_EQ(messages.count(), 2);
    for (const QString& text : messages)
        EXPECT_TRUE(text.contains(QLatin1String("could not be found")));
    EXPECT_EQ(figureCount(), 0u);
    EXPECT_TRUE(library.items().empty()) << "a panel drag imports nothing";
}

} // namespace
