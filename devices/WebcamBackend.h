#pragma once

#include "devices/WebcamTypes.h"

#include <memory>

// Receives one camera's frames on the backend's delivery thread.
class WebcamSampleSink {
public:
    virtual ~WebcamSampleSink() = default;
    // One frame; the bytes are valid for the call only.
    virtual void sampleArrived(const unsigned char* data, qsizetype length,
                               const SampleFormat& format) = 0;
    // A delivery that failed, with the backend's code.
    virtual void sampleFailed(std::uint32_t code) = 0;
};

// The platform's cameras: Qt Multimedia by default, a fake in tests. Called
// from the GUI thread; only the sink is called from elsewhere.
class WebcamBackend {
public:
    virtual ~WebcamBackend() = default;
    virtual QList<WebcamDevice> enumerateDevices() = 0;
    // The native types of a device, in the device's order; index is the
    // position in that order.
    virtual QList<VideoTypeEntry> videoTypes(const WebcamDevice& device) = 0;
    // Starts delivering frames of the type to the sink; false when the
    // device refuses. Stops a delivery started before.
    virtual bool start(const WebcamDevice& device, const VideoTypeEntry& type,
                       WebcamSampleSink* sink) = 0;
    // Returns once no call into the sink runs or will run.
    virtual void stop() = 0;

    // Camera controls of the started device; false when it has none of the
    // kind or the call fails. automatic is the paired automatic mode.
    virtual bool controlRange(WebcamProp kind, WebcamControlRange& range) = 0;
    virtual bool getControl(WebcamProp kind, int& value, bool& automatic) = 0;
    virtual bool setControl(WebcamProp kind, int value, bool automatic) = 0;
};

// The Qt Multimedia cameras, with V4L2 for the controls.
std::shared_ptr<WebcamBackend> createQtWebcamBackend();

// The backend captures use from their next open; null brings back the Qt
// Multimedia one.
std::shared_ptr<WebcamBackend> webcamBackend();
void setWebcamBackend(std::shared_ptr<WebcamBackend> backend);
