#pragma once

#include "devices/MfVideoExporter.h"

#include <QImage>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// An MP4 export whose frames are encoded in order on a thread of its own,
// so that the next frames render while the encoder works. At most
// `capacity` frames wait; handing in another waits for room, which bounds
// the memory an export holds whatever the encoder's pace.
class VideoEncodeQueue {
public:
    // Takes a started export.
    VideoEncodeQueue(MfVideoExporter::Handle video, int capacity);
    // Aborts an export that was not finished.
    ~VideoEncodeQueue();
    VideoEncodeQueue(const VideoEncodeQueue&) = delete;
    VideoEncodeQueue& operator=(const VideoEncodeQueue&) = delete;

    // Queues the next frame; false, with the encoder's words, once encoding
    // failed, and false after finish or abort.
    bool push(const QImage& frame, QString* error = nullptr);
    // Encodes the frames still waiting and finishes the file.
    bool finish(QString* error = nullptr);
    // Drops the waiting frames and the unfinished file; waits only for the
    // frame being encoded.
    void abort();

    int encodedFrames() const;
    // The most frames that waited at once.
    int mostWaiting() const;

private:
    void encodeWaiting();
    void stopThread();

    MfVideoExporter::Handle m_video;
    const int m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QImage> m_waiting;
    bool m_closed = false;
    bool m_dropping = false;
    bool m_failed = false;
    QString m_error;
    int m_encoded = 0;
    int m_mostWaiting = 0;
    std::thread m_thread;
};
