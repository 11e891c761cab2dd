/*
 * Runs a MotionTracker against a fake MediaPipe library and checks what passes in both directions.
 * A fixture test queues the answer the fake is to give, pushes an image, waits for sampleReady,
 * then compares the sample with that answer and with the sizes, options and counters the fake
 * recorded. The test and the tracker reach one loaded library, so a hold or reset made here acts
 * on the tracker's own calls. The folder of the executable decides which tests run: the fixture
 * needs the working fake, while the last test needs a faulty one.
 */
#include "motion/MotionTracker.h"
#include "fakes/FakeMediapipe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

namespace {

// The stand-in runtime beside this executable, reached as the tracker
// reaches it.
struct FakeRuntime {
    // Runs even for tests that SetUp then skips, because the fixture holds this as a member. A
    // library that does not load must therefore leave the pointers null and return quietly.
    FakeRuntime() {
        const QByteArray path =
            QFile::encodeName(QCoreApplication::applicationDirPath() + "/libmediapipe.so");
        // Opening a file that is already loaded returns the same library with its count raised,
        // which is what lets the test steer and read the copy the tracker uses.
        handle = dlopen(path.constData(), RTLD_NOW);
        if (!handle)
            return;
        reset = reinterpret_cast<FakeMpReset>(dlsym(handle, "fakeMpReset"));
        queue = reinterpret_cast<FakeMpQueue>(dlsym(handle, "fakeMpQueue"));
        hold = reinterpret_cast<FakeMpHold>(dlsym(handle, "fakeMpHold"));
        read = reinterpret_cast<FakeMpRead>(dlsym(handle, "fakeMpRead"));
        reset();
    }
    ~FakeRuntime() {
        // Gives up only this reference; the library stays loaded while another one is open.
        if (handle)
            dlclose(handle);
    }
    void push(const FakeMpAnswer& answer) const { queue(&answer); }
    FakeMpSeen seen() const {
        FakeMpSeen out{};
        read(&out);
        return out;
    }

    void* handle = nullptr;
    FakeMpReset reset = nullptr;
    FakeMpQueue queue = nullptr;
    FakeMpHold hold = nullptr;
    FakeMpRead read = nullptr;
};

// Point i gets x = i / 100, so a sample shows which point it came from: 0.32 is point 32. All 40
// entries are filled whatever the count says, so a reader that ignores the count picks up non-zero
// values.
FakeMpAnswer poseAnswer(int points) {
    FakeMpAnswer answer{};
    answer.poseCount = points;
    answer.worldCount = points;
    for (int i = 0; i < 40; ++i)
        answer.pose[i] = {float(i) / 100.0f, 0.5f, 0.1f, 1, 0.9f, 1, 0.8f};
    return answer;
}

QImage filled(int width, int height, Qt::GlobalColor color = Qt::gray) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Members are destroyed in reverse order: the spy, then the tracker, then the runtime. The test's
// hold on the library thus outlasts the tracker.
class MotionTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the handle check, so a folder without the working fake gives a skip and not
        // a failure.
        if (QFileInfo(QCoreApplication::applicationDirPath()).fileName() != "motion-runtime")
            GTEST_SKIP() << "runs beside the working stand-in runtime only";
        ASSERT_TRUE(runtime.handle) << dlerror();
        tracker = std::make_unique<MotionTracker>();
        // Connected before the tracker is switched on, so that no sample goes uncounted.
        spy = std::make_unique<QSignalSpy>(tracker.get(), &MotionTracker::sampleReady);
        tracker->setActive(true);
    }

    // Pushes the frame and waits for its sample.
    MotionSample analyse(const QImage& frame) {
        // Counted before the push, so an earlier sample cannot end the wait. On a timeout the test
        // is marked failed and the previous sample is returned; ASSERT cannot be used in a
        // function that returns a value.
        const qsizetype before = spy->size();
        tracker->pushFrame(frame);
        EXPECT_TRUE(QTest::qWaitFor([&] { return spy->size() > before; }, 5000));
        return tracker->latestSample();
    }

    FakeRuntime runtime;
    std::unique_ptr<MotionTracker> tracker;
    std::unique_ptr<QSignalSpy> spy;
};

} // namespace

