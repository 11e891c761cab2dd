#pragma once

#include "stopmotion/StopMotionCameraInfo.h"
#include "stopmotion/paths/MotionPath.h"

#include <QString>

class XmlReader;
class XmlWriter;

// The stop-motion state a project body carries ("StopMotionCaptures",
// "CameraInfo", "StopMotionOptions" and "Drawings"), kept as read so that it
// survives a load and a save; the capture session takes its values from here.
struct StopMotionSections {
    // The folder of the captured frames; empty when the project has none.
    QString captureRoot;
    // The frame the next capture fills.
    int cameraAt = 0;
    // The other folder the file named, whose place the project's own took;
    // empty when it named its own.
    QString foreignRoot;
    // A backup, which lies apart from its project: its captures are copied
    // from the folder it named into the folder of unsaved captures.
    bool recovered = false;
    StopMotionCameraInfo cameraInfo;
    StopMotionOptions options;
    // The file had the options section, or the scene has options to keep.
    bool hasOptions = false;
    // The motion paths ("Drawings"); hasPaths when the file had the
    // element or the scene has paths, so that an empty one is kept.
    std::vector<MotionPath> paths;
    bool hasPaths = false;

    friend bool operator==(const StopMotionSections&, const StopMotionSections&) = default;
};

// The only capture folder a project may name: "<name>_StopMotion" beside it.
QString stopMotionFolderFor(const QString& projectPath);

// Writes the sections in body order, each only when it holds something.
void writeStopMotionSectionsXml(XmlWriter& writer, const StopMotionSections& sections);
// Reads one of the four sections the reader stands on; false for any other
// element. A capture root other than the project's own capture folder is
// replaced by that folder, so that a file cannot point the capture session at
// another place on disk.
bool readStopMotionSectionXml(XmlReader& reader, StopMotionSections& sections,
                              const QString& projectPath);
