/*
 * Checks how the import dialog offers a document's folder as a row, brought in either as parts,
 * where each visible drawing is its own clip, or as frames, where hidden drawings count too.
 * makeResult() builds the input in memory, so no document is read. The tests then press the row's
 * buttons and read back the summary, the labels and the frame order. Drops go straight to the
 * strip through dropOn(), at places centreOf() takes from the laid-out thumbnails, so the dialog
 * must be shown and its events processed first. The last test calls collectDialogEntries() without
 * a dialog.
 */
#include "io/PsdFrameGroupDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDataStream>
#include <QDropEvent>
#include <QLabel>
#include <QLayout>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// A result built by hand: one folder of the given drawings (visible flags),
// and some separate visible drawings at the top level.
PsdImportResult makeResult(const std::vector<bool>& inFolder, int separate,
                           bool folderVisible = true) {
    PsdImportResult result;
    result.width = 100;
    result.height = 100;
    PsdFolder folder;
    folder.index = 0;
    folder.name = QStringLiteral("Mouth");
    folder.visible = folderVisible;
    // Drawings are numbered from 1 at the bottom and the folder's own record follows them: with
    // four inside they are 1 to 4 and the folder is 5.
    folder.recordIndex = int(inFolder.size()) + 1;
    int record = 0;
    const auto addLayer = [&](bool visible, int parent) {
        PsdLayerImage layer;
        // Taken before the push, so the index is also the drawing's place in result.layers.
        layer.index = int(result.layers.size());
        layer.folder = parent;
        layer.recordIndex = ++record;
        layer.name = QStringLiteral("L%1").arg(layer.index);
        layer.visible = visible;
        layer.image = QImage(4, 4, QImage::Format_ARGB32);
        layer.image.fill(Qt::red);
        layer.rect = QRect(0, 0, 4, 4);
        result.layers.push_back(layer);
        return layer.index;
    };
    for (bool visible : inFolder)
        folder.layers.push_back(addLayer(visible, 0));
    folder.offersFrames = folder.layers.size() >= 2;
    result.folders.push_back(folder);
    result.topLevelFolders = {0};
    // Moves past the folder's record, so separate drawings rank above the folder: after two
    // inside, they get 5 and 6.
    record += 2;
    for (int i = 0; i < separate; ++i)
        result.topLevelLayers.push_back(addLayer(true, -1));
    return result;
}

// The drop of a thumbnail's payload at x on a row's strip.
void dropOn(FrameStrip* strip, int stripIndex, int layerIndex, int x) {
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    // The stream carries no field names or types, so the order and the 32-bit widths are the
    // format the strip has to read.
    stream << qint32(stripIndex) << qint32(layerIndex);
    QMimeData data;
    data.setData(QString::fromLatin1(kPsdFrameMimeType), payload);
    strip->dropPayload(&data, x);
}

// The position must hold a widget, and its geometry means something only once the layout has run.
int centreOf(FrameStrip* strip, int position) {
    return strip->stripLayout()->itemAt(position)->widget()->geometry().center().x();
}

TEST(PsdFrameGroupDialog, TheSummarySaysWhatComesIn) {
    // The hidden drawing is not counted as a part: three visible in the folder and two separate
    // make the 5 below.
    PsdFrameGroupDialog dialog(makeResult({true, false, true, true}, 2), QStringLiteral("a.psd"));
    ASSERT_EQ(dialog.rowCount(), 1);
    EXPECT_TRUE(dialog.partsButton(0)->isChecked()) << "a row starts as parts";
    EXPECT_EQ(dialog.summaryText(), QStringLiteral("All 5 drawings come in as their own clips."));
    dialog.framesButton(0)->click();
    EXPECT_EQ(dialog.summaryText(),
              QStringLiteral("Mouth (4 frames). 2 other drawings stay separate."));
    EXPECT_EQ(dialog.framesFolders(), std::vector<int>{0});

    PsdFrameGroupDialog lone(makeResult({true, true}, 1), QStringLiteral("b.psd"));
    lone.framesButton(0)->click();
    EXPECT_EQ(lone.summaryText(),
              QStringLiteral("Mouth (2 frames). 1 other drawing stays separate."));
    PsdFrameGroupDialog none(makeResult({false, false}, 0), QStringLiteral("c.psd"));
    EXPECT_TRUE(none.summaryText().startsWith(QStringLiteral("Nothing visible will be imported.")));
    none.framesButton(0)->click();
    // Both drawings are hidden, so as parts nothing comes in, yet as frames both still count.
    EXPECT_EQ(none.summaryText(), QStringLiteral("Mouth (2 frames)."));
}

