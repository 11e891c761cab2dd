/*
 * Saves and restores two small records of a project as XML: the camera that made the captures and
 * the capture options. Each writer opens an element, writes one text child per value and closes
 * it. Each reader starts from a default record and fills it child by child until the element ends
 * or the reader reports an error, so the order of children does not matter. The element names are
 * the only link between a writer and its reader, so a name changed on one side must change on the
 * other. Range checks happen on reading; the writers put down what the record holds.
 */
#include "stopmotion/StopMotionCameraInfo.h"

#include "io/XmlReader.h"
#include "io/XmlWriter.h"

#include <algorithm>
#include <cstdio>

namespace {

// The camera record spells its flag "yes" or "no", while the options use "true" or "false". The
// readers compare with exactly these words, so the two helpers cannot be swapped.
QString yesNo(bool on) {
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

QString trueFalse(bool on) {
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// The form is "#AARRGGBB" with the alpha first: the default key colour (0, 180, 0) becomes
// "#ff00b400". QColor reads the same form back.
QString argbName(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// As printf's %g writes it: 0.25 stays 0.25.
QString generalNumber(double value) {
    // %g keeps six significant digits and drops trailing zeros: 0.08 gives "0.08", 1.0 gives "1"
    // and a third gives "0.333333". The longest such text is far shorter than the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return QString::fromLatin1(text);
}

} // namespace

void writeCameraInfoXml(XmlWriter& writer, const StopMotionCameraInfo& info) {
    if (!info.valid)
        return;
    writer.writeStartElement(QStringLiteral("CameraInfo"));
    // This flag tells which of the two forms follows. The valid flag itself is not written; the
    // reader works it out from the camera name, so a record with an empty name reads back as
    // invalid.
    writer.writeTextElement(QStringLiteral("Webcam"), yesNo(info.webcam));
    writer.writeTextElement(QStringLiteral("CameraName"), info.cameraName);
    if (info.webcam) {
        if (!info.cameraId.isEmpty())
            writer.writeTextElement(QStringLiteral("CameraId"), info.cameraId);
        writer.writeTextElement(QStringLiteral("CameraResolutionX"), XmlNumber(info.resolutionX));
        writer.writeTextElement(QStringLiteral("CameraResolutionY"), XmlNumber(info.resolutionY));
    } else {
        writer.writeTextElement(QStringLiteral("Aperture"), info.aperture);
        writer.writeTextElement(QStringLiteral("ShutterSpeed"), info.shutterSpeed);
        writer.writeTextElement(QStringLiteral("ISO"), info.iso);
        writer.writeTextElement(QStringLiteral("PictureStyle"), info.pictureStyle);
        writer.writeTextElement(QStringLiteral("ImageQuality"), info.imageQuality);
        writer.writeTextElement(QStringLiteral("WhiteBalance"), info.whiteBalance);
        writer.writeTextElement(QStringLiteral("ColorTemperature"), info.colorTemperature);
        writer.writeTextElement(QStringLiteral("ExposureCompensation"), info.exposureCompensation);
        writer.writeTextElement(QStringLiteral("LiveViewOffset"), XmlNumber(info.liveViewOffset));
        writer.writeTextElement(QStringLiteral("FocusCheckLocationX"),
                                XmlNumber(info.focusCheckLocationX));
        writer.writeTextElement(QStringLiteral("FocusCheckLocationY"),
                                XmlNumber(info.focusCheckLocationY));
    }
    writer.writeEndElement();
}

StopMotionCameraInfo readCameraInfoXml(XmlReader& reader) {
    StopMotionCameraInfo info;
    // Tables of element name and member pointer drive the reading. A new text or number setting
    // needs a row here and a matching line in the writer. Both forms share the tables, so the
    // reader takes whichever children are present without looking at the webcam flag.
    const std::pair<const char*, QString StopMotionCameraInfo::*> textFields[] = {
        {"CameraName", &StopMotionCameraInfo::cameraName},
        {"CameraId", &StopMotionCameraInfo::cameraId},
        {"Aperture", &StopMotionCameraInfo::aperture},
        {"ShutterSpeed", &StopMotionCameraInfo::shutterSpeed},
        {"ISO", &StopMotionCameraInfo::iso},
        {"PictureStyle", &StopMotionCameraInfo::pictureStyle},
        {"ImageQuality", &StopMotionCameraInfo::imageQuality},
        {"WhiteBalance", &StopMotionCameraInfo::whiteBalance},
        {"ColorTemperature", &StopMotionCameraInfo::colorTemperature},
        {"ExposureCompensation", &StopMotionCameraInfo::exposureCompensation}};
    const std::pair<const char*, int StopMotionCameraInfo::*> intFields[] = {
        {"CameraResolutionX", &StopMotionCameraInfo::resolutionX},
        {"CameraResolutionY", &StopMotionCameraInfo::resolutionY},
        {"LiveViewOffset", &StopMotionCameraInfo::liveViewOffset},
        {"FocusCheckLocationX", &StopMotionCameraInfo::focusCheckLocationX},
        {"FocusCheckLocationY", &StopMotionCameraInfo::focusCheckLocationY}};
    while (reader.readNextStartElement()) {
        // The name is copied before the text is read, because reading the text moves the reader on
        // to the end of the child.
        const QString name = reader.name().toString();
        const QString text = reader.readElementText();
        // The text of a child that failed to read is dropped; the values stored before it stay in
        // the returned record.
        if (reader.hasError())
            break;
        // Any text other than "yes" counts as a DSLR, as does a missing element.
        if (name == QLatin1String("Webcam"))
            info.webcam = text == QLatin1String("yes");
        for (const auto& [key, field] : textFields)
            if (name == QLatin1String(key))
                info.*field = text;
        // Text that is not a whole number becomes 0. When a child is repeated, the last one wins.
        for (const auto& [key, field] : intFields)
            if (name == QLatin1String(key))
                info.*field = text.toInt();
    }
    info.valid = !info.cameraName.isEmpty();
    return info;
}

void writeOptionsXml(XmlWriter& writer, const StopMotionOptions& options) {
    writer.writeStartElement(QStringLiteral("StopMotionOptions"));
    writer.writeTextElement(QStringLiteral("ReviewTime"), XmlNumber(options.reviewTime));
    writer.writeTextElement(QStringLiteral("ExposeAs"), XmlNumber(options.exposeAs));
    writer.writeTextElement(QStringLiteral("BlackScreen"), trueFalse(options.blackScreen));
    // Elements count screens from 1 and the arrays from 0: useScreen[0] is written as "UseScreen1"
    // and useScreen[2] as "UseScreen3".
    for (int screen = 0; screen < 3; ++screen)
        writer.writeTextElement(QStringLiteral("UseScreen%1").arg(screen + 1),
                                trueFalse(options.useScreen[screen]));
    for (int screen = 0; screen < 3; ++screen)
        writer.writeTextElement(QStringLiteral("Screen%1Color").arg(screen + 1),
                                argbName(options.screenColor[screen]));
    writer.writeTextElement(QStringLiteral("ChromaKeyEnabled"),
                            trueFalse(options.chromaKeyEnabled));
    writer.writeTextElement(QStringLiteral("ChromaKeyColor"), argbName(options.chromaKeyColor));
    writer.writeTextElement(QStringLiteral("ChromaKeyTolerance"),
                            generalNumber(options.chromaKeyTolerance));
    writer.writeTextElement(QStringLiteral("ChromaKeySoftness"),
                            generalNumber(options.chromaKeySoftness));
    writer.writeEndElement();
}

StopMotionOptions readOptionsXml(XmlReader& reader) {
    StopMotionOptions options;
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        const QString text = reader.readElementText();
        if (reader.hasError())
            break;
        // Worked out for each child but used only by the switches; anything except "true" means
        // off.
        const bool on = text == QLatin1String("true");
        if (name == QLatin1String("ReviewTime")) {
            options.reviewTime = std::max(text.toInt(), 0);
        } else if (name == QLatin1String("ExposeAs")) {
            // Text that is not a number gives 0 and so ends as 1, and "12" ends as 8. The default
            // is kept only when the element is missing altogether.
            options.exposeAs = std::clamp(text.toInt(), 1, 8);
        } else if (name == QLatin1String("BlackScreen")) {
            options.blackScreen = on;
        } else if (name == QLatin1String("ChromaKeyEnabled")) {
            options.chromaKeyEnabled = on;
        } else if (name == QLatin1String("ChromaKeyColor")) {
            options.chromaKeyColor = QColor(text);
            // The key colour is made opaque whatever alpha was stored; the screen colours below
            // keep theirs.
            options.chromaKeyColor.setAlpha(255);
        } else if (name == QLatin1String("ChromaKeyTolerance")) {
            options.chromaKeyTolerance = std::clamp(text.toDouble(), 0.0, 1.0);
        } else if (name == QLatin1String("ChromaKeySoftness")) {
            options.chromaKeySoftness = std::clamp(text.toDouble(), 0.0, 1.0);
        } else {
            // The numbered names are built and compared for each screen. An unknown element
            // matches none of them and is passed over.
            for (int screen = 0; screen < 3; ++screen) {
                if (name == QStringLiteral("UseScreen%1").arg(screen + 1))
                    options.useScreen[screen] = on;
                else if (name == QStringLiteral("Screen%1Color").arg(screen + 1))
                    options.screenColor[screen] = QColor(text);
            }
        }
    }
    return options;
}
