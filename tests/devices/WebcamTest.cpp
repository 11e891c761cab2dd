/*
 * Checks webcam handling in layers, from pure functions over a capture object up to the facade
 * that the user interface would call. The first tests feed hand-built type lists and byte buffers
 * to the selection and conversion functions; frames are encoded here from a colour card, converted
 * back and compared with it. The later ones run captures against a scripted backend, which the
 * fixture installs before each test and removes afterwards. A test keeps its own handle on that
 * backend, so it can change devices, push frames or failures and then read what reached the
 * camera.
 */
#include "FakeCameras.h"

#include "devices/MfWebcamCapture.h"
#include "devices/Webcam.h"
#include "devices/WebcamFrames.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Builds one entry of a camera's type list. The frame rate is stored as a fraction over 1000, so
// 29.95 becomes 29950/1000 and a rate of 0 becomes 0/1000.
VideoTypeEntry type(std::uint32_t index, std::uint32_t w, std::uint32_t h, WebcamPixelFormat f,
                    double fps) {
    VideoTypeEntry t;
    t.index = index;
    t.width = w;
    t.height = h;
    t.subtype = f;
    // Rounded rather than cut off, because a product such as 29.95 * 1000 may land just below the
    // whole number and would then lose one.
    t.fpsNumerator = std::uint32_t(std::lround(fps * 1000));
    t.fpsDenominator = 1000;
    return t;
}

constexpr auto Nv12 = WebcamPixelFormat::Nv12;
constexpr auto Yuyv = WebcamPixelFormat::Yuyv;
constexpr auto Mjpg = WebcamPixelFormat::Mjpg;
constexpr auto Bgrx = WebcamPixelFormat::Bgrx;

// Read together, the rows give the order of the criteria: frame rate first, then nearness of size,
// then pixel format, then list order. The 29.95 and 29.9 rows bracket the point where a rate
// passes as 30, so a change of that tolerance shows up here.
TEST(WebcamCapture, NativeTypeScoreTable) {
    const struct {
        const char* what;
        QList<VideoTypeEntry> types;
        int width, height;
        bool preferMjpg;
        // The index field of the winning entry, not its place in the list; the row for equal
        // scores uses 4 and 7 to keep the two apart. It is -1 when there is nothing to choose
        // from.
        int chosen;
    } cases[] = {
        {"empty list", {}, 640, 480, true, -1},
        {"0 by 0 asks for 1280 by 720",
         {type(0, 640, 480, Nv12, 30), type(1, 1280, 720, Nv12, 30)},
         0,
         0,
         false,
         1},
        {"negative asks for 1280 by 720",
         {type(0, 640, 480, Nv12, 30), type(1, 1280, 720, Nv12, 30)},
         -5,
         720,
         false,
         1},
        {"equal scores: the first listed",
         {type(4, 640, 480, Yuyv, 30), type(7, 640, 480, Yuyv, 30)},
         640,
         480,
         false,
         4},
        {"30 fps two pixels away beats 15 fps exact",
         {type(0, 640, 480, Nv12, 15), type(1, 642, 480, Nv12, 30)},
         640,
         480,
         false,
         1},
        {"29.95 fps counts as 30",
         {type(0, 640, 480, Nv12, 15), type(1, 642, 480, Nv12, 29.95)},
         640,
         480,
         false,
         1},
        {"29.9 fps does not",
         {type(0, 640, 480, Nv12, 15), type(1, 642, 480, Nv12, 29.9)},
         640,
         480,
         false,
         0},
        {"MJPG preferred up to 1920 by 1080",
         {type(0, 1920, 1080, Nv12, 30), type(1, 1920, 1080, Mjpg, 30)},
         1920,
         1080,
         true,
         1},
        {"NV12 above 1920 by 1080",
         {type(0, 1920, 1088, Mjpg, 30), type(1, 1920, 1088, Nv12, 30)},
         1920,
         1088,
         true,
         1},
        {"without the preference NV12 before YUY2 before MJPG",
         {type(0, 640, 480, Mjpg, 30), type(1, 640, 480, Yuyv, 30), type(2, 640, 480, Nv12, 30)},
         640,
         480,
         false,
         2},
        {"YUY2 before MJPG",
         {type(0, 640, 480, Mjpg, 30), type(1, 640, 480, Yuyv, 30)},
         640,
         480,
         false,
         1},
        {"an unknown format last",
         {type(0, 640, 480, WebcamPixelFormat::Other, 30), type(1, 640, 480, Mjpg, 30)},
         640,
         480,
         false,
         1},
        {"the nearer size before the better format",
         {type(0, 1280, 720, Yuyv, 30), type(1, 1281, 720, Nv12, 30)},
         1280,
         720,
         false,
         0},
    };
    // A failed row does not stop the loop, so one run reports every row that is wrong, by its
    // text.
    for (const auto& c : cases)
        EXPECT_EQ(chooseVideoType(c.types, c.width, c.height, c.preferMjpg), c.chosen) << c.what;
}

