/*
 * Converts frames that each hold the content of every layer into layers that each hold their own
 * frames. Each frame element is first gathered whole into local values, because its tween settings
 * and layer contents may come in any order. It is then spread over the layers of the load state
 * or, in clip mode, cut down to its first layer and appended to the legacy frame list. Scene
 * settings met on the way go into the state at once.
 */
#include "project/LegacyFramesXml.h"

#include "geometry/FigureRepair.h"
#include "geometry/Utilities.h"
#include "io/XmlValues.h"
#include "morphs/MorphXml.h"
#include "project/FigureXml.h"
#include "project/LayersXml.h"
#include "project/ProjectLoadState.h"
#include "project/SceneInfoAdjustments.h"

#include <QCoreApplication>
#include "io/XmlReader.h"

#include <algorithm>

namespace {

using namespace XmlValues;

// One layer's content inside an older frame.
Frame readLayerContent(XmlReader& reader, Utilities* utilities) {
    Frame content;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Morphs"))
            readMorphs(reader, content.morphChannels);
        else if (reader.name().contains(QLatin1String("Figure")))
            readFigureXml(reader, content, utilities);
        else
            reader.skipCurrentElement();
    }
    // Done after the loop, when all figures that could form a cycle have been read.
    cutAttachmentCycles(content);
    return content;
}

QString tr(const char* text) {
    return QCoreApplication::translate("Project", text);
}

void readLegacyFrame(XmlReader& reader, ProjectLoadState& state, bool clipMode) {
    // The 6 is the length of "Frame_". The number serves only the thumbnail and the marker; the
    // key of the frame itself is counted further down.
    const qint64 number = numberAfterPrefix(reader.name(), 6);
    QImage thumbnail;
    bool marker = false;
    // Used when a marker is set but no colour is given.
    QColor markerColor(0, 255, 0);
    int tweenType = 0;
    int stepAmount = 1;
    std::vector<Frame> contents;
    Utilities* utilities = &Utilities::instance();
    while (reader.readNextStartElement()) {
        const XmlString name = reader.name();
        if (readSceneInfoChildXml(reader, state.scene, &state.adjusted))
            continue;
        if (name == QLatin1String("Layers")) {
            int position = 0;
            while (reader.readNextStartElement()) {
                // Counts skipped children too, so the index is the position in the document: with
                // an unrelated element between two layers, they land at 0 and 2.
                const int k = position++;
                if (!reader.name().contains(QLatin1String("LayerNo"))) {
                    reader.skipCurrentElement();
                    continue;
                }
                // Positions start at 0, hence the + 1 in the message: position 9999 is the 10000th
                // layer and still allowed.
                if (k > LayerLimits::maxLayerNumber) {
                    reader.raiseError(tr("An older frame holds more than %1 layers.")
                                          .arg(LayerLimits::maxLayerNumber + 1));
                    return;
                }
                contents.resize(size_t(k) + 1);
                contents[size_t(k)] = readLayerContent(reader, utilities);
            }
            continue;
        }
        const QString childName = name.toString();
        const QString value = text(reader);
        if (childName == QLatin1String("Thumbnail")) {
            thumbnail = state.thumbnailDecoder.decode(QByteArray::fromBase64(value.toLatin1()));
        } else if (childName == QLatin1String("ThumbnailHash")) {
            // Finds the picture only if the assets are in the state by now; an unknown hash leaves
            // the thumbnail as it was.
            const auto found = state.assets.find(value.trimmed());
            if (found != state.assets.end())
                thumbnail = state.thumbnailDecoder.decode(found->second);
        } else if (childName == QLatin1String("TweenType")) {
            tweenType = toInt(value);
        } else if (childName == QLatin1String("TweenStepAmount")) {
            stepAmount = std::clamp(toInt(value), 1, 10);
        } else if (childName == QLatin1String("MarkerSet")) {
            marker = isTrue(value);
        } else if (childName == QLatin1String("MarkerColor")) {
            markerColor = QColor(value);
        } else if (!clipMode) {
            // "Layer1Visible" … "Layer3Visible": the first three layers. Other
            // children of older frames are read and dropped.
            static const QStringList visibility = {QStringLiteral("Layer1Visible"),
                                                   QStringLiteral("Layer2Visible"),
                                                   QStringLiteral("Layer3Visible")};
            // The position in the list is the layer index, so "Layer2Visible" gives 1 and other
            // names give -1. A layer with no staging entry is passed over, as the table is not
            // grown here.
            const qsizetype layer = visibility.indexOf(childName);
            if (layer >= 0 && size_t(layer) < state.staging.size())
                state.staging[size_t(layer)].visible = isTrue(value);
        }
    }
    // An element without layers still adds an empty frame, so the list keeps one entry per frame
    // read. Thumbnail and marker are not stored in this mode.
    if (clipMode) {
        Frame first = contents.empty() ? Frame() : contents.front();
        first.tweenType = tweenType;
        first.tweenStepAmount = stepAmount;
        state.legacyFrames.push_back(std::move(first));
        return;
    }
    // A number out of range costs the frame its thumbnail and marker but not its content.
    if (number >= 0 && number <= LayerLimits::maxFrameNumber) {
        if (!thumbnail.isNull() && thumbnail.width() > 0)
            state.thumbnails[int(number)] = thumbnail;
        if (marker)
            state.markers[int(number)] = markerColor;
    }
    // Needs at least one layer in the state before the call. With three frames in the first layer
    // the new key is 3, whatever number the element bears.
    const int key = int(state.layers.front().frames.size());
    if (state.layers.size() < contents.size())
        state.layers.resize(contents.size());
    // Every layer gets a frame at this key, an empty one where the element had no content for it.
    // The first layer thus grows by one each time, which the counting of keys relies on.
    for (size_t k = 0; k < state.layers.size(); ++k) {
        Frame frame = k < contents.size() ? contents[k] : Frame();
        frame.tweenType = tweenType;
        frame.tweenStepAmount = stepAmount;
        state.layers[k].frames[key] = std::move(frame);
    }
}

} // namespace

void readLegacyFramesXml(XmlReader& reader, ProjectLoadState& state, bool clipMode) {
    while (reader.readNextStartElement()) {
        if (!reader.name().contains(QLatin1String("Frame_"))) {
            reader.skipCurrentElement();
            continue;
        }
        readLegacyFrame(reader, state, clipMode);
        if (reader.hasError())
            return;
    }
}
