/*
 * Exercises the Canon singleton against a scripted camera SDK, checking label codes, session
 * handling, settings, live view, shutter commands, downloads and a slow camera, then once against
 * the gphoto driver with no camera attached. A test usually scripts the fake's answers, calls
 * Canon, settles until the answers are in, and then compares Canon's fields and signals, the
 * StopMotion engine's state and what the fake recorded. Canon and StopMotion are process-wide
 * singletons, so the fixtures install a fresh fake and set the engine fields they depend on before
 * each test. Settling matters because most calls return before the camera answers; results read
 * earlier are only those Canon can give at once.
 */
#include "FakeCameras.h"

#include "devices/Canon.h"
#include "devices/DslrTables.h"
#include "stopmotion/StopMotion.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace DslrProperty;

// Gives each test its own fake SDK and temporary folder around the shared Canon and StopMotion
// instances. Other fields of those singletons are not reset here, so a test that depends on one
// should set it itself.
class CanonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Canon takes ownership through the unique_ptr, so the raw pointer has to be fetched
        // before the move. It serves only to script the fake and read its records.
        auto owned = std::make_unique<FakeDslrSdk>();
        fake = owned.get();
        canon().setSdk(std::move(owned));
        // The engine outlives the test, so a live view state or picture left by an earlier test
        // would otherwise satisfy or spoil the checks. The paths point into this test's own
        // folder, which is deleted with the fixture.
        engine()->liveViewState = 0;
        engine()->liveImage = QImage();
        engine()->tempJpgPath = folder.filePath(QStringLiteral("temp.jpg"));
        engine()->tempRawBase = folder.filePath(QStringLiteral("temp."));
    }
    // Replaces the test's fake with an untouched one, since Canon lives on after the fixture is
    // gone. From here on the fake pointer must not be used.
    void TearDown() override { canon().setSdk(std::make_unique<FakeDslrSdk>()); }

    // Static, so lambdas in the tests can call canon() without capturing the fixture.
    static Canon& canon() { return Canon::instance(); }
    static StopMotion* engine() { return StopMotion::instance(); }
    // The camera's answers to everything asked so far are in.
    static void settle() { canon().waitForCalls(); }

    // Searches first and settles, because the camera count is filled in by the answer and
    // connectCamera(0) needs a listed camera. An ASSERT that fails here leaves only this helper; a
    // test body that called it carries on.
    void connectCamera() {
        canon().searchCameras();
        settle();
        ASSERT_EQ(canon().getCameraCount(), 1u);
        canon().connectCamera(0);
        settle();
        ASSERT_TRUE(canon().connectionOpen);
    }
    // Fetches values and option lists from the camera again. Getters such as getBatteryLevel() and
    // loadIsoOptions() work from what was read last, so a changed fake property shows only after
    // this.
    void readSettings() {
        canon().readSettings();
        settle();
    }

    // Not owned: it stays valid until the next setSdk() call.
    FakeDslrSdk* fake = nullptr;
    QTemporaryDir folder;
};

// Checks the label lookup in one direction, from text to code, and pins the table sizes so that a
// lost or doubled entry is noticed. Labels come in the driver's spelling, for example "Large Fine
// JPEG", where Canon's own texts say "Jpeg".
TEST_F(CanonTest, DriverLabelsMapToTheTablesCodes) {
    const struct {
        std::uint32_t property;
        const char* label;
        // When false, the lookup must report failure and the code field is not compared. ISO "99"
        // is such a case, and so is a battery text, which has no code to set.
        bool known;
        std::uint32_t code;
    } cases[] = {
        {Aperture, "5.6", true, 0x30},
        {Aperture, "5", true, 0x2D},
        {Aperture, "1.2", true, 0x0C},
        {ShutterSpeed, "30", true, 0x10},
        {ShutterSpeed, "1/250", true, 0x78},
        {ShutterSpeed, "0.3", true, 0x44},
        {ShutterSpeed, "3.2", true, 0x2B},
        {ShutterSpeed, "bulb", true, 0x0C},
        {Iso, "Auto", true, 0x00},
        {Iso, "100", true, 0x48},
        {Iso, "99", false, 0},
        {Exposure, "-1.3", true, 0xF5},
        {Exposure, "0.7", true, 0x05},
        {Exposure, "+2", true, 0x10},
        {Exposure, "0", true, 0x00},
        {WhiteBalance, "Auto", true, 0x00},
        {WhiteBalance, "Shadow", true, 0x08},
        {WhiteBalance, "Daylight", true, 0x01},
        {PictureStyle, "User defined 2", true, 0x22},
        {ImageQuality, "RAW + Large Fine JPEG", true, 0x00640013},
        {ImageQuality, "Large Fine JPEG", true, 0x0013FF0F},
        {Mode, "Manual", true, 0x03},
        {Mode, "AV", true, 0x02},
        {BatteryLevel, "50%", false, 0},
    };
    for (const auto& c : cases) {
        // Starts from a value no case expects. With a start of 0, labels whose code is 0x00, such
        // as ISO "Auto", would pass even if the lookup never wrote a code.
        std::uint32_t code = 0xDEAD;
        EXPECT_EQ(dslrCodeForLabel(c.property, QString::fromUtf8(c.label), code), c.known)
            << c.label;
        if (c.known) {
            EXPECT_EQ(code, c.code) << c.label;
        }
    }
    EXPECT_EQ(apertureTable().size(), 56u);
    EXPECT_EQ(shutterSpeedTable().size(), 76u);
    EXPECT_EQ(imageQualityTable().size(), 78u);
    EXPECT_EQ(canon().colorTemperatureOptions.size(), 73);
}