// Covers four rules at once. 640 by 480 goes because both its rates, 10 and 5, are too slow, while
// 15 is enough for 960 by 540. A rate of 0 does not count as slow, so 320 by 240 stays. 1280 by
// 720 is offered twice and listed once. It has the same 921600 pixels as 720 by 1280, and the
// narrower one comes first although it is last in the input.
TEST(WebcamCapture, ResolutionsLeaveOutSlowSizesAndSortByPixels) {
    const QList<VideoTypeEntry> types = {type(0, 1280, 720, Nv12, 30), type(1, 640, 480, Mjpg, 10),
                                         type(2, 640, 480, Yuyv, 5),   type(3, 320, 240, Yuyv, 0),
                                         type(4, 1280, 720, Mjpg, 60), type(5, 960, 540, Nv12, 15),
                                         type(6, 720, 1280, Nv12, 30)};
    EXPECT_EQ(resolutionsOf(types),
              (QList<QSize>{{320, 240}, {960, 540}, {720, 1280}, {1280, 720}}));
}

// A test card: eight colour bars over the width, darker in the lower half.
QImage testCard(int w, int h) {
    static const QRgb bars[] = {0xffffffff, 0xffffff00, 0xff00ffff, 0xff00ff00,
                                0xffff00ff, 0xffff0000, 0xff0000ff, 0xff202020};
    QImage card(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Maps the column to one of eight bars: at a width of 64 each is 8 pixels wide, and
            // column 63 gives 63 * 8 / 64 = 7, the last one. Widths of 16 and 64 give bars of even
            // width, which the subsampled formats below rely on.
            const QColor c = QColor::fromRgb(bars[x * 8 / w]);
            // A factor of 200 halves the brightness, so the two halves differ and a picture turned
            // upside down cannot pass for the right one.
            card.setPixel(x, y, y < h / 2 ? c.rgb() : c.darker(200).rgb());
        }
    return card;
}

