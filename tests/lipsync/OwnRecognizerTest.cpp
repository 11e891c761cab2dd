/*
 * Runs the built recognizer on speech synthesized by espeak-ng and on a broken sound file. The
 * first test follows the sound from the WAV through the run to the cue file and checks the cues'
 * order, shapes and last frame; the second expects a reason and no cue file.
 */
#include "OtherPrograms.h"
#include "TestPaths.h"
#include "lipsync/MouthCues.h"
#include "lipsync/MouthSetupLookup.h"
#include "lipsync/RecognizerRun.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString ownRecognizer() {
    return QFileInfo(QStringLiteral(VEXLORA_PROGRAM)).absolutePath() + '/' + ownRecognizerName();
}

TEST(OwnRecognizer, HearsMouthShapesInASpokenClip) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wav = dir.filePath("voice.wav");
    ASSERT_TRUE(runOtherProgram("espeak-ng", {"-w", wav, "Hello, my mother baked a pie."}));
    RecognizerRun run;
    QString error;
    ASSERT_TRUE(
        run.run({ownRecognizer(), wav, dir.filePath("cues.dat"), 24, "ignored", true}, &error))
        << error.toStdString();
    EXPECT_EQ(run.progress(), 100);
    QList<MouthCue> cues;
    ASSERT_TRUE(readMouthCues(dir.filePath("cues.dat"), cues, &error)) << error.toStdString();
    ASSERT_GE(cues.size(), 2);
    EXPECT_EQ(cues.front().frame, 1);
    // Each cue sets one of these two flags, so cues that stay on one kind of mouth fail.
    bool open = false;
    bool closed = false;
    for (qsizetype i = 0; i < cues.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(cues[i].frame, cues[i - 1].frame);
        }
        (isClosedMouthKey(cues[i].shape) ? closed : open) = true;
    }
    EXPECT_TRUE(open);
    EXPECT_TRUE(closed);
    EXPECT_EQ(cues.back().shape, "rest");
    // The last cue marks the clip's end (about two seconds at 24 fps).
    QFile sound(wav);
    // Past a 44-byte header, 22050 samples of two bytes make a second: 88244 bytes give 2 s, which
    // puts the last cue near frame 49, as frames count from 1.
    const double seconds = double(sound.size() - 44) / (22050 * 2);
    EXPECT_NEAR(cues.back().frame, seconds * 24 + 1, 2);
}

TEST(OwnRecognizer, SaysWhyItCannotRun) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notSound = dir.filePath("text.wav");
    QFile file(notSound);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because the text holds zero bytes; without it the write would stop after
    // five bytes.
    file.write("RIFF\x10\0\0\0WAVEjunk", 16);
    file.close();
    RecognizerRun run;
    QString error;
    EXPECT_FALSE(
        run.run({ownRecognizer(), notSound, dir.filePath("cues.dat"), 24, {}, false}, &error));
    EXPECT_TRUE(error.startsWith("Could not read the WAV file")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("cues.dat")));
}

} // namespace
