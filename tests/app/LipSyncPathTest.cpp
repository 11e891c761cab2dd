#include "MotionPanelFixture.h"

#include "CanvasMouse.h"

#include "OtherPrograms.h"
#include "TestEnvironment.h"
#include "TestPaths.h"
#include "TestSegments.h"
#include "color/ColorPickerPopup.h"
#include "core/figures/SelectionService.h"
#include "geometry/Utilities.h"
#include "lipsync/GeneratedMouth.h"
#include "lipsync/LipSyncPopup.h"
#include "lipsync/LipSyncService.h"
#include "lipsync/LookColorButton.h"
#include "lipsync/MouthLookColors.h"
#include "lipsync/MouthSetupLookup.h"
#include "sound/SoundService.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <set>

namespace {

// Stands in for the recognizer: a few cues, whatever the sound.
const char* const fakeTool = R"sh(#!/bin/sh
out=""
prev=""
for a in "$@"; do
    if [ "$prev" = "-o" ]; then out="$a"; fi
    prev="$a"
done
printf '{"type":"progress","value":0.5}\n' >&2
printf 'MohoSwitch1\n1 rest\n5 AI\n9 O\n13 MBP\n17 E\n21 rest\n' > "$out"
)sh";

// Ten drawings of a mouth named after the shapes they show, last shape first.
void addTenImageMouth(Director* director, int groupId) {
    ImageGroup group;
    group.groupId = groupId;
    QStringList keys = phonemeKeys();
    std::reverse(keys.begin(), keys.end());
    for (int i = 0; i < keys.size(); ++i) {
        Image image;
        image.id = 100 + i;
        image.sourcePath = QStringLiteral("/art/mouth_%1.png").arg(keys.at(i));
        QPixmap picture(120, 80);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setBrush(QColor(150, 30, 40));
        const int open = isClosedMouthKey(keys.at(i)) ? 4 : 10 + 5 * (i % 6);
        painter.drawEllipse(QPoint(60, 40), 45, open);
        painter.end();
        image.setFromPixmap(picture);
        image.pixmap = picture;
        director->images.push_back(image);
        group.imageIds.push_back(image.id);
    }
    director->imageGroups.push_back(group);
}

int rowDrawing(const LipSyncPopup& popup, const QString& key) {
    for (const LipSyncPopup::ShapeRow& row : popup.shapeRowList())
        if (row.shapeKey == key)
            return row.drawingIndex;
    return -2;
}

