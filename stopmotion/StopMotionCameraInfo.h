#pragma once

#include <QColor>
#include <QString>

class XmlReader;
class XmlWriter;

// The camera that made a project's captures, so that reopening the project
// reconnects the same webcam or DSLR with the same settings. A fresh record
// is invalid.
struct StopMotionCameraInfo {
    bool valid = false;
    bool webcam = false;
    // The webcam's name or the DSLR's product name.
    QString cameraName;
    // Webcams only.
    QString cameraId;
    int resolutionX = 0;
    int resolutionY = 0;
    // The DSLR's settings as the camera's display texts.
    QString aperture;
    QString shutterSpeed;
    QString iso;
    QString pictureStyle;
    QString imageQuality;
    QString whiteBalance;
    QString colorTemperature;
    QString exposureCompensation;
    int liveViewOffset = 0;
    int focusCheckLocationX = 0;
    int focusCheckLocationY = 0;

    friend bool operator==(const StopMotionCameraInfo&, const StopMotionCameraInfo&) = default;
};

// The capture options a project keeps; the defaults are a new scene's.
struct StopMotionOptions {
    int reviewTime = 0;
    // Frames per capture, 1..8.
    int exposeAs = 1;
    bool blackScreen = false;
    bool useScreen[3] = {false, false, false};
    QColor screenColor[3] = {QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0)};
    bool chromaKeyEnabled = false;
    QColor chromaKeyColor{0, 180, 0};
    double chromaKeyTolerance = 0.25;
    double chromaKeySoftness = 0.08;

    friend bool operator==(const StopMotionOptions&, const StopMotionOptions&) = default;
};

// "CameraInfo": the webcam form or the DSLR form as the record says;
// nothing for an invalid record.
void writeCameraInfoXml(XmlWriter& writer, const StopMotionCameraInfo& info);
// From a fresh record; valid exactly when a camera name was read. Unknown
// children are skipped.
StopMotionCameraInfo readCameraInfoXml(XmlReader& reader);
void writeOptionsXml(XmlWriter& writer, const StopMotionOptions& options);
// Missing values keep their defaults; numbers are clamped into range.
StopMotionOptions readOptionsXml(XmlReader& reader);