// BT.601 studio range, as cameras encode.
void toYuv(QRgb c, int& y, int& u, int& v) {
    // White comes out as 235, 128, 128 and black as 16, 128, 128. The results stay inside a byte,
    // which is why the callers can cast them without clamping.
    const double r = qRed(c), g = qGreen(c), b = qBlue(c);
    y = int(std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b));
    u = int(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
    v = int(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
}

// The card as NV12 (chroma from the top-left pixel of each 2 × 2 block, all
// four of which share one colour), rows stride bytes apart.
FakeFrame nv12Frame(const QImage& card, int stride) {
    // Width and height must be even, since chroma is written in pairs and for every second row.
    const int w = card.width(), h = card.height();
    FakeFrame frame;
    // Full-size luma rows are followed by half as many chroma rows: 64 by 16 with a stride of 96
    // takes 96 * 24 = 2304 bytes. The filler stays in the padding at the end of each row, so a
    // converter that ignored the stride would pick it up and miss the expected colours.
    frame.bytes = QByteArray(qsizetype(stride) * (h + h / 2), char(0x5a));
    auto* p = reinterpret_cast<unsigned char*>(frame.bytes.data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int Y, U, V;
            toYuv(card.pixel(x, y), Y, U, V);
            p[y * stride + x] = (unsigned char)Y;
            // Each 2 by 2 block stores U and V side by side in the chroma rows. With stride 64 and
            // height 16, the block at x 10, y 6 has its U at (16 + 3) * 64 + 10 = 1226 and its V
            // at 1227.
            if (x % 2 == 0 && y % 2 == 0) {
                p[(h + y / 2) * stride + x] = (unsigned char)U;
                p[(h + y / 2) * stride + x + 1] = (unsigned char)V;
            }
        }
    frame.format = {Nv12, std::uint32_t(w), std::uint32_t(h), stride};
    return frame;
}

// Packs two pixels into four bytes, so the stride must be at least twice the width and the width
// must be even, as the loop also reads pixel x + 1.
FakeFrame yuyvFrame(const QImage& card, int stride) {
    const int w = card.width(), h = card.height();
    FakeFrame frame;
    frame.bytes = QByteArray(qsizetype(stride) * h, char(0x5a));
    auto* p = reinterpret_cast<unsigned char*>(frame.bytes.data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 2) {
            // U1 and V1 are computed but not stored: a pair shares the chroma of its left pixel.
            // Nothing is lost by that here, because both pixels of a pair lie in the same bar.
            int Y0, U, V, Y1, U1, V1;
            toYuv(card.pixel(x, y), Y0, U, V);
            toYuv(card.pixel(x + 1, y), Y1, U1, V1);
            unsigned char* q = p + y * stride + x * 2;
            q[0] = (unsigned char)Y0;
            q[1] = (unsigned char)U;
            q[2] = (unsigned char)Y1;
            q[3] = (unsigned char)V;
        }
    frame.format = {Yuyv, std::uint32_t(w), std::uint32_t(h), stride};
    return frame;
}

// The buffer writes the JPEG straight into the frame's bytes. The stride is 0 because compressed
// data has no rows of fixed length.
FakeFrame mjpgFrame(const QImage& card) {
    FakeFrame frame;
    QBuffer buffer(&frame.bytes);
    buffer.open(QIODevice::WriteOnly);
    card.save(&buffer, "JPG", 100);
    frame.format = {Mjpg, std::uint32_t(card.width()), std::uint32_t(card.height()), 0};
    return frame;
}

// Passes the real number of bytes along with the format, so a test can shorten the bytes or alter
// the format and see the mismatch refused.
QImage convert(const FakeFrame& frame) {
    return convertSample(reinterpret_cast<const unsigned char*>(frame.bytes.constData()),
                         frame.bytes.size(), frame.format);
}

// Largest channel difference away from the bar edges (chroma is shared
// between neighbours, and JPEG rings at edges).
int differenceInsideBars(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // The card must be at least 40 wide for this to compare anything: bars of 8 leave
            // columns 2 to 5 of each, bars of 4 or less leave none and the result would be 0.
            // Below a width of 8 the remainder would divide by zero.
            const int bar = a.width() / 8;
            if (x % bar < 2 || x % bar >= bar - 2 || std::abs(y - a.height() / 2) < 2)
                continue;
            // Reads both pictures at the same coordinates, so b must be at least as large as a;
            // the caller asserts equal sizes first.
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// An empty picture also counts as opaque, so a test that expects real pixels has to check the size
// as well.
bool opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
    return true;
}

TEST(WebcamCapture, EveryFormatBecomesTheSameBgraPicture) {
    // 64 by 16 is even both ways and gives bars wide enough to have an inside to compare.
    const QImage card = testCard(64, 16);
    const struct {
        const char* what;
        FakeFrame frame;
        // Allowed difference per channel: a little for rounding to YUV and back, more for JPEG's
        // losses, and none for BGRX, whose bytes are copied unchanged.
        int tolerance;
    } cases[] = {
        {"NV12", nv12Frame(card, 64), 3},
        {"NV12 with padded rows", nv12Frame(card, 96), 3},
        {"YUY2", yuyvFrame(card, 128), 3},
        {"YUY2 with padded rows", yuyvFrame(card, 160), 3},
        {"MJPG", mjpgFrame(card), 12},
        {"BGRX", bgrxFrame(card), 0},
        {"BGRX with padded rows", bgrxFrame(card, 300), 0},
    };
    for (const auto& c : cases) {
        const QImage out = convert(c.frame);
        // Ends the test on a wrong size, because the comparison below reads the result at the
        // card's coordinates.
        ASSERT_EQ(out.size(), card.size()) << c.what;
        EXPECT_EQ(out.format(), QImage::Format_ARGB32) << c.what;
        EXPECT_TRUE(opaque(out)) << c.what;
        EXPECT_LE(differenceInsideBars(card, out), c.tolerance) << c.what;
    }
}

TEST(WebcamCapture, BottomUpShortAndUnknownBuffers) {
    const QImage card = testCard(16, 8);
    // The card is flipped before it is stored and the stride is then negated, so the first row in
    // memory is the bottom one. The data pointer still marks the start of the buffer, and the
    // result must be the upright card.
    FakeFrame bottomUp = bgrxFrame(card.mirrored(false, true));
    bottomUp.format.stride = -bottomUp.format.stride;
    // Pictures of different formats never compare equal, hence the conversion to the card's own
    // format.
    EXPECT_EQ(convert(bottomUp).convertToFormat(QImage::Format_RGB32), card);

    // X bytes of 0 still give opaque pixels.
    FakeFrame clear = bgrxFrame(card);
    // The fourth byte of each pixel is the unused one.
    for (qsizetype i = 3; i < clear.bytes.size(); i += 4)
        clear.bytes[i] = 0;
    EXPECT_TRUE(opaque(convert(clear)));

    FakeFrame nv12 = nv12Frame(card, 16);
    // A 16 by 8 picture needs exactly 16 * 12 = 192 bytes, so 191 must be refused.
    nv12.bytes.chop(1);
    EXPECT_TRUE(convert(nv12).isNull()) << "a buffer one byte short";
    FakeFrame yuyv = yuyvFrame(card, 40);
    // Each row has 32 bytes of pixels and 8 of padding. Taking 9 bytes cuts through the last row's
    // padding into its final pixel; 8 would have removed padding alone.
    yuyv.bytes.chop(9);
    EXPECT_TRUE(convert(yuyv).isNull());
    FakeFrame odd = nv12Frame(testCard(16, 8), 16);
    // The bytes still suffice for the smaller height, so the refusal comes from the odd size and
    // not from a short buffer.
    odd.format.height = 7;
    EXPECT_TRUE(convert(odd).isNull()) << "NV12 needs even sizes";
    FakeFrame narrow = bgrxFrame(card);
    // Sixteen pixels need 64 bytes. The buffer is larger than 32-byte rows would require, which
    // leaves the row length as the reason for the refusal.
    narrow.format.stride = 32;
    EXPECT_TRUE(convert(narrow).isNull()) << "rows shorter than the width";
    FakeFrame other = bgrxFrame(card);
    other.format.subtype = WebcamPixelFormat::Other;
    EXPECT_TRUE(convert(other).isNull());
    FakeFrame notJpeg = mjpgFrame(card);
    notJpeg.bytes = notJpeg.bytes.left(20);
    EXPECT_TRUE(convert(notJpeg).isNull());
}

// ---- The capture with a scripted camera ----------------------------------------------------

class WebcamCaptureFake : public ::testing::Test {
protected:
    // The second camera has index 2 rather than 1, leaving a gap that shows whether positions come
    // from the device or from its place in the list. Types are looked up by device id.
    void SetUp() override {
        fake = std::make_shared<FakeWebcamBackend>();
        fake->devices = {{"Desk Cam", "/dev/video4", 0}, {"Doc Cam", "/dev/video6", 2}};
        fake->types["/dev/video4"] = {type(0, 640, 480, Yuyv, 30), type(1, 1280, 720, Nv12, 30)};
        fake->types["/dev/video6"] = {type(0, 320, 240, Bgrx, 30)};
        // The same 1280 by 720 red frame is sent whichever type was started, so a capture asked
        // for 640 by 480 still reports the size of what arrived.
        fake->frameOnStart = bgrxFrame(red);
        // Captures are built without naming a backend and find the fake through this call, so it
        // has to come before a test opens one.
        setWebcamBackend(fake);
    }
    // Withdraws the fake so that the next test does not inherit these cameras.
    void TearDown() override { setWebcamBackend(nullptr); }

    QImage red = solid(Qt::red, 1280, 720);
    static QImage solid(QColor c, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(c);
        return image;
    }

    // Shared with the installed backend, so changes a test makes here affect captures already
    // open.
    std::shared_ptr<FakeWebcamBackend> fake;
};

TEST_F(WebcamCaptureFake, OpenPicksTheTypeAndWaitsForTheFirstFrame) {
    MfWebcamCapture capture;
    ASSERT_TRUE(capture.open(0, 1280, 720, true));
    EXPECT_EQ(fake->startedType.index, 1u);
    EXPECT_EQ(capture.id(), QStringLiteral("/dev/video4"));
    EXPECT_EQ(capture.name(), QStringLiteral("Desk Cam"));
    QImage frame;
    ASSERT_TRUE(capture.retrieveBgra(frame)) << "the first frame came within the wait";
    EXPECT_EQ(frame.pixel(5, 5), qRgb(255, 0, 0));
    QImage again;
    ASSERT_TRUE(capture.retrieveBgra(again));
    EXPECT_EQ(again, frame) << "no new frame: the same picture";
    QImage bgr;
    ASSERT_TRUE(capture.retrieveBgr(bgr));
    EXPECT_EQ(bgr.pixelColor(0, 0), QColor(Qt::red));

    // The second device keeps its enumeration position.
    ASSERT_TRUE(capture.openById(QStringLiteral("Doc Cam"), 0, 0, false));
    // Here a name was accepted in place of an id. The camera is second in the list but is started
    // with its own index of 2, and opening position 1 therefore finds nothing.
    EXPECT_EQ(fake->startedDevice.index, 2);
    EXPECT_FALSE(capture.open(1, 640, 480, false)) << "no device at position 1";
    // The capture was running on the other camera until now: an open that fails does not leave the
    // earlier one in place.
    EXPECT_FALSE(capture.isOpened());
    EXPECT_FALSE(capture.open(-1, 640, 480, false));
    EXPECT_FALSE(capture.openById(QStringLiteral("/dev/video9"), 640, 480, false));

    // The device is still listed from here on, but starting it fails, a later point of failure
    // than a missing position or id.
    fake->refuseStart = true;
    EXPECT_FALSE(capture.open(0, 640, 480, false));
    EXPECT_FALSE(capture.isOpened()) << "a failed open leaves the capture closed";
    EXPECT_FALSE(capture.retrieveBgra(frame));
    // Closing a capture that is already closed is allowed, and a format can be selected only while
    // one is open.
    capture.close();
    EXPECT_FALSE(capture.selectFormat(640, 480, false));
}

TEST_F(WebcamCaptureFake, ALateFirstFrameLetsTheOpenSucceedAfterHalfASecond) {
    // Longer than the open waits, so it must return before any picture exists.
    fake->startDelayMs = 900;
    MfWebcamCapture capture;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(capture.open(0, 640, 480, false));
    const qint64 waited = clock.elapsed();
    // The lower bound shows that the open did wait for a frame, the upper one that it gave up
    // before the frame was due at 900 ms.
    EXPECT_GE(waited, 450);
    EXPECT_LT(waited, 850);
    QImage frame;
    EXPECT_FALSE(capture.retrieveBgra(frame)) << "nothing before the first frame";
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture.retrieveBgra(frame); }, 3000));
    // The size is that of the delivered frame, not the 640 by 480 asked for.
    EXPECT_EQ(capture.width(), 1280);
}

