#pragma once

#include "motion/MotionSample.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QThread;
struct MotionTrackerState;

// Turns camera frames into body and face landmark samples on a worker
// thread, through the landmark runtime found beside the program. Callers on
// the GUI thread push the newest frame; the worker analyses only the newest
// one, publishes the sample, a preview and a status line, then announces
// them with `sampleReady` on the GUI thread.
class MotionTracker : public QObject {
    Q_OBJECT

public:
    // The process-wide tracker, made on first use (GUI thread).
    static MotionTracker& instance();

    // A tracker of its own with a waiting worker; the runtime is loaded on
    // the first frame analysed.
    MotionTracker();
    // Stops, wakes and joins the worker; never frees state it still uses.
    ~MotionTracker() override;

    // Replaces any waiting frame; ignored while inactive or for a null frame.
    void pushFrame(const QImage& frame);
    // Off drops a waiting frame but lets a running analysis publish.
    void setActive(bool on);
    bool isActive() const;
    // Takes effect with the next frame the worker takes.
    void setMirrored(bool on);

    MotionSample latestSample() const;
    QImage previewImage() const;
    QString statusText() const;
    // The runtime is loaded and has analysed a frame.
    bool isReady() const;
    // No runtime lies beside the program; known from construction on.
    bool runtimeMissing() const;

signals:
    void sampleReady();

private:
    MotionTrackerState* m_state = nullptr;
    QThread* m_thread = nullptr;
};

// What the landmark runtime analyses: the frame at most 480 pixels on its
// longer side (nearest pixels, aspect kept), flipped when mirrored, as rows
// of packed RGB bytes, red first. Empty for a null frame.
struct TrackerImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};
TrackerImage packTrackerFrame(const QImage& frame, bool mirrored);

// The first of the files that exists, by absolute path, looking in the
// program's folder and then its "mediapipe" folder, each name in order
// within a folder; empty when none does. Nothing else is searched: no
// working folder, no library path, no environment.
QString findMotionRuntimeFile(const QStringList& names);