// Walks one session from no camera, through connecting, to the camera leaving. With nothing
// listed, the search and the connect both end in 128, and the connect reports failure through
// cameraConnected(false) without a settle.
TEST_F(CanonTest, SdkCameraAndSessionCodes) {
    fake->cameras = 0;
    QSignalSpy connected(&canon(), &Canon::cameraConnected);
    canon().searchCameras();
    settle();
    EXPECT_EQ(canon().getCameraCount(), 0u);
    EXPECT_EQ(canon().lastResult, 128u);
    canon().connectCamera(0);
    EXPECT_EQ(canon().lastResult, 128u);
    ASSERT_EQ(connected.count(), 1);
    EXPECT_FALSE(connected.at(0).at(0).toBool());
    // The search above already initialised the SDK, so this second request must not reach the fake
    // again.
    canon().initializeSdk();
    settle();
    EXPECT_EQ(fake->initCalls, 1) << "initialised once";
    EXPECT_EQ(canon().loadIsoOptions(), 8195u);
    EXPECT_TRUE(canon().isoOptions.isEmpty());
    EXPECT_TRUE(canon().getBatteryLevel().isEmpty());

    fake->cameras = 1;
    connectCamera();
    EXPECT_EQ(fake->properties[SaveTo], 2u) << "shots go to the computer";
    EXPECT_EQ(canon().productName, QByteArray("Canon EOS 5D Mark IV"));
    // The fake offers new ISO codes, but loadIsoOptions() copies from the last read and still
    // finds none. After readSettings() the list has three entries: 0x48 gives "100", 0x50 gives
    // "200", and 0x1234, which has no label, stays as an empty string, so positions still match
    // the camera's list.
    fake->options[Iso] = {0x48, 0x50, 0x1234};
    canon().loadIsoOptions();
    EXPECT_TRUE(canon().isoOptions.isEmpty()) << "the lists are the ones read last";
    readSettings();
    EXPECT_EQ(canon().loadIsoOptions(), 0u);
    EXPECT_EQ(canon().isoOptions, (QStringList{"100", "200", QString()}));

    // The camera leaves: no camera listed closes the connection.
    engine()->liveViewState = 2;
    fake->unplugged = true;
    canon().searchCameras();
    settle();
    EXPECT_EQ(canon().getCameraCount(), 0u);
    EXPECT_FALSE(canon().connectionOpen);
    EXPECT_EQ(engine()->liveViewState, 0);
}

// Pins the edges of the battery texts: 80 already reads "Full" while 79 reads "80%", and both 50
// and 49 read "50%". 0xFFFFFFFF is also above 80 as an unsigned number, so it has to be told apart
// from a full battery before that comparison.
TEST_F(CanonTest, BatteryTexts) {
    connectCamera();
    const struct {
        std::uint32_t level;
        const char* text;
    } cases[] = {{0xFFFFFFFFu, "AC Power"},
                 {100, "Full"},
                 {80, "Full"},
                 {79, "80%"},
                 {49, "50%"},
                 {9, "10%"},
                 {0, "0%"},
                 {50, "50%"}};
    for (const auto& c : cases) {
        fake->properties[BatteryLevel] = c.level;
        readSettings();
        EXPECT_EQ(canon().getBatteryLevel(), QString::fromUtf8(c.text)) << c.level;
    }
    // With the property gone the read fails, and the level falls back to 0 rather than keeping the
    // last case's 50.
    fake->properties.erase(BatteryLevel);
    readSettings();
    EXPECT_EQ(canon().getBatteryLevel(), QStringLiteral("0%")) << "a failed read reads 0";
    EXPECT_EQ(canon().getMode(), QStringLiteral("P"));
}