TEST_F(WebcamCaptureFake, ThirtyFailedDeliveriesEndTheLoopAndKeepTheLastFrame) {
    MfWebcamCapture capture;
    ASSERT_TRUE(capture.open(0, 640, 480, false));
    // Blue and green differ from the red start frame, so the pixel read back tells which delivery
    // was kept last.
    const FakeFrame blue = bgrxFrame(solid(Qt::blue, 8, 8));
    const FakeFrame green = bgrxFrame(solid(Qt::green, 8, 8));
    QImage frame;
    // A good delivery in between starts the count again.
    for (int i = 0; i < 29; ++i)
        fake->fail(0xC00D3704);
    fake->deliver(blue);
    for (int i = 0; i < 29; ++i)
        fake->fail(0xC00D3704);
    fake->deliver(blue);
    ASSERT_TRUE(capture.retrieveBgra(frame));
    EXPECT_EQ(frame.pixel(0, 0), qRgb(0, 0, 255));
    for (int i = 0; i < 30; ++i)
        fake->fail(0xC00D3704);
    // Sent after the thirtieth failure in a row, so it must not replace the blue picture. The
    // capture still counts as open and keeps handing that picture out.
    fake->deliver(green);
    ASSERT_TRUE(capture.retrieveBgra(frame));
    EXPECT_EQ(frame.pixel(0, 0), qRgb(0, 0, 255)) << "no delivery after 30 failures";
    EXPECT_TRUE(capture.isOpened());
    // Choosing the format again restarts the loop.
    fake->frameOnStart = FakeFrame();
    // With the start frame emptied beforehand, green is the only new picture that can arrive after
    // the restart.
    ASSERT_TRUE(capture.selectFormat(640, 480, false));
    fake->deliver(green);
    ASSERT_TRUE(capture.retrieveBgra(frame));
    EXPECT_EQ(frame.pixel(0, 0), qRgb(0, 255, 0));
}

