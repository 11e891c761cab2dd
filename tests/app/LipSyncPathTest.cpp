#include "MainWindowFixture.h"

#include "OtherPrograms.h"
#include "TestEnvironment.h"
#include "TestPaths.h"
#include "core/Commands.h"
#include "core/figures/SelectionService.h"
#include "lipsync/LipSyncService.h"
#include "lipsync/MouthSetupLookup.h"
#include "sound/SoundService.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <set>

namespace {

// Ten drawings of a mouth, named after the shapes they show.
void addTenImageMouth(Director* director, int groupId) {
    ImageGroup group;
    group.groupId = groupId;
    const QStringList keys = phonemeKeys();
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

TEST_F(MainWindowTest, LipSyncWritesTheVoicesMouthShapesAsOneUndoStep) {
    Director* director = Director::instance();
    director->fps = 12;
    addTenImageMouth(director, 5);
    Figure figure;
    figure.id = 1;
    figure.location = QPointF(960, 540);
    for (const auto& [segmentId, parent] : {std::pair{1, -1}, std::pair{2, 1}}) {
        Segment segment;
        segment.id = segmentId;
        segment.parent = parent;
        segment.dx = 240.0;
        segment.updateAngleAndLength();
        figure.segments.push_back(segment);
    }
    figure.segments[1].imageGroupId = 5;
    figure.segments[1].imageIndex = 9;
    Layer& layer = director->layers.front();
    layer.frames.at(0).figures = {figure};
    layer.frames[60] = layer.frames.at(0);
    for (const int key : {0, 60})
        director->buildFigure(layer.frames.at(key), 0, 1);

    const QTemporaryDir folder;
    const QString voice = folder.filePath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(runOtherProgram(
        QStringLiteral("espeak-ng"),
        {QStringLiteral("-w"), voice, QStringLiteral("Hello, my mother baked a pie for you.")}));
    ASSERT_TRUE(director->sound().setSound(voice));
    ASSERT_EQ(director->soundClips.clips.size(), 1u);

    director->selection().selectedFigureIds = {1};
    director->selection().selectedSegment = 2;
    QStringList messages;
    LipSyncService& lipSync = director->lipSync();
    lipSync.setMessageRunner(
        [&messages](const QString& text, const QString&) { messages.append(text); });
    // The program's own recognizer lies beside the program, not beside the
    // test executable.
    lipSync.setRecognizerFolder(QFileInfo(QStringLiteral(VEXLORA_PROGRAM)).absolutePath());
    const std::map<int, Frame> before = layer.frames;

    QAction* command = Commands::instance()->find(QStringLiteral("lip_sync"));
    ASSERT_NE(command, nullptr);
    command->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    std::set<int> shownDrawings;
    int changes = 0;
    for (const auto& [key, frame] : layer.frames) {
        if (!frame.clipOnlyChange)
            continue;
        ++changes;
        EXPECT_LT(key, 60);
        const ClipChange* change = frame.clipChangeFor(1, 2);
        ASSERT_NE(change, nullptr);
        shownDrawings.insert(change->imageIndex);
    }
    EXPECT_GE(changes, 3) << "the mouth changes shape several times";
    EXPECT_GE(shownDrawings.size(), 2u);
    QCoreApplication::processEvents();
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("lip-sync-keys.png")));

    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(layer.frames.size(), before.size()) << "one undo takes every lip-sync key away";
    EXPECT_EQ(layer.frames.at(0).figures.front().segmentById(2).imageIndex, 9);

    // Without any recognizer the command says so.
    lipSync.setRecognizerFolder(folder.path());
    command->trigger();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Rhubarb was not found next to the app.")});
    lipSync.setRecognizerFolder(QString());
    lipSync.setMessageRunner(nullptr);
}

} // namespace