// Some labels belong to two neighbouring codes: 0x0C and 0x0D both read as aperture "1.2". Setting
// such a label writes the first code and, if the camera refuses it, the next one, but goes no
// further. The changed signal is sent after the answer, whether or not the camera accepted.
TEST_F(CanonTest, SettingsByTextRetryTheNextCodeWhereTheCameraRefuses) {
    connectCamera();
    QSignalSpy aperture(&canon(), &Canon::apertureChangedSignal);
    fake->properties[Aperture] = 0x0D;
    readSettings();
    EXPECT_EQ(canon().getAperture(), QStringLiteral("1.2"));
    fake->properties[Aperture] = 0x0C;
    readSettings();
    EXPECT_EQ(canon().getAperture(), QStringLiteral("1.2"));

    // Only 0x0C is refused, so the write log must show 0x0C followed by 0x0D and the final result
    // must be 0.
    fake->refusals = {{Aperture, 0x0C}};
    fake->writes.clear();
    EXPECT_EQ(canon().setAperture(QStringLiteral("1.2")), 0u);
    EXPECT_EQ(aperture.count(), 0) << "said once the camera answered";
    settle();
    EXPECT_EQ(canon().lastResult, 0u);
    EXPECT_EQ(fake->writes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                {Aperture, 0x0C}, {Aperture, 0x0D}}));

    // Both codes tried for "2.8" are refused. The result is then the refusal and the getter still
    // gives "1.2", yet the signal carries "2.8", so signal and getter disagree after a failed
    // change.
    fake->refusals = {{Aperture, 0x20}, {Aperture, 0x23}};
    fake->writes.clear();
    canon().setAperture(QStringLiteral("2.8"));
    settle();
    EXPECT_EQ(canon().lastResult, FakeDslrSdk::kRefused);
    EXPECT_EQ(canon().getAperture(), QStringLiteral("1.2")) << "the camera kept its value";
    EXPECT_EQ(fake->writes.size(), 2u) << "one retry only";
    EXPECT_EQ(fake->writes.back().second, 0x23u);
    ASSERT_EQ(aperture.count(), 2);
    EXPECT_EQ(aperture.last().at(0).toString(), QStringLiteral("2.8")) << "shown as asked";

    QSignalSpy iso(&canon(), &Canon::isoChangedSignal);
    fake->writes.clear();
    // A label that is not in the table is turned down with 8 before anything is sent, so there is
    // neither a write nor a signal.
    EXPECT_EQ(canon().setIso(QStringLiteral("77")), 8u);
    EXPECT_TRUE(fake->writes.empty());
    EXPECT_EQ(iso.count(), 0);
    fake->refusals = {{Iso, 0x48}};
    canon().setIso(QStringLiteral("100"));
    settle();
    EXPECT_EQ(canon().lastResult, FakeDslrSdk::kRefused);
    EXPECT_EQ(fake->writes.size(), 1u) << "only aperture and shutter speed retry";

    // Any non-empty size will do: setImageQuality() must clear it at once, before the camera
    // answers, which is why it is checked ahead of settle().
    canon().scaledImageSize = QSize(1920, 1280);
    EXPECT_EQ(canon().setImageQuality(QStringLiteral("Large Fine Jpeg")), 0u);
    EXPECT_EQ(canon().scaledImageSize, QSize(0, 0));
    settle();
    EXPECT_EQ(fake->properties[ImageQuality], 0x0013FF0Fu);
    // One request writes two camera properties, the one for shots and the one for live view, so
    // that both use the same temperature.
    EXPECT_EQ(canon().setColorTemperature(QStringLiteral("5200")), 0u);
    settle();
    EXPECT_EQ(fake->properties[ColorTemperature], 5200u);
    EXPECT_EQ(fake->properties[LiveViewColorTemperature], 5200u);
    EXPECT_EQ(canon().getColorTemperature(), QStringLiteral("5200"));
}

// With the live view flag set, the code sent belongs to the option at the chosen index minus the
// offset, held within the list. The chosen speed itself is kept in realShutterSpeed and is what
// the signal and the getter report.
TEST_F(CanonTest, LiveViewShutterSpeedOffset) {
    connectCamera();
    QSignalSpy shown(&canon(), &Canon::shutterSpeedChangedSignal);
    canon().shutterSpeedOptions = {"1/30", "1/60", "1/125", "1/250"};
    // "1/60" is at index 1, and 1 - 2 = -1 is held at 0, so "1/30" (0x60) is sent.
    canon().setLiveViewOffset(2);
    EXPECT_EQ(canon().setShutterSpeed(QStringLiteral("1/60"), true), 0u);
    settle();
    EXPECT_EQ(fake->properties[ShutterSpeed], 0x60u) << "the first option";
    EXPECT_EQ(shown.last().at(0).toString(), QStringLiteral("1/60"));
    // A negative offset moves towards the end: "1/250" is at index 3, and 3 + 3 = 6 is held at 3,
    // so the speed stays 0x78.
    canon().setLiveViewOffset(-3);
    EXPECT_EQ(canon().setShutterSpeed(QStringLiteral("1/250"), true), 0u);
    settle();
    EXPECT_EQ(fake->properties[ShutterSpeed], 0x78u) << "the last option";
    EXPECT_EQ(canon().realShutterSpeed, QStringLiteral("1/250"));
    EXPECT_EQ(canon().getShutterSpeed(), QStringLiteral("1/250")) << "the chosen speed";
    // "1/125" is at index 2, and 2 - 1 = 1 picks "1/60" (0x68) without reaching either end.
    canon().setLiveViewOffset(1);
    EXPECT_EQ(canon().setShutterSpeed(QStringLiteral("1/125"), true), 0u);
    settle();
    EXPECT_EQ(fake->properties[ShutterSpeed], 0x68u) << "one step towards the start";
    canon().shutterSpeedOptions.clear();
    EXPECT_EQ(canon().setShutterSpeed(QStringLiteral("1/500"), true), 0u);
    settle();
    EXPECT_EQ(fake->properties[ShutterSpeed], 0x80u) << "no options: unchanged";
    // Returns 8 because the label has no code, but the text is still remembered as the chosen
    // speed; the event below announces "1/7".
    EXPECT_EQ(canon().setShutterSpeed(QStringLiteral("1/7"), true), 8u);

    // The camera's own change shows the chosen speed.
    canon().handlePropertyEvent(0x101, ShutterSpeed);
    EXPECT_EQ(shown.last().at(0).toString(), QStringLiteral("1/7"));
}