TEST_F(WebcamCaptureFake, CloseWaitsForADeliveryInProgress) {
    std::atomic<bool> running{true};
    MfWebcamCapture capture;
    const FakeFrame frame = bgrxFrame(solid(Qt::gray, 640, 480));
    // Delivers without pause, also while the capture is closed or being opened, so that the twenty
    // rounds can meet a delivery at different moments. It uses the frame by reference, which must
    // outlive it.
    std::thread platform([&] {
        while (running)
            fake->deliver(frame);
    });
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(capture.open(0, 640, 480, false));
        capture.close();
        EXPECT_FALSE(capture.isOpened());
    }
    // Has to come before the join, which would otherwise wait for a loop that never ends.
    running = false;
    platform.join();
}

TEST_F(WebcamCaptureFake, ControlsGoThroughTheirKinds) {
    // The range reads supported, automatic, minimum, maximum, step, default, followed by the
    // current value and whether the camera sets it itself.
    fake->controls[WebcamProp::Focus] = {{true, true, 0, 250, 0, 0}, 40, true};
    fake->controls[WebcamProp::BacklightCompensation] = {{true, false, 0, 3, 1, 1}, 0, false};
    MfWebcamCapture capture;
    // Asking a closed capture is allowed and gives an unsupported range rather than an error.
    EXPECT_FALSE(capture.controlRange(0).supported) << "closed";
    EXPECT_FALSE(capture.capabilities().focus);
    ASSERT_TRUE(capture.open(0, 640, 480, false));
    const WebcamControlRange focus = capture.controlRange(int(WebcamProp::Focus));
    EXPECT_EQ(focus, (WebcamControlRange{true, true, 0, 250, 1, 0})) << "step 0 becomes 1";
    EXPECT_FALSE(capture.controlRange(9).supported);
    const WebcamCapabilities c = capture.capabilities();
    EXPECT_TRUE(c.focus && c.autoFocus && c.backlight);
    EXPECT_FALSE(c.exposure || c.brightness || c.whiteBalance);
    bool on = false;
    ASSERT_TRUE(capture.getAutoFocus(on));
    EXPECT_TRUE(on);
    ASSERT_TRUE(capture.setFocus(90));
    EXPECT_EQ(fake->controls[WebcamProp::Focus].value, 90);
    EXPECT_FALSE(fake->controls[WebcamProp::Focus].automatic) << "a value is set by hand";
    ASSERT_TRUE(capture.setAutoFocus(true));
    EXPECT_EQ(fake->controls[WebcamProp::Focus].value, 90) << "the current value is kept";
    EXPECT_TRUE(fake->controls[WebcamProp::Focus].automatic);
    ASSERT_TRUE(capture.setBacklight(true));
    // On means the top of the camera's range, 3, and not its default of 1; off goes to the
    // minimum.
    EXPECT_EQ(fake->controls[WebcamProp::BacklightCompensation].value, 3);
    ASSERT_TRUE(capture.getBacklight(on));
    EXPECT_TRUE(on);
    ASSERT_TRUE(capture.setBacklight(false));
    EXPECT_EQ(fake->controls[WebcamProp::BacklightCompensation].value, 0);
    int value = 0;
    // Exposure and gain were not given to the fake, so reading and setting them both report
    // failure.
    EXPECT_FALSE(capture.getExposure(value));
    EXPECT_FALSE(capture.setGain(3));
}

