#pragma once

#include <QImage>
#include <QSize>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QOpenGLFunctions;
class QThread;

// Reads finished export frames back on a thread of its own, through a
// context sharing the canvas's, so that the next frame renders while the
// last one is read: a software rasteriser's read waits for all the work
// issued on its context, and the canvas's context is busy with the next
// frame. Frames render into a ring of targets, each reused only once read;
// the pictures reach their callbacks in the order they were handed in.
class ExportFrameReader {
public:
    using Deliver = std::function<void(const QImage&)>;

    // Made while `share` is current on the GUI thread; without a shared
    // context the reader is not valid and reads nothing.
    ExportFrameReader(QOpenGLContext* share, int targets);
    // Waits for the reads under way; `share` must be current, for the targets.
    ~ExportFrameReader();
    ExportFrameReader(const ExportFrameReader&) = delete;
    ExportFrameReader& operator=(const ExportFrameReader&) = delete;

    bool isValid() const { return m_valid; }

    // A target of the size that no read uses, made in the current context
    // (the shared one); waits while every target is being read.
    QOpenGLFramebufferObject* freeTarget(const QSize& size);
    // Reads `target` once the GL work issued so far is done; the target is
    // free again afterwards.
    void read(QOpenGLFramebufferObject* target, Deliver deliver);
    // Hands a picture read already in line with the reads before it and
    // frees its target.
    void hand(QOpenGLFramebufferObject* target, const QImage& picture, Deliver deliver);
    // Frees a target that will not be read after all.
    void giveBack(QOpenGLFramebufferObject* target);
    // Waits until every picture handed in reached its callback.
    void waitForAll();

private:
    struct Job;
    struct Slot {
        std::unique_ptr<QOpenGLFramebufferObject> target;
        bool busy = false;
    };
    void readWaiting();
    void queue(Job job);

    std::unique_ptr<QOffscreenSurface> m_surface;
    QThread* m_thread = nullptr;
    bool m_valid = false;
    const int m_targetCount;
    std::vector<Slot> m_slots;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    int m_pending = 0;
    bool m_started = false;
    bool m_stopping = false;
};

// The target's pixels as ARGB32_Premultiplied, top row first; null when the
// driver refuses the read. The target's framebuffer is bound.
QImage readTopRowFirst(QOpenGLFunctions* gl, const QSize& size);