// Events travel two ways here: queued in the fake, so that Canon has to collect them while the
// event loop runs, and passed straight to Canon's handlers. Waiting with qWaitFor is needed for
// the queued ones, as no call is pending that settle() could wait for.
TEST_F(CanonTest, CameraEventsReachTheEngineAndThePanel) {
    connectCamera();
    QSignalSpy mode(&canon(), &Canon::modeChanged);
    QSignalSpy changed(&canon(), &Canon::canonCameraChanged);
    QSignalSpy isoOptions(&canon(), &Canon::isoOptionsChanged);
    QSignalSpy quality(&canon(), &Canon::imageQualityChangedSignal);
    fake->properties[ImageQuality] = 0x00640013;
    DslrEvent battery{DslrEvent::PropertyChanged, BatteryLevel, {}};
    DslrEvent options{DslrEvent::PropertyOptionsChanged, Iso, {}};
    DslrEvent value{DslrEvent::PropertyChanged, ImageQuality, {}};
    fake->queueEvents({battery, options, value});
    // The wait ends at the mode signal and the counts below are checked without waiting further,
    // so all three queued events must have been handled by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mode.count() == 1; }));
    EXPECT_EQ(isoOptions.count(), 1);
    ASSERT_EQ(quality.count(), 1);
    EXPECT_EQ(canon().imageQualityText, QStringLiteral("RAW + Large Fine Jpeg"));
    EXPECT_TRUE(canon().isRawPlusJpegQuality());

    // State 1 means live view was asked for; the camera's report that LiveViewOutput changed moves
    // it to 2.
    engine()->liveViewState = 1;
    canon().handlePropertyEvent(0x101, LiveViewOutput);
    EXPECT_EQ(engine()->liveViewState, 2);
    canon().handleStateEvent(0x303);
    settle();
    EXPECT_EQ(fake->commands.back(), (std::pair<std::uint32_t, std::uint32_t>(1, 0)));

    // A shutdown reported by the camera must close the connection and reset live view without a
    // search, and it announces an empty camera name.
    fake->queueEvents({DslrEvent{DslrEvent::Shutdown, 0, {}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }));
    EXPECT_EQ(changed.at(0).at(0).toString(), QString());
    EXPECT_FALSE(canon().connectionOpen);
    EXPECT_EQ(engine()->liveViewState, 0);
}