// ---- The facade ------------------------------------------------------------------------------

QImage bgrOf(QColor c) {
    QImage image(4, 2, QImage::Format_BGR888);
    image.fill(c);
    return image;
}

// Fixes the threshold at 128 and leaves all three adjustments to software, so a test varies just
// the mode and the three values. For each of those, 128 is neutral.
QRgb processed(QColor c, int mode, int brightness, int contrast, int saturation) {
    return Webcam::processPicture(bgrOf(c), mode, 128, brightness, contrast, saturation, false,
                                  false, false)
        .pixel(1, 1);
}

TEST(WebcamFacade, SoftwareAdjustmentsAndModes) {
    const QColor c(40, 100, 220);
    EXPECT_EQ(processed(c, 0, 128, 128, 128), qRgba(40, 100, 220, 255));
    // 40 + 72 = 112 and 100 + 72 = 172, while 220 + 72 = 292 is cut to 255.
    EXPECT_EQ(processed(c, 0, 200, 128, 128), qRgba(112, 172, 255, 255)) << "+72, clamped";
    EXPECT_EQ(processed(c, 0, 128, 64, 128), qRgba(20, 50, 110, 255)) << "contrast 64 halves";
    EXPECT_EQ(processed(c, 0, 128, 0, 128), qRgba(0, 0, 0, 255));
    const QRgb grey = processed(c, 0, 128, 128, 0);
    EXPECT_TRUE(qRed(grey) == qGreen(grey) && qGreen(grey) == qBlue(grey)) << "saturation 0";
    // The spread between blue and red starts at 180 - 100 = 80, so anything above that shows the
    // colours moving apart.
    const QRgb vivid = processed(QColor(100, 140, 180), 0, 128, 128, 256);
    EXPECT_GT(qBlue(vivid) - qRed(vivid), 80) << "saturation 256 doubles the spread";
    // Mode 2 gives black or white. A value equal to the threshold turns black, and white starts
    // one above it.
    EXPECT_EQ(processed(QColor(128, 128, 128), 2, 128, 128, 128), qRgba(0, 0, 0, 255));
    EXPECT_EQ(processed(QColor(129, 129, 129), 2, 128, 128, 128), qRgba(255, 255, 255, 255));
    const QRgb grey1 = processed(c, 1, 128, 128, 128);
    EXPECT_TRUE(qRed(grey1) == qGreen(grey1) && qGreen(grey1) == qBlue(grey1));
    // The camera's own controls leave the picture alone.
    EXPECT_EQ(Webcam::processPicture(bgrOf(c), 0, 128, 200, 64, 0, true, true, true).pixel(0, 0),
              qRgba(40, 100, 220, 255));
}

