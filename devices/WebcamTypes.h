#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>

// One entry of a camera list: friendly name, id (the device's stable
// address, the name when it has none) and position in the enumeration.
struct WebcamDevice {
    QString name;
    QString id;
    int index = 0;
    bool operator==(const WebcamDevice&) const = default;
};

// The camera controls, by kind.
enum class WebcamProp {
    Focus = 0,
    Exposure = 1,
    Brightness = 2,
    Contrast = 3,
    Gain = 4,
    Saturation = 5,
    WhiteBalance = 6,
    Sharpness = 7,
    BacklightCompensation = 8,
};

struct WebcamControlRange {
    bool supported = false;
    bool autoSupported = false;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
    bool operator==(const WebcamControlRange&) const = default;
};

struct WebcamCapabilities {
    bool focus = false, autoFocus = false, exposure = false, brightness = false, contrast = false,
         gain = false, saturation = false, whiteBalance = false, autoWhiteBalance = false,
         sharpness = false, backlight = false;
};

// How a camera's frames are laid out. Bgrx is four bytes a pixel in the
// order B, G, R, X.
enum class WebcamPixelFormat { Other, Bgrx, Nv12, Yuyv, Mjpg };

// One native video type of a camera.
struct VideoTypeEntry {
    std::uint32_t index = 0;
    std::uint32_t width = 0, height = 0;
    WebcamPixelFormat subtype = WebcamPixelFormat::Other;
    std::uint32_t fpsNumerator = 0, fpsDenominator = 1;
};

// The layout of the frames being delivered; stride is bytes a row (0 when
// unknown, negative for rows stored bottom-up).
struct SampleFormat {
    WebcamPixelFormat subtype = WebcamPixelFormat::Other;
    std::uint32_t width = 0, height = 0;
    std::int32_t stride = 0;
};