// Encodes in memory, so the fake can hand out real JPEG bytes. JPEG is lossy, so tests on decoded
// pixels compare against thresholds such as 200 and 50 instead of exact colours.
QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// Red above, blue below: a flip shows.
QImage twoHalves(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// Starts from a connected camera with a decodable 320x160 frame. The zoom rectangle is given in
// the camera's own 1000x500 coordinates, not in frame pixels.
class CanonLiveView : public CanonTest {
protected:
    void SetUp() override {
        // Must come first, because it creates the fake that the next lines fill in.
        CanonTest::SetUp();
        fake->properties[LiveViewOutput] = 1;
        fake->liveView.jpeg = jpegOf(twoHalves(320, 160));
        fake->liveView.coordinateSize = QSize(1000, 500);
        fake->liveView.zoomRect = QRect(0, 0, 200, 100);
        connectCamera();
    }
};

// Follows the focus check from the first frame through placing, moving and zooming to the end of
// live view. Locations are on a picture 1920 wide and the camera works in 1000, so one camera unit
// is 1.92 location units. A location is the centre of the zoom rectangle, while the camera is sent
// its top left corner.
TEST_F(CanonLiveView, StartGrabAndPlaceTheFocusCheck) {
    EXPECT_EQ(canon().toggleFocusCheck(), 130u) << "no live view yet";
    ASSERT_EQ(canon().startLiveView(), 0u);
    settle();
    EXPECT_EQ(engine()->liveViewState, 1);
    EXPECT_EQ(fake->properties[LiveViewOutput], 3u);

    // Before any frame the coordinate system is unknown: nothing is placed.
    canon().togglePickFocusCheck();
    EXPECT_TRUE(canon().pickFocusCheck);
    EXPECT_TRUE(fake->zoomPositions.empty());
    // Toggles picking off again, so that the arrow check further down starts outside picking.
    canon().togglePickFocusCheck();

    ASSERT_TRUE(canon().grabLiveViewImage());
    settle();
    ASSERT_FALSE(engine()->liveImage.isNull());
    EXPECT_TRUE(engine()->hasLiveImage);
    EXPECT_EQ(engine()->liveImage.size(), QSize(320, 160));
    // The first frame centres the rectangle although the camera reported it at 0,0: (1000 - 200) /
    // 2 = 400 and (500 - 100) / 2 = 200. Its centre, 500,250, times 1.92 gives the location
    // 960,480.
    EXPECT_EQ(canon().zoomRect, QRect(400, 200, 200, 100)) << "centred";
    EXPECT_EQ(fake->zoomPositions.back(), QPoint(400, 200));
    EXPECT_EQ(canon().focusCheckLocation, QPointF(960, 480));

    // Near a corner the rectangle stays inside, and the location follows.
    canon().setFocusCheckLocation(QPointF(1, 1));
    settle();
    EXPECT_EQ(fake->zoomPositions.back(), QPoint(0, 0));
    EXPECT_EQ(canon().focusCheckLocation, QPointF(192, 96));
    canon().setFocusCheckLocation(QPointF(1919, 959));
    settle();
    EXPECT_EQ(fake->zoomPositions.back(), QPoint(800, 400));

    // Arrows move it only while picking or zoomed.
    const std::size_t sent = fake->zoomPositions.size();
    canon().moveFocusCheckLocation(-10, 0);
    settle();
    EXPECT_EQ(fake->zoomPositions.size(), sent);
    std::vector<QString> order;
    QObject::connect(&canon(), &Canon::pickFocusCheckToggled, &canon(),
                     [&order](bool on) { order.push_back(on ? "pick on" : "pick off"); });
    QObject::connect(&canon(), &Canon::focusCheckToggled, &canon(),
                     [&order](bool on) { order.push_back(on ? "focus on" : "focus off"); });
    canon().togglePickFocusCheck();
    // The location before the move is the held centre, 900 * 1.92 = 1728, not the requested 1919.
    // Moving by -100 gives 1628, or 847.9 in camera units; minus half the width, 100, that is cut
    // to 747.
    canon().moveFocusCheckLocation(-100, 0);
    settle();
    EXPECT_EQ(fake->zoomPositions.back(), QPoint(747, 400));
    // Zooming in while picking ends the picking first, and "pick off" must be sent before "focus
    // on". Zoom goes to 5, and the second toggle brings it back to 1.
    EXPECT_EQ(canon().toggleFocusCheck(), 0u);
    settle();
    EXPECT_EQ(order, (std::vector<QString>{"pick on", "pick off", "focus on"}));
    EXPECT_EQ(fake->properties[Zoom], 5u);
    EXPECT_TRUE(canon().isZoomedForFocusCheck());
    EXPECT_EQ(canon().toggleFocusCheck(), 0u);
    settle();
    EXPECT_EQ(fake->properties[Zoom], 1u);
    // The lambdas hold a reference to the local order vector, and Canon outlives this test, so
    // they have to be disconnected before it returns.
    QObject::disconnect(&canon(), nullptr, &canon(), nullptr);

    canon().endLiveView();
    settle();
    EXPECT_EQ(fake->properties[LiveViewOutput], 1u);
    EXPECT_EQ(engine()->liveViewState, 0);
}

// Separates three outcomes: a grab that is skipped returns false and sends no signal, a frame that
// arrives sends liveViewGrabbed(true) even when it cannot be decoded, and a camera error sends
// false.
TEST_F(CanonLiveView, GrabEdgeCases) {
    ASSERT_EQ(canon().startLiveView(), 0u);
    settle();
    QSignalSpy grabbed(&canon(), &Canon::liveViewGrabbed);
    // A tick that comes while a frame is on its way is skipped; the next
    // tick after it grabs again.
    ASSERT_TRUE(canon().grabLiveViewImage());
    EXPECT_FALSE(canon().grabLiveViewImage());
    settle();
    EXPECT_FALSE(engine()->liveImage.isNull());
    EXPECT_TRUE(canon().grabLiveViewImage());
    settle();
    EXPECT_EQ(grabbed.count(), 2);

    // A zoom rectangle of 5000 or more is ignored.
    canon().zoomRect = QRect(0, 0, 0, 0);
    canon().zoomRectSize = QSize(0, 0);
    fake->liveView.zoomRect = QRect(0, 0, 5000, 100);
    ASSERT_TRUE(canon().grabLiveViewImage());
    settle();
    EXPECT_EQ(canon().zoomRect, QRect(0, 0, 0, 0));

    // A frame that does not decode still reaches the engine, as no picture.
    fake->liveView.jpeg = QByteArray("not a jpeg");
    EXPECT_TRUE(canon().grabLiveViewImage());
    settle();
    EXPECT_TRUE(engine()->liveImage.isNull());
    EXPECT_FALSE(canon().liveViewImageOk);
    EXPECT_TRUE(grabbed.last().at(0).toBool());

    // The grab still returns true, since that only says the request was sent. The missing frame is
    // known once the answer is in.
    fake->liveViewResult = 0x50;
    grabbed.clear();
    EXPECT_TRUE(canon().grabLiveViewImage());
    settle();
    ASSERT_EQ(grabbed.count(), 1);
    EXPECT_FALSE(grabbed.at(0).at(0).toBool()) << "no frame";
}

// The product name decides which commands release the shutter: two of these models get the single
// command 0, the other two get command 4 twice, with 0x10003 and then 0. The order within a pair
// is part of the check.
TEST_F(CanonTest, ShutterCommandsFollowTheModel) {
    connectCamera();
    const struct {
        const char* product;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> commands;
    } cases[] = {{"Canon EOS 40D", {{0, 0}}},
                 {"Canon EOS 450D", {{0, 0}}},
                 {"Canon EOS 400D", {{4, 0x10003}, {4, 0}}},
                 {"Canon EOS 5D", {{4, 0x10003}, {4, 0}}}};
    for (const auto& c : cases) {
        fake->product = c.product;
        // Connecting again makes Canon read the new product name. The logs are cleared only
        // afterwards, because connecting writes to the camera too, for example SaveTo.
        canon().connectCamera(0);
        settle();
        fake->commands.clear();
        fake->writes.clear();
        canon().takePicture();
        settle();
        EXPECT_EQ(canon().lastResult, 0u) << c.product;
        EXPECT_EQ(fake->commands, c.commands) << c.product;
        EXPECT_TRUE(fake->writes.empty()) << "offset 0: no shutter speed written";
    }

    // The chosen speed cannot be restored: a warning, and no shot.
    canon().setLiveViewOffset(1);
    canon().realShutterSpeed = QStringLiteral("1/60");
    // 0x68 and 0x6B are the two codes tried for "1/60", so both the write and its retry fail.
    fake->refusals = {{ShutterSpeed, 0x68}, {ShutterSpeed, 0x6B}};
    fake->commands.clear();
    QString warned;
    // Queued before takePicture() because the warning is modal: the timer has to fire while the
    // box is open, read its text and close it, or the test would wait for a user.
    QTimer::singleShot(0, [&warned] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) {
            warned = box->text();
            box->accept();
        }
    });
    canon().takePicture();
    settle();
    EXPECT_EQ(canon().lastResult, FakeDslrSdk::kRefused);
    EXPECT_EQ(warned, QStringLiteral("An error occurred.  Please try again."));
    EXPECT_TRUE(fake->commands.empty());
}

