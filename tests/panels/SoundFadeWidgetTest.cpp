/*
 * Checks a sound fade editor through its numbers: milliseconds go in by setFades or by mouse
 * events sent straight to the widget, and handle positions, kept values and fadesChanged signals
 * are read back. A small editor struct fixes the size and duration, so the expected pixels can be
 * worked out by hand. A drag is sent as press, move and release in that order, since the end of it
 * is reported on release. Captions are checked by rendering into a paint device that stores text
 * and fonts instead of pixels.
 */
#include "panels/SoundFadeWidget.h"

#include "SoundTracks.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QSignalSpy>
#include <QToolTip>

#include <gtest/gtest.h>

#include <climits>
#include <utility>

namespace {

// Delivers the event synchronously, so the widget has handled it when this returns, and the event
// can live on the stack because sendEvent takes no ownership. `buttons` is what is held after the
// event, so a release passes Qt::NoButton while the changed button stays the left one.
void mouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// 10,000 ms across a 200 px strip: 50 ms a pixel.
struct Editor {
    Editor() {
        // The strip is 16 px narrower than the widget, so a width of 216 gives the 200 px that the
        // expected positions rest on.
        widget.resize(216, 58);
        widget.setDurationMs(10000);
    }
    // Presses at this height land in the strip; the ramp triangle is reached below it, at bottom()
    // + 8.
    int y() const { return widget.waveRect().center().y(); }
    SoundFadeWidget widget;
};

TEST(SoundFadeWidget, FadesKeepTheirHandlesApart) {
    Editor e;
    // Stops here if the margins change, since the figures below would then fail for a reason that
    // has nothing to do with fades.
    ASSERT_EQ(e.widget.waveRect().width(), 200);
    QSignalSpy changed(&e.widget, &SoundFadeWidget::fadesChanged);
    e.widget.setFades(2000, 0, 0, 0);
    EXPECT_EQ(e.widget.fadeInX(), e.widget.waveRect().left() + 40);
    e.widget.setFades(2000, 9900, 0, 0);
    // The fade-in ends at 2000 ms and 250 ms, or 5 px, must stay between the fades: 10000 - 2000 -
    // 250 = 7750.
    EXPECT_EQ(e.widget.fadeOutMs(), 7750);
    // 4 rather than 5 because QRect::right() is left + 199: 7750 ms is 155 px, and 199 - 155 = 44,
    // against 40 for the fade-in.
    EXPECT_EQ(e.widget.fadeOutX(), e.widget.fadeInX() + 4);
    EXPECT_EQ(changed.count(), 2);

    // A stored ramp of 0 stays 0 and is only resolved to the full fade by effectiveFadeInRamp(),
    // so the kept and effective values are checked separately.
    const std::tuple<int, int, int, int> ramps[] = {
        // fade, ramp asked, ramp kept
        {1000, 3000, 1000, 1000}, // cut to the fade
        {0, 500, 0, 0},           // no fade, no ramp
        {1000, 0, 0, 1000},       // 0: the whole fade is the ramp
    };
    for (const auto& [fade, asked, kept, effective] : ramps) {
        Editor r;
        r.widget.setFades(fade, 0, asked, 0);
        EXPECT_EQ(r.widget.fadeInRampMs(), kept) << fade << " " << asked;
        EXPECT_EQ(r.widget.effectiveFadeInRamp(), effective) << fade << " " << asked;
    }
}

TEST(SoundFadeWidget, ThePlayheadStaysWithinTheLength) {
    SoundFadeWidget widget;
    widget.resize(216, 58);
    EXPECT_EQ(widget.durationMs(), 1) << "without a duration, at least 1 ms";
    widget.setDurationMs(1000);
    widget.setPlayheadMs(-5);
    // A negative position is stored as -1, the same value clearPlayhead() leaves, not as -5 or 0.
    EXPECT_EQ(widget.playheadMs(), -1);
    widget.setPlayheadMs(5000);
    EXPECT_EQ(widget.playheadMs(), 1000) << "clamped to the length";
    widget.clearPlayhead();
    EXPECT_EQ(widget.playheadMs(), -1);
}

TEST(SoundFadeWidget, DraggingAHandleReportsStepsThenTheEnd) {
    Editor e;
    // Puts the handle at left + 20. The ramp is given as 0, so the whole 1000 ms fade is the curve
    // when the drag begins.
    e.widget.setFades(1000, 0, 0, 0);
    QSignalSpy changed(&e.widget, &SoundFadeWidget::fadesChanged);
    // A press in the strip nearer the fade-in handle takes it there.
    const QPoint start(e.widget.waveRect().left() + 30, e.y());
    // The press alone moves the handle: 30 px at 50 ms is 1500 ms, and the first signal goes out
    // before any move.
    mouse(&e.widget, QEvent::MouseButtonPress, start, Qt::LeftButton);
    EXPECT_EQ(e.widget.fadeInMs(), 1500);
    EXPECT_EQ(e.widget.fadeInRampMs(), 1000) << "the curve keeps its length; silence grows";
    EXPECT_TRUE(QToolTip::isVisible());
    mouse(&e.widget, QEvent::MouseMove, start + QPoint(20, 0), Qt::LeftButton);
    // 20 px further is left + 50, or 2500 ms. With the ramp held at 1000 ms, the first 1500 ms are
    // silent.
    EXPECT_EQ(e.widget.fadeInMs(), 2500);
    EXPECT_EQ(e.widget.fadeInRampMs(), 1000);
    mouse(&e.widget, QEvent::MouseButtonRelease, start + QPoint(20, 0), Qt::NoButton);
    EXPECT_FALSE(QToolTip::isVisible());
    // One signal each for press, move and release. The fifth argument is true while the drag goes
    // on and false for the final report, so a listener can tell steps from the finished edit.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_TRUE(changed.at(1).at(4).toBool());
    EXPECT_FALSE(changed.at(2).at(4).toBool());

    // A press and release on the handle where it is still reports the end.
    const QPoint handle(e.widget.fadeInX(), e.y());
    // This press changes no value and so emits nothing; the single extra signal comes from the
    // release.
    mouse(&e.widget, QEvent::MouseButtonPress, handle, Qt::LeftButton);
    mouse(&e.widget, QEvent::MouseButtonRelease, handle, Qt::NoButton);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_FALSE(changed.last().at(4).toBool());
}

TEST(SoundFadeWidget, TheRampTriangleShortensTheCurve) {
    Editor e;
    e.widget.setFades(2000, 0, 0, 0);
    // With a ramp of 0 the curve fills the fade, so the triangle starts at the strip's left edge.
    const QPoint triangle(e.widget.fadeInRampX(), e.widget.waveRect().bottom() + 8);
    ASSERT_EQ(e.widget.hitTest(triangle), SoundFadeWidget::FadeInRampHandle);
    mouse(&e.widget, QEvent::MouseButtonPress, triangle, Qt::LeftButton);
    // 30 px to the right moves the start of the curve to 1500 ms. The fade still ends at 2000 ms,
    // which leaves a ramp of 500 ms.
    mouse(&e.widget, QEvent::MouseMove, triangle + QPoint(30, 0), Qt::LeftButton);
    mouse(&e.widget, QEvent::MouseButtonRelease, triangle + QPoint(30, 0), Qt::NoButton);
    EXPECT_EQ(e.widget.fadeInMs(), 2000);
    EXPECT_EQ(e.widget.fadeInRampMs(), 500);
}

TEST(SoundFadeWidget, DoubleClickClearsBothFades) {
    Editor e;
    QSignalSpy changed(&e.widget, &SoundFadeWidget::fadesChanged);
    const QPoint middle = e.widget.waveRect().center();
    mouse(&e.widget, QEvent::MouseButtonDblClick, middle, Qt::LeftButton);
    EXPECT_EQ(changed.count(), 0) << "nothing to clear";
    e.widget.setFades(1000, 2000, 300, 400);
    // Drops the signal that setFades emitted, so that the count below belongs to the double click.
    changed.clear();
    mouse(&e.widget, QEvent::MouseButtonDblClick, middle, Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    // Clearing is reported once, with both fades and both ramps at 0 and the last argument false,
    // as at the end of a drag.
    EXPECT_EQ(changed.at(0), (QList<QVariant>{0, 0, 0, 0, false}));
}

TEST(SoundFadeWidget, TheEnvelopeRunsFromSilenceToFullAndBack) {
    Editor e;
    e.widget.setFades(2000, 2000, 1000, 0);
    const QRect w = e.widget.waveRect();
    const QPolygonF envelope = e.widget.envelopePolygon();
    // The curve is inset 1.5 px from the strip's edges. Widget y grows downwards, so silence has
    // the larger y and the peak is found with min_element.
    const double silence = w.bottom() - 1.5;
    const double full = w.top() + 1.5;
    EXPECT_EQ(envelope.first(), QPointF(w.left(), silence));
    // The ramp begins at 2000 - 1000 = 1000 ms, or 20 px in, and the line must stay flat until
    // there.
    EXPECT_EQ(envelope[1], QPointF(e.widget.fadeInRampX(), silence)) << "silent before the ramp";
    const auto top = std::min_element(envelope.begin(), envelope.end(),
                                      [](QPointF a, QPointF b) { return a.y() < b.y(); });
    EXPECT_NEAR(top->y(), full, 1e-9);
    // The last point repeats the first, which closes the polygon for filling.
    EXPECT_EQ(envelope.last(), QPointF(w.left(), silence));
}

TEST(SoundFadeWidget, DrawsTheWaveformOfItsOwnCopyOfTheTrack) {
    std::vector<qint16> samples(1000, 0);
    // At 1000 samples over 200 px a column covers 5 samples, so the burst fills columns 100 to
    // 119. Alternating signs give each of those columns a high and a low peak.
    for (std::size_t i = 500; i < 600; ++i)
        samples[i] = qint16(i % 2 ? 12000 : -12000);
    auto track = makeSoundTrack16(1000, 1, samples);
    Editor e;
    e.widget.setDurationMs(1000);
    e.widget.setSoundTrack(track.get());
    // The track is freed before anything is drawn, so the widget must not rely on the caller's
    // pointer after setSoundTrack.
    track.reset();
    const QRect w = e.widget.waveRect();
    e.widget.updateWaveformImage(w);
    const QImage& image = e.widget.waveformImage();
    ASSERT_FALSE(image.isNull());
    // Counts the pixels of a column that are not fully transparent, which gives the height of the
    // waveform there.
    const auto inkedRows = [&image](int x) {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y)
            rows += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        return rows;
    };
    EXPECT_GT(inkedRows(110), 10) << "the loud part in the middle";
    EXPECT_LE(inkedRows(20), 2) << "silence stays on the centre line";

    const auto silent = makeSoundTrack16(1000, 1, std::vector<qint16>(1000, 0));
    e.widget.setSoundTrack(silent.get());
    e.widget.updateWaveformImage(w);
    // A wholly silent track still has an image but not even a centre line in it; a null track,
    // below, has no image at all.
    for (int x = 0; x < w.width(); x += 10)
        EXPECT_EQ(inkedRows(x), 0) << "a silent track draws no waveform";
    e.widget.setSoundTrack(nullptr);
    e.widget.updateWaveformImage(w);
    EXPECT_TRUE(e.widget.waveformImage().isNull());
}

// A paint device that keeps each piece of text drawn on it with its font.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size)
        : m_size(size) {}
    // The function is const but must hand out a non-const engine, which is why m_engine is
    // mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QList<std::pair<QString, QFont>>& texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Millimetres at 96 dpi, in whole numbers: 216 px * 254 / 960 gives 57. They have to
            // agree with the dpi values below.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt reads this metric as a fixed-point ratio, so 1 has to be multiplied by its scale
            // factor.
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Claims every feature and ignores shapes and pixmaps. Text reaches drawTextItem as a string
    // with its font, where the base class would turn it into paths.
    struct Engine : QPaintEngine {
        Engine()
            : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override {
            texts.append({item.text(), item.font()});
        }
        Type type() const override { return User; }
        QList<std::pair<QString, QFont>> texts;
    };
    QSize m_size;
    mutable Engine m_engine;
};

