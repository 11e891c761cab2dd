#pragma once

#include <QImage>
#include <QString>

// What the stills camera asks of the capture session it serves: the live-view
// state it shares, where its shots are downloaded, and where its pictures go.
// The session installs itself on the camera, so the device layer needs
// nothing above it.
class DslrSession {
public:
    virtual ~DslrSession() = default;

    // 0 off, 1 asked for, 2 showing pictures.
    virtual int dslrLiveViewState() const = 0;
    virtual void setDslrLiveViewState(int state) = 0;
    virtual void toggleDslrLiveView() = 0;
    virtual void dslrCamerasChanged() = 0;
    virtual void takeDslrLiveImage(const QImage& image) = 0;
    virtual void takeDslrShot(const QImage& image) = 0;
    // The download names of the next shot: a JPEG path and a raw file's base.
    virtual QString dslrJpegPath() const = 0;
    virtual QString dslrRawBase() const = 0;
};
