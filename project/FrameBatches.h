#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "io/XmlReader.h"

class Layer;
class MorphReadBudget;
class Utilities;

// How a layer's frames are read: handed in batches to worker threads, or
// each read by the body's reader as it comes.
struct FrameReading {
    // Worker threads; 0 reads every frame on the caller's thread.
    int threads = 0;
    // Bytes of frames a worker takes at a time.
    qsizetype batchBytes = 128 * 1024;

    // At most three workers, where the machine has cores to spare.
    static FrameReading forMachine();
};

// Frames taken whole from the body's reader (XmlReader::takeElement), read
// on worker threads, each batch by a reader of its own, and given to the
// layer in the body's order. The result and any error are the ones reading
// them in turn gives: a batch whose frames need the caller's thread (custom
// brush references, drawings placed through the utilities), or whose morph
// lists the read's budget cannot grant whole where the batch stands in the
// body, is read again there, in turn.
class FrameBatches {
public:
    FrameBatches(Layer& layer, Utilities* utilities, const FrameReading& reading);
    ~FrameBatches();
    FrameBatches(const FrameBatches&) = delete;
    FrameBatches& operator=(const FrameBatches&) = delete;

    // Adds frame `number`, taken from the reader. False when a frame read
    // before failed: its error is then the reader's.
    bool add(XmlReader& reader, int number, const XmlReader::TakenElement& frame);
    // Reads every frame added and gives them to the layer. False, with the
    // first failing frame's error on the reader, when one failed; that error
    // stands before any the reader met since.
    bool finish(XmlReader& reader);

    struct Batch;

private:
    void dispatch();
    void work();
    // Reads a batch no worker has taken yet, on the caller's thread as a
    // worker would; false when there is none.
    bool readWaiting();
    // Marks a batch read, letting go of the bytes it no longer needs.
    // Called holding m_mutex.
    void release(Batch& batch);
    // Gives the front batch's frames to the layer; false when it failed.
    bool merge(XmlReader& reader);

    Layer& m_layer;
    Utilities* m_utilities;
    FrameReading m_reading;
    // The read's morph budget, charged with each batch's draws in the body's
    // order; null when the read has none.
    MorphReadBudget* m_morphBudget;
    // What the workers may still draw: the budget's entries less their
    // draws not yet charged, so that together they never make more lists
    // than the read allows.
    std::atomic<qsizetype> m_morphPool;
    std::shared_ptr<Batch> m_filling;
    std::deque<std::shared_ptr<Batch>> m_sent; // in the body's order
    std::mutex m_mutex;
    std::condition_variable m_work;               // a batch waits, or the workers stop
    std::condition_variable m_done;               // a batch is read
    std::deque<std::shared_ptr<Batch>> m_waiting; // not yet taken by a worker
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