TEST_F(MotionPanelTest, LipSyncDialogWritesTheMouthAndTheMouthSetUpCancels) {
    Director* director = Director::instance();
    director->fps = 12;
    addTenImageMouth(director, 5);
    Figure figure = twoSegmentFigure(1, 240.0);
    figure.location = QPointF(960, 540);
    figure.segments[1].imageGroupId = 5;
    figure.segments[1].imageIndex = 0;
    Layer& layer = director->layers.front();
    layer.frames.at(0).figures = {figure};
    layer.frames[60] = layer.frames.at(0);
    for (const int key : {0, 60})
        director->buildFigure(layer.frames.at(key), 0, 1);

    const QTemporaryDir folder;
    const QString voice = folder.filePath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(
        runOtherProgram(QStringLiteral("espeak-ng"),
                        {QStringLiteral("-w"), voice, QStringLiteral("Hello, my mother.")}));
    ASSERT_TRUE(director->sound().setSound(voice));
    ASSERT_EQ(director->soundClips.clips.size(), 1u);
    const QString tool = folder.filePath(QStringLiteral("rhubarb"));
    {
        QFile file(tool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fakeTool);
    }
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    director->selection().selectedFigureIds = {1};
    director->selection().selectedSegment = 2;
    QStringList messages;
    LipSyncService& lipSync = director->lipSync();
    lipSync.setMessageRunner(
        [&messages](const QString& text, const QString&) { messages.append(text); });
    lipSync.setRecognizerFolder(folder.path());
    const std::map<int, Frame> before = layer.frames;

    // The dialog names its rows after the drawings' file names.
    int aiRow = -2;
    lipSync.setPopupRunner([&](LipSyncPopup& popup) {
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        // A mouth without a set-up opens on roles; its sounds are one click away.
        QTest::mouseClick(popup.phonemesButton, Qt::LeftButton);
        aiRow = rowDrawing(popup, QStringLiteral("ai"));
        EXPECT_EQ(rowDrawing(popup, QStringLiteral("rest")), 0);
        EXPECT_EQ(popup.soundCombo->count(), 1);
        EXPECT_TRUE(popup.applyButton->isEnabled());
        QCoreApplication::processEvents();
        popup.grab().save(QDir(pictureFolder()).filePath(QStringLiteral("lip-sync-dialog.png")));
        QTest::mouseClick(popup.applyButton, Qt::LeftButton);
        EXPECT_EQ(popup.result(), QDialog::Accepted);
    });
    QAction* command = Commands::instance()->find(QStringLiteral("lip_sync"));
    ASSERT_NE(command, nullptr);
    command->trigger();
    EXPECT_EQ(aiRow, 9);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    std::set<int> shownDrawings;
    for (const auto& [key, frame] : layer.frames)
        if (const ClipChange* change = frame.clipOnlyChange ? frame.clipChangeFor(1, 2) : nullptr)
            shownDrawings.insert(change->imageIndex);
    EXPECT_TRUE(shownDrawings.contains(9)) << "the \"ai\" cue shows mouth_ai.png";
    EXPECT_GE(shownDrawings.size(), 3u);
    EXPECT_TRUE(lipSync.mouthSetupOf(true, 5).present);

    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(layer.frames.size(), before.size()) << "one undo takes every lip-sync key away";

    // Generated: the chosen style's mouth is drawn on every cue's key, and
    // one Ctrl+Z takes them all back.
    lipSync.setPopupRunner([&](LipSyncPopup& popup) {
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        QTest::mouseClick(popup.generatedButton, Qt::LeftButton);
        popup.styleCombo->setCurrentIndex(popup.styleCombo->findData(int(LipsMouth)));
        QTest::mouseClick(popup.applyButton, Qt::LeftButton);
        EXPECT_EQ(popup.result(), QDialog::Accepted);
    });
    command->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    std::set<std::size_t> mouthDrawings;
    for (const auto& [key, frame] : layer.frames) {
        const Figure* drawn = frame.clipOnlyChange ? nullptr : frame.findFigure(1);
        if (drawn && drawn->segments[1].imageGroupId == -1)
            mouthDrawings.insert(drawn->segments[1].drawingStrokes.size());
    }
    EXPECT_FALSE(mouthDrawings.empty());
    EXPECT_FALSE(mouthDrawings.contains(0u)) << "every written key draws a mouth";
    EXPECT_GT(layer.frames.size(), before.size() + 3);
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(layer.frames.size(), before.size());
    EXPECT_EQ(layer.frames.at(0).findFigure(1)->segments[1].imageGroupId, 5);

    // Picking the mouth opens its set-up at once; the motion panel's mouth
    // button opens it again, and Cancel puts it back.
    MotionService& motion = director->motion();
    int runs = 0;
    lipSync.setPopupRunner([&](LipSyncPopup& popup) {
        ++runs;
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        EXPECT_TRUE(popup.drawingTarget());
        QTest::mouseClick(popup.cancelButton, Qt::LeftButton);
    });
    motion.toggleFacePickMode(6);
    motion.assignPickedSegment(2);
    ASSERT_EQ(motion.selectedMotionBinding()->mouth, 2);
    EXPECT_EQ(runs, 1);
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    QToolButton* mouthChip = nullptr;
    for (QToolButton* found : panel->findChildren<QToolButton*>())
        if (found->toolTip().startsWith(QStringLiteral("Mouth setup.")))
            mouthChip = found;
    ASSERT_TRUE(mouthChip);
    const MouthSetup saved = lipSync.mouthSetupOf(true, 5);
    bool ran = false;
    lipSync.setPopupRunner([&](LipSyncPopup& popup) {
        ran = true;
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        QTest::mouseClick(popup.generatedButton, Qt::LeftButton);
        popup.styleCombo->setCurrentIndex(3);
        QTest::mouseClick(popup.lookColors->fill, Qt::LeftButton);
        ASSERT_TRUE(popup.lookColors->fill->picker());
        emit popup.lookColors->fill->picker()->primaryColorChanged(QColor(30, 160, 90));
        popup.lookColors->fill->picker()->closePopup();
        EXPECT_TRUE(motion.selectedMotionBinding()->mouthLips);
        EXPECT_EQ(motion.selectedMotionBinding()->mouthLipStyle, 3);
        QCoreApplication::processEvents();
        popup.grab().save(QDir(pictureFolder()).filePath(QStringLiteral("lip-sync-generated.png")));
        QTest::mouseClick(popup.cancelButton, Qt::LeftButton);
    });
    QTest::mouseClick(mouthChip, Qt::LeftButton);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(motion.selectedMotionBinding()->mouthLips);
    EXPECT_EQ(motion.selectedMotionBinding()->mouthLipStyle, 0);
    EXPECT_TRUE(lipSync.mouthSetupOf(true, 5) == saved);
    // The look chosen stays with the style, as the motion panel keeps it.
    EXPECT_EQ(motion.selectedMotionBinding()->mouthLooks[3].fillColor, QColor(30, 160, 90));

    lipSync.setPopupRunner(nullptr);
    lipSync.setRecognizerFolder(QString());
    lipSync.setMessageRunner(nullptr);
    motion.motionBindings.clear();
    motion.motionBindings.clear();
}

