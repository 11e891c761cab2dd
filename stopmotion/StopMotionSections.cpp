/*
 * Moves the stop-motion part of a project body between XML and StopMotionSections. Writing follows
 * a fixed order, while reading handles one element per call, picked by its name, so the order in
 * the file does not matter. On load the capture folder is derived from the project's path, and the
 * root in the file only tells whether there were captures and where they lay.
 */
#include "stopmotion/StopMotionSections.h"

#include "io/XmlWriter.h"
#include "stopmotion/CaptureStore.h"
#include "stopmotion/paths/MotionPathXml.h"

#include "io/XmlReader.h"
#include <QDir>
#include <QFileInfo>

// Only the last suffix is dropped: "/work/shot.v2.xml" gives "/work/shot.v2_StopMotion".
QString stopMotionFolderFor(const QString& projectPath) {
    const QFileInfo info(projectPath);
    return QDir::cleanPath(info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                           QStringLiteral("_StopMotion"));
}

void writeStopMotionSectionsXml(XmlWriter& writer, const StopMotionSections& sections) {
    // The camera frame goes out through the same store, so without a capture root it is not
    // written either.
    if (!sections.captureRoot.isEmpty()) {
        CaptureStore store;
        store.setRoot(sections.captureRoot);
        store.setCameraAt(sections.cameraAt);
        store.writeXml(writer);
    }
    writeCameraInfoXml(writer, sections.cameraInfo);
    if (sections.hasOptions)
        writeOptionsXml(writer, sections.options);
    if (sections.hasPaths)
        writeMotionPathsXml(writer, sections.paths);
}

bool readStopMotionSectionXml(XmlReader& reader, StopMotionSections& sections,
                              const QString& projectPath) {
    const XmlString name = reader.name();
    if (name == QLatin1String("CameraInfo")) {
        sections.cameraInfo = readCameraInfoXml(reader);
    } else if (name == QLatin1String("StopMotionOptions")) {
        sections.options = readOptionsXml(reader);
        sections.hasOptions = true;
    } else if (name == QLatin1String("Drawings")) {
        sections.paths = readMotionPathsXml(reader);
        sections.hasPaths = true;
    } else if (name == QLatin1String("StopMotionCaptures")) {
        CaptureStore store;
        store.readXml(reader);
        sections.cameraAt = store.cameraAt();
        sections.captureRoot.clear();
        sections.foreignRoot.clear();
        if (!store.root().isEmpty()) {
            sections.captureRoot = stopMotionFolderFor(projectPath);
            // Cleaned like the project's own folder, so that a trailing slash alone does not count
            // as a difference. For "/work/a.xml", a root of "/old/a_StopMotion" goes to
            // foreignRoot while captureRoot is "/work/a_StopMotion".
            const QString named = QDir::cleanPath(store.root());
            if (named != sections.captureRoot)
                sections.foreignRoot = named;
        }
    } else {
        return false;
    }
    return true;
}
