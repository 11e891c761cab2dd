#pragma once

#include <QPointF>
#include <QtGlobal>

// One sample of a pen read from the platform, handed to whoever routes pen
// input (the canvas, or widgets the pen acts on as a mouse).
struct PenSample {
    enum Kind { Tip = 1, Eraser = 2 };
    enum Phase { Down = 0, Move = 1, Up = 2, Cancel = 3, Leave = 4 };

    int kind = Tip;
    int phase = Move;
    // Global logical screen coordinates.
    QPointF globalPos;
    bool inContact = false;
    // The first side button (the right button) and the second (the middle).
    bool barrel = false;
    bool middleButton = false;
    bool eraser = false;
    double pressure = 0.0; // 0..1
    double tiltX = 0.0;
    double tiltY = 0.0;
    double rotation = 0.0;
    // Microseconds; 0 for samples made up rather than read.
    qint64 timestampUs = 0;
    quint64 pointerId = 0;
};

// Receives pen samples; true when the sample was used.
class PointerSink {
public:
    virtual ~PointerSink() = default;
    virtual bool handlePenSample(const PenSample& sample) = 0;
};

// A source of pen samples from the platform.
class PenInputBackend {
public:
    virtual ~PenInputBackend() = default;
    virtual bool start() = 0;
    virtual void stop() = 0;
};

// Whether the platform pen backend may run: "ZELK_NATIVE_PEN" set to exactly
// "0" turns it off.
bool nativePenEnabled();
// The pen backend for the sink, read from Qt's tablet events; null when it
// is turned off, and the canvas then reads the tablet events itself. Owned
// by the caller.
PenInputBackend* createPenInputBackend(PointerSink* sink);