// A picture dropped on the canvas is picked whole: Apply stays off and says
// beside itself why, whatever kind is chosen, until the segment itself is
// picked at its end.
TEST_F(MotionPanelTest, LipSyncSaysBesideApplyWhyItCannotRun) {
    Director* director = Director::instance();
    const QTemporaryDir folder;
    QImage picture(60, 300, QImage::Format_ARGB32);
    picture.fill(QColor(200, 120, 90));
    const QString path = folder.filePath(QStringLiteral("mouth.png"));
    ASSERT_TRUE(picture.save(path));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    Viewer* viewer = window->viewer();
    const QPointF drop = viewer->screenToScenePoint(QPointF(0, 0));
    QDragEnterEvent enter(drop.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &enter);
    QDropEvent dropped(drop, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &dropped);
    ASSERT_EQ(director->layers.front().frames.at(0).figures.size(), 1u);
    const Figure figure = director->layers.front().frames.at(0).figures.front();
    ASSERT_EQ(figure.segments.size(), 1u);
    const QPointF end = Utilities::instance().segmentPosition(figure, figure.segments[0]);

    const QString voice = folder.filePath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(runOtherProgram(QStringLiteral("espeak-ng"),
                                {QStringLiteral("-w"), voice, QStringLiteral("Hello.")}));
    ASSERT_TRUE(director->sound().setSound(voice));
    const QString tool = folder.filePath(QStringLiteral("rhubarb"));
    {
        QFile file(tool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fakeTool);
    }
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LipSyncService& lipSync = director->lipSync();
    lipSync.setRecognizerFolder(folder.path());

    // What the dialog shows beside Apply after each kind is chosen.
    const auto reasons = [&] {
        QStringList seen;
        lipSync.setPopupRunner([&](LipSyncPopup& popup) {
            popup.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
            for (QPushButton* kind : {popup.drawingsButton, popup.generatedButton}) {
                QTest::mouseClick(kind, Qt::LeftButton);
                EXPECT_EQ(popup.applyButton->isEnabled(), popup.applyReason->text().isEmpty());
                EXPECT_TRUE(popup.applyReason->isVisible() || popup.applyReason->text().isEmpty());
                // Beside the button, on its row.
                EXPECT_LE(popup.applyReason->geometry().right(), popup.cancelButton->x());
                EXPECT_NEAR(popup.applyReason->geometry().center().y(),
                            popup.applyButton->geometry().center().y(), 2);
                seen.append(popup.applyReason->text());
            }
            if (!seen.last().isEmpty())
                popup.grab().save(
                    QDir(pictureFolder()).filePath(QStringLiteral("lip-sync-why.png")));
            QTest::mouseClick(popup.cancelButton, Qt::LeftButton);
        });
        keyClick(Qt::Key_L, Qt::AltModifier);
        lipSync.setPopupRunner(nullptr);
        return seen;
    };
    const auto click = [&](QPointF at) {
        sendCanvasMouse(*viewer, QEvent::MouseButtonPress, at, Qt::LeftButton);
        sendCanvasMouse(*viewer, QEvent::MouseButtonRelease, at, Qt::NoButton);
    };

    ASSERT_EQ(director->selection().selectedFigureIds, std::vector<int>{figure.id});
    ASSERT_LT(director->selection().selectedSegment, 0) << "the drop picks the whole figure";
    EXPECT_EQ(reasons(),
              (QStringList{QStringLiteral("Apply needs a segment, not the whole figure: with the "
                                          "move tool, click the end of the segment that holds "
                                          "the mouth images."),
                           QStringLiteral("Apply needs a segment, not the whole figure: with the "
                                          "move tool, click the end of the segment the mouth "
                                          "goes on.")}));
    click(end);
    ASSERT_EQ(director->selection().selectedSegment, figure.segments[0].id);
    EXPECT_EQ(reasons(), (QStringList{QString(), QString()}));
    lipSync.setRecognizerFolder(QString());
}

} // namespace
