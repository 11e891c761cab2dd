#pragma once

#include <QImage>
#include <QPolygonF>
#include <QWidget>

#include <memory>

class TSoundTrack;

// Edits a sound's fade-in and fade-out over a picture of its waveform: a
// handle at each end marks where the fade ends or begins, a triangle below
// sets the length of each fade's curved ramp. All times in whole ms; a ramp
// of 0 makes the whole fade the ramp. A double-click clears both fades.
class SoundFadeWidget : public QWidget {
    Q_OBJECT

public:
    enum Handle { NoHandle, FadeInHandle, FadeOutHandle, FadeInRampHandle, FadeOutRampHandle };

    explicit SoundFadeWidget(QWidget* parent = nullptr);
    ~SoundFadeWidget() override;

    // The setters may report when clamping changes a value; owners block
    // the signals around them.
    void setDurationMs(int ms);
    void setFades(int fadeIn, int fadeOut, int fadeInRamp, int fadeOutRamp);
    // Keeps its own copy of the track, or none for null.
    void setSoundTrack(const TSoundTrack* track);
    // Negative hides the playhead.
    void setPlayheadMs(int ms);
    void clearPlayhead();

    int fadeInMs() const { return m_fadeIn; }
    int fadeOutMs() const { return m_fadeOut; }
    int fadeInRampMs() const { return m_fadeInRamp; }
    int fadeOutRampMs() const { return m_fadeOutRamp; }
    int playheadMs() const { return m_playhead; }
    const QImage& waveformImage() const { return m_waveform; }

    // The waveform strip.
    QRect waveRect() const;
    // The length positions scale against: the duration, else the longer
    // fade (at least 1 ms).
    int durationMs() const;
    int msToPx(int ms) const;
    int pxToMs(int px) const;
    int effectiveFadeInRamp() const;
    int effectiveFadeOutRamp() const;
    int fadeInX() const;
    int fadeOutX() const;
    int fadeInRampX() const;
    int fadeOutRampX() const;
    Handle hitTest(const QPoint& point) const;
    QPolygonF envelopePolygon() const;
    // Draws the waveform picture for the strip's width when it is stale.
    void updateWaveformImage(const QRect& strip);

signals:
    void fadesChanged(int fadeInMs, int fadeOutMs, int fadeInRampMs, int fadeOutRampMs,
                      bool dragging);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int clampFadeIn(int ms) const;
    int clampFadeOut(int ms) const;
    void applyFades(int fadeIn, int fadeOut, int fadeInRamp, int fadeOutRamp, bool dragging);
    void dragTo(int x);
    void showFadeToolTip();
    void paintFadeHandle(QPainter& painter, int x) const;
    void paintRampHandle(QPainter& painter, int x) const;

    int m_fadeIn = 0;
    int m_fadeOut = 0;
    int m_fadeInRamp = 0;
    int m_fadeOutRamp = 0;
    int m_duration = 0;
    std::unique_ptr<TSoundTrack> m_track;
    QImage m_waveform;
    int m_imageWidth = -1;
    int m_playhead = -1;
    Handle m_dragHandle = NoHandle;
    bool m_pressed = false;
};