// Names the format explicitly, so the file must really hold a JPEG whatever its suffix. A failed
// load gives a null image, which the size check then catches.
QImage decodedFile(const QString& path) {
    return QImage(path, "JPG");
}

// Covers which files a shot brings for each quality text and when it counts as complete. The
// picture handed to the engine is scaled to a width of 1920, while a JPEG from the camera is
// stored on disk unscaled.
TEST_F(CanonTest, ShotsAreScaledWrittenAndAnnouncedOnce) {
    connectCamera();
    QSignalSpy ready(&canon(), &Canon::newCanonImageReady);
    QSignalSpy downloaded(&canon(), &Canon::imageDownloaded);
    // True only if the download gave exactly one imageDownloaded signal and its argument, which is
    // true on failure, was false.
    const auto download = [&downloaded](const DslrItem& item) {
        downloaded.clear();
        canon().downloadImage(item);
        settle();
        return downloaded.count() == 1 && !downloaded.at(0).at(0).toBool();
    };
    const QByteArray jpeg = jpegOf(twoHalves(3000, 2000));
    fake->files["IMG_0001.JPG"] = jpeg;
    fake->files["IMG_0001.CR2"] = QByteArray("raw bytes of the shot");
    fake->files["IMG_0002.CR3"] = QByteArray("raw bytes of the next shot");
    fake->developed = twoHalves(3000, 2000).convertToFormat(QImage::Format_RGB888);
    const DslrItem jpegItem{"/", "IMG_0001.JPG", 0}, rawItem{"/", "IMG_0001.CR2", 0},
        cr3Item{"/", "IMG_0002.CR3", 0};
    const QString tempJpeg = engine()->tempJpgPath;

    // JPEG only.
    canon().imageQualityText = QStringLiteral("Large Fine Jpeg");
    EXPECT_TRUE(download(jpegItem));
    EXPECT_EQ(ready.count(), 1);
    // 1920 / 3000 = 0.64, and 2000 * 0.64 = 1280.
    EXPECT_EQ(engine()->capturedImage.size(), QSize(1920, 1280));
    EXPECT_GT(qRed(engine()->capturedImage.pixel(10, 10)), 200) << "never flipped";
    EXPECT_LT(qBlue(engine()->capturedImage.pixel(10, 10)), 50);
    QFile written(tempJpeg);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), jpeg) << "the camera's bytes as they came";
    written.close();

    // RAW + JPEG, in both orders: one announcement after the second file.
    canon().imageQualityText = QStringLiteral("RAW + Large Fine Jpeg");
    // If the raw file comes first, the JPEG must replace whatever was made from it; if it comes
    // second, it must not overwrite the JPEG. Comparing the bytes proves both, as a newly encoded
    // picture would differ from the camera's file.
    for (const auto& order : {std::pair(rawItem, jpegItem), std::pair(jpegItem, rawItem)}) {
        ready.clear();
        canon().takePicture();
        EXPECT_TRUE(download(order.first));
        EXPECT_EQ(ready.count(), 0);
        EXPECT_TRUE(download(order.second));
        EXPECT_EQ(ready.count(), 1);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), jpeg) << "the camera's JPEG wins in both orders";
        written.close();
        // tempRawBase ends in a dot and the suffix is added in lower case, so IMG_0001.CR2 ends up
        // as temp.cr2.
        EXPECT_TRUE(QFile::exists(engine()->tempRawBase + QStringLiteral("cr2")));
    }

    // RAW alone: developed, scaled, written as the JPEG; CR2 is not flipped.
    canon().imageQualityText = QStringLiteral("RAW");
    ready.clear();
    canon().takePicture();
    EXPECT_TRUE(download(rawItem));
    EXPECT_EQ(ready.count(), 1);
    // Read back from disk, because with no JPEG from the camera the file has to be made from the
    // developed picture. Red near the top and blue at row 1270 of 1280 show that it was not turned
    // over.
    const QImage developed = decodedFile(tempJpeg);
    ASSERT_EQ(developed.size(), QSize(1920, 1280));
    EXPECT_GT(qRed(developed.pixel(10, 10)), 200);
    EXPECT_GT(qBlue(developed.pixel(10, 1270)), 200);
    EXPECT_TRUE(download(cr3Item));
    EXPECT_EQ(canon().rawSuffix, QStringLiteral("cr3"));
    EXPECT_TRUE(QFile::exists(engine()->tempRawBase + QStringLiteral("cr3")));

    // A portrait shot keeps the width.
    fake->developed = twoHalves(2000, 3000).convertToFormat(QImage::Format_RGB888);
    EXPECT_TRUE(download(rawItem));
    EXPECT_EQ(engine()->capturedImage.size(), QSize(1920, 2880));
}