TEST_F(WebcamCaptureFake, FacadeWithoutACameraKeepsItsValuesAndBacksOff) {
    fake->devices.clear();
    Webcam webcam;
    EXPECT_FALSE(webcam.openWebcam(0));
    EXPECT_TRUE(webcam.getWebcamImage().isNull());
    // Noted after the first failed attempts; the five calls that follow must not look for cameras
    // again.
    const int looked = fake->enumerations;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(webcam.getWebcamImage().isNull());
    EXPECT_EQ(fake->enumerations, looked) << "a failed open is not retried on every tick";
    // Contrast keeps a software range without a camera, with the neutral 128 as default. Focus has
    // no software counterpart and stays unsupported.
    EXPECT_EQ(webcam.getControlRange(int(WebcamProp::Contrast)),
              (WebcamControlRange{true, false, 0, 255, 1, 128}));
    EXPECT_EQ(webcam.getControlRange(int(WebcamProp::Focus)), WebcamControlRange());
    EXPECT_TRUE(webcam.getAutoWhiteBalance());
    EXPECT_TRUE(webcam.getAutoFocus());
    // False says that no camera took the setting, yet the value is stored and read back.
    EXPECT_FALSE(webcam.setAutoFocus(false));
    EXPECT_FALSE(webcam.getAutoFocus()) << "the last value set";
    EXPECT_EQ(webcam.getExposure(), 0);
    const WebcamControlsVisibility shown = webcam.controlsVisibility();
    EXPECT_TRUE(shown.brightness && shown.contrast && shown.saturation);
    EXPECT_FALSE(shown.focus || shown.exposure || shown.autoExposure);
    webcam.refreshResolutions();
    EXPECT_EQ(webcam.resolutions, (QList<QSize>{{640, 480}, {1280, 720}, {1920, 1080}}));
    // A new facade asks for 1280 by 720, the second entry of this fallback list. Changing the
    // width alone gives 800 by 720, which is not listed.
    EXPECT_EQ(webcam.indexOfResolution(), 1);
    webcam.width = 800;
    EXPECT_EQ(webcam.indexOfResolution(), -1);
}