TEST_F(MotionTrackerTest, LoadsBesideTheProgramWithVideoOptionsAndRisingTimestamps) {
    runtime.push(poseAnswer(33));
    // SetUp has already switched the tracker on, so this shows that activation alone loads
    // nothing; the first frame does.
    EXPECT_EQ(tracker->statusText(), "Motion tracking library is not loaded.");
    EXPECT_FALSE(tracker->isReady());
    for (int i = 0; i < 4; ++i)
        analyse(filled(64, 48));
    EXPECT_TRUE(tracker->isReady());
    EXPECT_EQ(tracker->statusText(), "Tracking.");

    const FakeMpSeen seen = runtime.seen();
    const QString folder = QCoreApplication::applicationDirPath();
    EXPECT_EQ(QString::fromLocal8Bit(seen.poseModel), folder + "/pose_landmarker_lite.task");
    EXPECT_EQ(QString::fromLocal8Bit(seen.faceModel), folder + "/face_landmarker.task");
    // Copies the bytes out, since a raw byte array need not be aligned for a direct read as an
    // integer.
    const auto int32At = [](const unsigned char* bytes, int offset) {
        std::int32_t value;
        std::memcpy(&value, bytes + offset, 4);
        return value;
    };
    const auto floatAt = [](const unsigned char* bytes, int offset) {
        float value;
        std::memcpy(&value, bytes + offset, 4);
        return value;
    };
    // Both option blocks are checked at the same offsets; only the flags from byte 92 on differ
    // between body and face, and these are checked after the loop.
    for (const unsigned char* options : {seen.poseOptions, seen.faceOptions}) {
        EXPECT_EQ(int32At(options, 8), 0) << "no model buffer";
        EXPECT_EQ(int32At(options, 24), -1);
        for (int offset = 28; offset < 72; ++offset)
            EXPECT_EQ(options[offset], 0) << offset;
        EXPECT_EQ(int32At(options, 72), 2) << "video mode";
        EXPECT_EQ(int32At(options, 76), 1) << "one person";
        for (int offset : {80, 84, 88})
            EXPECT_FLOAT_EQ(floatAt(options, offset), 0.5f);
        for (int offset = 96; offset < 104; ++offset)
            EXPECT_EQ(options[offset], 0) << "no callback";
    }
    EXPECT_EQ(seen.poseOptions[92], 0) << "no segmentation masks";
    EXPECT_EQ(seen.faceOptions[92], 1) << "blendshapes";
    EXPECT_EQ(seen.faceOptions[93], 1) << "head matrices";

    ASSERT_EQ(seen.timestampCount, 4);
    EXPECT_EQ(seen.timestamps[0], 0);
    // MediaPipe's video mode refuses a timestamp that is not later than the one before.
    EXPECT_EQ(seen.timestampsRising, 1) << "each analysis gets a later timestamp";
    EXPECT_EQ(seen.imagesFreed, 4);
    // Four frames, each with one pose and one face result.
    EXPECT_EQ(seen.resultsClosed, 8) << "pose and face results are released";
}