// The captions are a step smaller than the widget's font, whichever size it
// carries; the program's font is sized in pixels, which once made them 7 pt.
TEST(SoundFadeWidget, CaptionsAreAStepUnderTheWidgetFont) {
    QFont pixels;
    pixels.setPixelSize(12);
    QFont points;
    points.setPointSizeF(10);
    for (const QFont& font : {pixels, points}) {
        Editor e;
        e.widget.setFont(font);
        TextRecorder recorder(e.widget.size());
        e.widget.render(&recorder);
        QStringList drawn;
        for (const auto& [text, captionFont] : recorder.texts()) {
            drawn << text;
            // A QFont carries either a pixel or a point size and returns -1 for the other, so the
            // -1 below proves that the caption kept the widget's unit.
            if (font.pixelSize() > 0) {
                EXPECT_EQ(captionFont.pixelSize(), 11) << text.toStdString();
            } else {
                EXPECT_EQ(captionFont.pixelSize(), -1) << text.toStdString();
                EXPECT_DOUBLE_EQ(captionFont.pointSizeF(), 9) << text.toStdString();
            }
        }
        // Also catches a render that drew no text, which the loop above would let pass.
        EXPECT_EQ(drawn, QStringList({QStringLiteral("In"), QStringLiteral("Out")}));
    }
}

} // namespace