TEST_F(WebcamCaptureFake, FacadeHandsOutPicturesAndUsesTheCamerasOwnControls) {
    fake->controls[WebcamProp::Brightness] = {{true, false, -64, 64, 1, 0}, 0, false};
    Webcam webcam;
    ASSERT_EQ(webcam.getWebcams().size(), 2);
    // Sets the choice directly, without opening anything; the first request for a picture does
    // that.
    webcam.selectedIndex = 1;
    webcam.name = QStringLiteral("Doc Cam");
    webcam.id = QStringLiteral("/dev/video6");
    webcam.refreshResolutions();
    EXPECT_EQ(webcam.resolutions, (QList<QSize>{{320, 240}}));
    const QImage picture = webcam.getWebcamImage();
    ASSERT_FALSE(picture.isNull()) << "opened on demand";
    EXPECT_EQ(picture.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(QSize(webcam.frameWidth, webcam.frameHeight), picture.size());

    // The result is not needed; the flags read next tell which adjustments the camera makes
    // itself. The fake has a brightness control but none for contrast.
    webcam.controlsVisibility();
    EXPECT_TRUE(webcam.cameraBrightness);
    EXPECT_FALSE(webcam.cameraContrast);
    EXPECT_EQ(webcam.getControlRange(int(WebcamProp::Brightness)),
              (WebcamControlRange{true, false, -64, 64, 1, 0}));
    webcam.setBrightness(30);
    EXPECT_EQ(fake->controls[WebcamProp::Brightness].value, 30);
    EXPECT_EQ(webcam.getWebcamImage().pixel(0, 0), qRgba(255, 0, 0, 255))
        << "the camera brightens, not the arithmetic";
    webcam.setContrast(64);
    // Contrast is left to software, so 255 * 64 / 128 = 127.5 is rounded to 128.
    EXPECT_EQ(webcam.getWebcamImage().pixel(0, 0), qRgba(128, 0, 0, 255));

    // MJPG preference: the same value does nothing, a new one restarts.
    const int starts = fake->starts;
    // The preference is on from the start, which makes this the call that changes nothing.
    webcam.setUseMjpg(true);
    EXPECT_EQ(fake->starts, starts);
    webcam.setUseMjpg(false);
    EXPECT_EQ(fake->starts, starts + 1);
    webcam.releaseWebcam();
    webcam.setUseMjpg(true);
    EXPECT_EQ(fake->starts, starts + 1) << "closed: only stored";
    EXPECT_TRUE(webcam.useMjpg);
}

TEST_F(WebcamCaptureFake, FacadeFindsAStoredCameraByIdThenByName) {
    Webcam webcam;
    // The stored id is gone; its name now belongs to the second camera.
    webcam.id = QStringLiteral("/dev/video0");
    webcam.name = QStringLiteral("Doc Cam");
    ASSERT_TRUE(webcam.openWebcam(0));
    // The unknown id does not lead to a search by name: position 0 wins, and the stored id is
    // replaced by that camera's.
    EXPECT_EQ(webcam.id, QStringLiteral("/dev/video4")) << "with an id, the given position";
    EXPECT_EQ(webcam.selectedIndex, 0);
    webcam.clearWebcam();
    EXPECT_EQ(webcam.selectedIndex, -1);
    // Clearing removed the stored id, so this time the name decides and the position passed to the
    // open is overruled.
    webcam.name = QStringLiteral("Doc Cam");
    ASSERT_TRUE(webcam.openWebcam(0));
    EXPECT_EQ(webcam.id, QStringLiteral("/dev/video6")) << "without one, the name";
    // This is the place in the list, 1, and not the camera's own index of 2.
    EXPECT_EQ(webcam.selectedIndex, 1);
    webcam.clearWebcam();
    // With id and name both cleared the position alone counts, and the list has two cameras.
    EXPECT_FALSE(webcam.openWebcam(5)) << "a position outside the list";
}

} // namespace