TEST_F(MotionTrackerTest, AnalysesAtMostFourHundredEightyPixelsAndMirrors) {
    runtime.push(poseAnswer(33));
    struct Case {
        QSize pushed;
        QSize analysed;
    };
    // The longer side is brought down to 480 and the shape kept: 1280 x 720 is scaled by 0.375 to
    // 480 x 270, and 900 high becomes 480 with 300 wide becoming 160. A frame already within the
    // limit is not enlarged.
    for (const Case& c : {Case{{1280, 720}, {480, 270}}, Case{{400, 300}, {400, 300}},
                          Case{{300, 900}, {160, 480}}}) {
        const MotionSample sample = analyse(filled(c.pushed.width(), c.pushed.height()));
        EXPECT_EQ(QSize(sample.width, sample.height), c.analysed) << c.pushed.width();
        const FakeMpSeen seen = runtime.seen();
        EXPECT_EQ(QSize(seen.lastWidth, seen.lastHeight), c.analysed);
        EXPECT_EQ(seen.lastFormat, 1) << "packed RGB";
        EXPECT_EQ(seen.lastSize, c.analysed.width() * c.analysed.height() * 3);
    }

    // Red on the left, blue on the right.
    QImage frame = filled(40, 20, Qt::blue);
    // The temporary painter ends with this statement, so the drawing is finished before the frame
    // is pushed.
    QPainter(&frame).fillRect(0, 0, 20, 20, Qt::red);
    analyse(frame);
    // The first pixel is the top left one, so blue there means the right edge arrived first.
    EXPECT_EQ(QColor::fromRgb(runtime.seen().lastFirstPixel[0], runtime.seen().lastFirstPixel[1],
                              runtime.seen().lastFirstPixel[2]),
              QColor(Qt::blue))
        << "mirroring is on by default";
    EXPECT_EQ(tracker->previewImage().pixelColor(0, 0), QColor(Qt::blue));
    tracker->setMirrored(false);
    analyse(frame);
    EXPECT_EQ(runtime.seen().lastFirstPixel[0], 255);
    EXPECT_EQ(tracker->previewImage().pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(MotionTrackerTest, DecodesBodyFaceAndHeadWithCountsChecked) {
    // Confidence: visibility and presence, either alone, or neither.
    FakeMpAnswer body = poseAnswer(40);
    // The fourth and sixth values say whether the confidence that follows each of them counts.
    // Here only 0.7 does, in the next point only 0.2, and in the third neither, which is read as
    // full confidence.
    body.pose[1] = {0, 0, 0, 1, 0.7f, 0, 0.2f};
    body.pose[2] = {0, 0, 0, 0, 0.7f, 1, 0.2f};
    body.pose[3] = {0, 0, 0, 0, 0.7f, 0, 0.2f};
    body.faceCount = 468;
    body.blendshapeCount = 3;
    std::strcpy(body.blendshapeNames[0], "jawOpen");
    std::strcpy(body.blendshapeNames[1], "eyeBlinkLeft");
    std::strcpy(body.blendshapeNames[2], "jawOpen");
    body.blendshapeScores[0] = 0.25f;
    body.blendshapeScores[1] = 0.5f;
    body.blendshapeScores[2] = 0.9f;
    // A head turned 0.3 rad about the vertical axis (rows of four).
    body.matrixRows = 4;
    body.matrixColumns = 4;
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    // Swapping rows and columns would make this a turn of -0.3, so the sign of turnAngle also
    // checks the order in which the values are read.
    const float matrix[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    std::memcpy(body.matrix, matrix, sizeof(matrix));
    runtime.push(body);
    MotionSample sample = analyse(filled(64, 48));
    EXPECT_TRUE(sample.hasPose);
    EXPECT_TRUE(sample.worldValid);
    EXPECT_FLOAT_EQ(sample.pose[0].confidence, 0.8f) << "the smaller of the two";
    EXPECT_FLOAT_EQ(sample.pose[1].confidence, 0.7f);
    EXPECT_FLOAT_EQ(sample.pose[2].confidence, 0.2f);
    EXPECT_FLOAT_EQ(sample.pose[3].confidence, 1.0f);
    EXPECT_FLOAT_EQ(sample.pose[32].x, 0.32f) << "forty points are cut to 33";
    EXPECT_TRUE(sample.hasFace);
    EXPECT_EQ(sample.blendshapes.value("jawOpen"), 0.25f)
        << "a repeated name keeps its first score";
    EXPECT_EQ(sample.blendshapes.value("eyeBlinkLeft"), 0.5f);
    ASSERT_TRUE(sample.hasTurn && sample.hasNod);
    EXPECT_NEAR(sample.turnAngle, 0.3, 1e-5);
    EXPECT_NEAR(sample.nodAngle, 0.0, 1e-5);
    ASSERT_TRUE(sample.lipsValid);
    ASSERT_EQ(sample.outerLip.size(), 20u);
    ASSERT_EQ(sample.innerLip.size(), 20u);
    EXPECT_NEAR(sample.outerLip[0].x(), 0.061, 1e-6) << "mesh point 61 starts the outer ring";
    EXPECT_NEAR(sample.innerLip[5].y(), 13 / 2000.0, 1e-6)
        << "mesh point 13 is the inner ring's sixth";

    // 28 body points are no body, but stay in the sample; a small face mesh
    // gives scores without lips; a failing face analysis leaves the body alone.
    FakeMpAnswer partial = poseAnswer(28);
    // One point short of the 468 that gave lips above.
    partial.faceCount = 467;
    partial.blendshapeCount = 1;
    std::strcpy(partial.blendshapeNames[0], "mouthSmileLeft");
    partial.blendshapeScores[0] = 0.4f;
    runtime.push(partial);
    sample = analyse(filled(64, 48));
    EXPECT_FALSE(sample.hasPose);
    EXPECT_FLOAT_EQ(sample.pose[27].x, 0.27f);
    // The fake did fill point 28, with 0.28; zero shows that the tracker stopped at the count.
    EXPECT_FLOAT_EQ(sample.pose[28].x, 0.0f);
    EXPECT_TRUE(sample.hasFace);
    EXPECT_FALSE(sample.lipsValid);
    EXPECT_TRUE(sample.outerLip.empty());
    EXPECT_EQ(tracker->statusText(), "Tracking.");

    FakeMpAnswer failing = poseAnswer(33);
    failing.poseResult = 5;
    failing.faceResult = 5;
    runtime.push(failing);
    // The counter runs on over the whole test, so the two messages, one for the pose and one for
    // the face, are measured from here.
    const int errorsBefore = runtime.seen().errorsFreed;
    sample = analyse(filled(64, 48));
    EXPECT_FALSE(sample.hasPose);
    EXPECT_FALSE(sample.hasFace);
    EXPECT_EQ(tracker->statusText(), "Step into frame.");
    EXPECT_EQ(runtime.seen().errorsFreed, errorsBefore + 2) << "messages go back to the runtime";
}

TEST_F(MotionTrackerTest, AnalysesOnlyTheNewestFrameOfThosePushedDuringAnAnalysis) {
    runtime.push(poseAnswer(33));
    analyse(filled(10, 10)); // loads the runtime
    runtime.hold(1);
    tracker->pushFrame(filled(20, 10));
    // Waits until the 20 wide frame is inside the held analysis. Pushed any earlier, the next
    // frames could replace it while it was still waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime.seen().analyses == 2; }, 5000));
    for (int width : {30, 40, 50})
        tracker->pushFrame(filled(width, 10));
    tracker->pushFrame(QImage()); // ignored
    runtime.hold(0);
    // The three samples are the frames 10, 20 and 50 wide; 30 and 40 were each replaced while
    // waiting, and the null image did not displace 50.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy->size() == 3; }, 5000));
    // Leaves time for a fourth sample to turn up, should a replaced frame be analysed after all.
    QTest::qWait(100);
    EXPECT_EQ(spy->size(), 3);
    EXPECT_EQ(runtime.seen().analyses, 3);
    EXPECT_EQ(tracker->latestSample().width, 50);

    // Off drops the waiting frame; on again analyses nothing until a new push.
    runtime.hold(1);
    tracker->pushFrame(filled(60, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime.seen().analyses == 4; }, 5000));
    tracker->pushFrame(filled(70, 10));
    // At this point 60 is being analysed and 70 is waiting. Switching off discards 70, and 80 is
    // refused because the tracker is off.
    tracker->setActive(false);
    tracker->pushFrame(filled(80, 10));
    runtime.hold(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy->size() == 4; }, 5000));
    tracker->setActive(true);
    QTest::qWait(100);
    EXPECT_EQ(runtime.seen().analyses, 4);
    EXPECT_EQ(tracker->latestSample().width, 60) << "a running analysis still publishes";
}