TEST(PsdFrameGroupDialog, FramesAreNumberedAndHiddenOnesMarked) {
    PsdFrameGroupDialog dialog(makeResult({true, false, true}, 0, false), QStringLiteral("a.psd"));
    // Gathered once, so the checks after each click rely on the dialog changing these labels'
    // texts in place.
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    const auto hasText = [&labels](const QString& text) {
        return std::any_of(labels.begin(), labels.end(),
                           [&text](const QLabel* label) { return label->text() == text; });
    };
    EXPECT_TRUE(hasText(QStringLiteral("3 drawings, folder is hidden")));
    EXPECT_TRUE(hasText(QStringLiteral("Left out")));
    EXPECT_FALSE(hasText(QStringLiteral("1")));
    dialog.framesButton(0)->click();
    EXPECT_TRUE(hasText(QStringLiteral("Hidden")));
    EXPECT_TRUE(hasText(QStringLiteral("1")) && hasText(QStringLiteral("3")));
    dialog.partsButton(0)->click();
    EXPECT_FALSE(hasText(QStringLiteral("1"))) << "numbers go with frames";
}

TEST(PsdFrameGroupDialog, DroppedThumbnailsTakeTheirPlace) {
    // Layers 0-3 by record; the top (3) leads: D, C, B, A as 3, 2, 1, 0.
    const PsdImportResult result = makeResult({true, true, true, true}, 0);
    PsdFrameGroupDialog dialog(result, QStringLiteral("a.psd"));
    dialog.show();
    QApplication::processEvents();
    FrameStrip* strip = dialog.strip(0);
    ASSERT_EQ(dialog.frameOrder(0), (std::vector<int>{3, 2, 1, 0}));
    // The last dropped between the first and the second.
    dropOn(strip, 0, 0, (centreOf(strip, 0) + centreOf(strip, 1)) / 2);
    EXPECT_EQ(dialog.frameOrder(0), (std::vector<int>{3, 0, 2, 1}));
    // Lets the layout place the thumbnails in their new order before their centres are read again.
    QApplication::processEvents();
    // The first dropped between the third and the fourth lands third.
    dropOn(strip, 0, 3, (centreOf(strip, 2) + centreOf(strip, 3)) / 2);
    // The gap before the fourth is index 3 while layer 3 still leads; taking it out shifts the gap
    // to 2, the third place.
    EXPECT_EQ(dialog.frameOrder(0), (std::vector<int>{0, 2, 3, 1}));
    QApplication::processEvents();
    // Right of every centre: last.
    dropOn(strip, 0, 0, centreOf(strip, 3) + 30);
    EXPECT_EQ(dialog.frameOrder(0), (std::vector<int>{2, 3, 1, 0}));
    // Another row's payload and unknown layers change nothing.
    dropOn(strip, 1, 2, 0);
    dropOn(strip, 0, 77, 0);
    EXPECT_EQ(dialog.frameOrder(0), (std::vector<int>{2, 3, 1, 0}));
    // Equal second and third arguments, a negative index and a row that does not exist each leave
    // the order alone.
    dialog.moveFrame(0, 1, 1);
    dialog.moveFrame(0, -1, 2);
    dialog.moveFrame(5, 0, 1);
    EXPECT_EQ(dialog.frameOrder(0), (std::vector<int>{2, 3, 1, 0}));
}

TEST(PsdFrameGroupDialog, OnlyFoldersOfTwoOrMoreBecomeRows) {
    PsdImportResult result = makeResult({true, true}, 2);
    // A hidden separate drawing is left out; one in a folder of one stays.
    result.layers[2].visible = false;
    std::vector<int> offered;
    std::vector<int> separate;
    collectDialogEntries(result, result.topLevelFolders, result.topLevelLayers, offered, separate);
    EXPECT_EQ(offered, std::vector<int>{0});
    EXPECT_EQ(separate, std::vector<int>{3});
    // The folder still holds two drawings; the flag alone now sends them to the separate list.
    result.folders[0].offersFrames = false;
    offered.clear();
    separate.clear();
    collectDialogEntries(result, result.topLevelFolders, result.topLevelLayers, offered, separate);
    EXPECT_TRUE(offered.empty());
    // Layer 3 has record 6 and the folder's drawings have 2 and 1, so the highest record leads.
    EXPECT_EQ(separate, (std::vector<int>{3, 1, 0})) << "top of the stack first";
}

} // namespace
