#pragma once

#include "motion/MotionSample.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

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
    // Takes effect with the next frame the worker takes.
    void setMirrored(bool on);

    MotionSample latestSample() const;
    QImage previewImage() const;
    QString statusText() const;
    // The runtime is loaded and has analysed a frame.
    bool isReady() const;

signals:
    void sampleReady();

private:
    MotionTrackerState* m_state = nullptr;
    QThread* m_thread = nullptr;
};

// The first of the files that exists, by absolute path, looking in the
// program's folder and then its "mediapipe" folder, each name in order
// within a folder; empty when none does. Nothing else is searched: no
// working folder, no library path, no environment.
QString findMotionRuntimeFile(const QStringList& names);