TEST_F(MotionTrackerTest, DestroyingTheTrackerDuringAnAnalysisWaitsForTheRuntime) {
    runtime.push(poseAnswer(33));
    runtime.hold(1);
    tracker->pushFrame(filled(64, 48));
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime.seen().analyses == 1; }, 5000));
    // The hold has to be lifted from another thread, because destroying the tracker blocks this
    // one. The delay lets the destruction begin while the analysis is still held.
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        runtime.hold(0);
    });
    spy.reset();
    tracker.reset();
    // A thread still joinable when it is destroyed ends the program, and the counter below is to
    // be read after the release.
    release.join();
    EXPECT_EQ(runtime.seen().imagesFreed, 1) << "the analysis ran to its end";
}

// Each faulty runtime sits in a folder of its own beside a copy of this
// executable, which runs this test there.
TEST(MotionRuntimeVariant, StatusSaysWhatIsWrongAndNothingIsReady) {
    const QString folder = QFileInfo(QCoreApplication::applicationDirPath()).fileName();
    const std::map<QString, QString> expected = {
        {"motion-runtime-missing-symbol", "The Motion library is missing pose or face symbols."},
        {"motion-runtime-failing-create", "The pose model is damaged."},
        {"motion-runtime-no-models", "A pose_landmarker .task (lite or full) and "
                                     "face_landmarker.task need to sit next to libmediapipe."},
    };
    const auto found = expected.find(folder);
    // The working fake's folder is not in the map either, so this test and the fixture's never
    // both run in one folder.
    if (found == expected.end())
        GTEST_SKIP() << "runs beside a faulty stand-in runtime only";
    MotionTracker tracker;
    QSignalSpy spy(&tracker, &MotionTracker::sampleReady);
    tracker.setActive(true);
    // A failed load still publishes one sample for each frame. The second round shows that the
    // message survives another attempt.
    for (int i = 1; i <= 2; ++i) {
        tracker.pushFrame(filled(64, 48));
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy.size() == i; }, 5000));
        EXPECT_EQ(tracker.statusText(), found->second) << "every attempt says the same";
        EXPECT_FALSE(tracker.isReady());
        const MotionSample sample = tracker.latestSample();
        EXPECT_FALSE(sample.hasPose || sample.hasFace);
        // The sample keeps its empty size, unlike one from a working runtime, which carries the
        // size analysed.
        EXPECT_EQ(sample.width, 0);
    }
}