// A failed download must still report back, through imageDownloaded(true), but must never announce
// a new picture. The three bad files are requested without settling in between, so queued
// downloads each have to give their own answer.
TEST_F(CanonTest, ShotsWithoutDataOrFilesAreNotAnnounced) {
    connectCamera();
    QSignalSpy ready(&canon(), &Canon::newCanonImageReady);
    fake->files["EMPTY.JPG"] = QByteArray();
    fake->files["BROKEN.JPG"] = QByteArray("garbage");
    QSignalSpy downloaded(&canon(), &Canon::imageDownloaded);
    canon().imageQualityText = QStringLiteral("Large Fine Jpeg");
    for (const char* name : {"EMPTY.JPG", "BROKEN.JPG", "MISSING.JPG"})
        canon().downloadImage({"/", name, 0});
    settle();
    ASSERT_EQ(downloaded.count(), 3);
    for (const QList<QVariant>& failed : downloaded)
        EXPECT_TRUE(failed.at(0).toBool());
    EXPECT_EQ(ready.count(), 0);

    // The temporary folder is gone: nothing is announced from stale files.
    fake->files["IMG.JPG"] = jpegOf(twoHalves(64, 48));
    engine()->tempJpgPath = folder.filePath(QStringLiteral("gone/temp.jpg"));
    canon().downloadImage({"/", "IMG.JPG", 0});
    settle();
    EXPECT_TRUE(downloaded.last().at(0).toBool());
    EXPECT_EQ(ready.count(), 0);
}

// While the camera takes two seconds over a call, the GUI thread goes on:
// the call returns before the camera answers, the call is shown as under
// way, a 10 ms timer keeps ticking and the answer arrives.
TEST_F(CanonTest, ASlowCameraNeverHoldsTheGuiThread) {
    constexpr int kSlowMs = 2000;
    connectCamera();
    fake->files["IMG_0001.JPG"] = jpegOf(twoHalves(64, 48));
    canon().imageQualityText = QStringLiteral("Large Fine Jpeg");
    // The spies are created after connectCamera(), so the first connection is not counted and each
    // case can expect exactly one signal.
    QSignalSpy connected(&canon(), &Canon::cameraConnected);
    QSignalSpy aperture(&canon(), &Canon::apertureChangedSignal);
    QSignalSpy downloaded(&canon(), &Canon::imageDownloaded);
    const struct {
        // Names the SDK call that the fake delays; call triggers it through Canon, and answered
        // tells whether its result came back.
        const char* slowCall;
        std::function<void()> call;
        std::function<bool()> answered;
    } cases[] = {
        {"openSession", [] { canon().connectCamera(0); },
         [&connected] { return connected.count() == 1 && connected.at(0).at(0).toBool(); }},
        {"setProperty", [] { canon().setAperture(QStringLiteral("5.6")); },
         [&aperture] { return aperture.count() == 1; }},
        {"sendCommand", [] { canon().takePicture(); }, [] { return canon().lastResult == 0; }},
        {"downloadItem",
         [] {
             canon().downloadImage({"/", "IMG_0001.JPG", 0});
         },
         [&downloaded] { return downloaded.count() == 1 && !downloaded.at(0).at(0).toBool(); }},
    };
    for (const auto& c : cases) {
        fake->delayMs = {{c.slowCall, kSlowMs}};
        // A value the checks below never expect, so that lastResult == 0 in the takePicture case
        // can only come from a new answer.
        canon().lastResult = 0xFFFF;
        int ticks = 0;
        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
            ++ticks;
        });
        QElapsedTimer clock;
        clock.start();
        c.call();
        EXPECT_LT(clock.elapsed(), kSlowMs) << c.slowCall << ": the call returned at once";
        EXPECT_TRUE(canon().busy()) << c.slowCall;
        EXPECT_FALSE(canon().currentCall().isEmpty()) << c.slowCall;
        // Started before the ticker, because restart() in the tick handler needs a running timer
        // to measure from.
        sinceTick.start();
        ticker.start();
        // qWaitFor runs the event loop, which lets the ticker fire and the answer be delivered.
        // The limit of 40 seconds only stops a hung call.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !canon().busy(); }, 20 * kSlowMs)) << c.slowCall;
        ticker.stop();
        EXPECT_TRUE(c.answered()) << c.slowCall;
        // Guards the test itself: had the delay not been applied, the checks for a free GUI thread
        // would prove nothing.
        EXPECT_GE(clock.elapsed(), kSlowMs) << c.slowCall << ": the camera did take its time";
        // Two seconds at 10 ms allow about 200 ticks; asking for more than 20 leaves room for a
        // loaded machine, while a blocked thread would stay far below. The longest gap is printed
        // but not checked.
        EXPECT_GT(ticks, 20) << c.slowCall << ": the timer ticked while the camera worked";
        std::printf("slow %s: %d ticks, longest gap %lld ms\n", c.slowCall, ticks,
                    static_cast<long long>(longestGap));
    }
    fake->delayMs.clear();
}

// Uses the gphoto driver with no fixture, so it expects a machine with no camera attached. Every
// request must be turned down with its code, and the whole run, including three looks at the
// ports, must stay under five seconds.
TEST(CanonWithoutCamera, TheRealDriverSaysNoCameraQuickly) {
    Canon& canon = Canon::instance();
    canon.setSdk(createGphotoSdk());
    QElapsedTimer clock;
    clock.start();
    canon.searchCameras();
    canon.waitForCalls();
    EXPECT_EQ(canon.getCameraCount(), 0u);
    EXPECT_EQ(canon.lastResult, 128u);
    EXPECT_FALSE(canon.busy());
    canon.connectCamera(0);
    EXPECT_EQ(canon.lastResult, 128u);
    EXPECT_FALSE(canon.connectionOpen);
    EXPECT_EQ(canon.startLiveView(), 128u);
    EXPECT_EQ(canon.toggleFocusCheck(), 130u);
    EXPECT_FALSE(canon.grabLiveViewImage());
    // Looking at the ports again and again finds nothing plugged in.
    QSignalSpy refreshed(StopMotion::instance(), &StopMotion::updateCameraList);
    for (int look = 0; look < 3; ++look) {
        canon.watchForCameras();
        // Runs the event loop between looks, so that a camera list update would have time to
        // arrive and be counted.
        QTest::qWait(100);
    }
    EXPECT_EQ(refreshed.count(), 0);
    EXPECT_LT(clock.elapsed(), 5000);
    // Puts a fake back for whatever uses the singleton next. The checks above are all EXPECTs,
    // which do not return on failure, so this line is still reached.
    canon.setSdk(std::make_unique<FakeDslrSdk>());
}

} // namespace
