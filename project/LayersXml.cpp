/*
 * Writes layers as nested XML elements and reads them back. Layer and frame numbers travel in the
 * element names, so reading places each entry by its number and not by its position. Frames are
 * parsed in place or handed to FrameBatches, depending on the thread count in the FrameReading.
 * Visibility, colour, lock and role are read into a staging table and reach the layers only
 * through applyLayerStaging. Failures are raised on the reader, so the loops here test it instead
 * of passing results up.
 */
#include "project/LayersXml.h"

#include "geometry/FigureRepair.h"
#include "io/XmlValues.h"
#include "io/XmlWriter.h"
#include "model/Layer.h"
#include "morphs/MorphXml.h"
#include "project/FigureFxXml.h"
#include "project/FigureXml.h"
#include "project/FxClipsXml.h"
#include "project/RecordNames.h"

#include <QCoreApplication>
#include "io/XmlReader.h"

#include <algorithm>
#include <optional>
#include <iterator>

namespace {

using namespace XmlValues;

const QLatin1String kLayerPrefix("Layer_");
const QLatin1String kFramePrefix("Frame_");

// Optional values are left out when they were not recorded, and the absence itself carries that:
// the reading side sets such a field only if its attribute is there.
void writeClipChangeXml(XmlWriter& writer, const ClipChange& change) {
    writer.writeStartElement(QStringLiteral("ClipChange"));
    writer.writeAttribute(QStringLiteral("figureId"), XmlNumber(change.figureId));
    writer.writeAttribute(QStringLiteral("segmentId"), XmlNumber(change.segmentId));
    if (change.groupFrame != ClipChange::NotRecorded)
        writer.writeAttribute(QStringLiteral("groupFrame"), XmlNumber(change.groupFrame));
    if (change.imageIndex != ClipChange::NotRecorded)
        writer.writeAttribute(QStringLiteral("imageIndex"), XmlNumber(change.imageIndex));
    if (change.hasLook) {
        writer.writeAttribute(QStringLiteral("lookX"), real(change.lookX));
        writer.writeAttribute(QStringLiteral("lookY"), real(change.lookY));
    }
    writeMorphWeights(writer, change.morphWeights);
    writer.writeEndElement();
}

// The attributes are taken before the child loop, because that loop moves the reader on to the end
// of the element.
ClipChange readClipChangeXml(XmlReader& reader) {
    const XmlAttributes attributes = reader.attributes();
    ClipChange change;
    change.figureId = toInt(attributes.value(QLatin1String("figureId")));
    change.segmentId = toInt(attributes.value(QLatin1String("segmentId")));
    if (attributes.hasAttribute(QLatin1String("groupFrame")))
        change.groupFrame = toInt(attributes.value(QLatin1String("groupFrame")));
    if (attributes.hasAttribute(QLatin1String("imageIndex")))
        change.imageIndex = toInt(attributes.value(QLatin1String("imageIndex")));
    // Either attribute is enough to turn the look on, though the writer puts out both together.
    if (attributes.hasAttribute(QLatin1String("lookX")) ||
        attributes.hasAttribute(QLatin1String("lookY"))) {
        change.hasLook = true;
        change.lookX = toReal(attributes.value(QLatin1String("lookX")));
        change.lookY = toReal(attributes.value(QLatin1String("lookY")));
    }
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("MorphWeights"))
            readMorphWeights(reader, change.morphWeights);
        else
            reader.skipCurrentElement();
    }
    return change;
}

// nextKey is the key of the frame that follows, or the frame's own number when it is the last one.
void writeFrameXml(XmlWriter& writer, int number, const Frame& frame, int nextKey,
                   const ColorPalette* palette) {
    writer.writeStartElement(kFramePrefix + QString::number(number));
    // Counts the frames strictly between two keys: keys 4 and 10 give 10 - 4 - 1 = 5, while keys 4
    // and 5 give 0 and write nothing. The test subtracts in 64 bits so that it cannot overflow an
    // int. readFrameXml skips this element, as the gap already follows from the frame numbers.
    if (nextKey > number && qint64(nextKey) - number - 1 > 0)
        writer.writeTextElement(QStringLiteral("TweenFrames"),
                                XmlNumber(nextKey - number - 1));
    if (frame.tweenType != 0)
        writer.writeTextElement(QStringLiteral("TweenType"), XmlNumber(frame.tweenType));
    if (frame.tweenStepAmount != 1)
        writer.writeTextElement(QStringLiteral("TweenStepAmount"),
                                XmlNumber(frame.tweenStepAmount));
    // Written even with no changes inside, since the presence of the element is what sets the flag
    // again on reading.
    if (frame.clipOnlyChange) {
        writer.writeStartElement(QStringLiteral("ClipOnlyChange"));
        for (const ClipChange& change : frame.clipChanges)
            writeClipChangeXml(writer, change);
        writer.writeEndElement();
    }
    writeFigureXml(writer, frame, palette);
    writer.writeEndElement();
}

QString tr(const char* text) {
    return QCoreApplication::translate("Project", text);
}

void readFramesXml(XmlReader& reader, Layer& layer, Utilities* utilities,
                   const FrameReading& reading) {
    // Stays empty when no threads are asked for; every frame is then read in place by the last
    // line of the loop.
    std::optional<FrameBatches> batches;
    if (reading.threads > 0)
        batches.emplace(layer, utilities, reading);
    while (reader.readNextStartElement()) {
        if (!reader.name().startsWith(kFramePrefix)) {
            reader.skipCurrentElement();
            continue;
        }
        const qint64 number = numberAfterPrefix(reader.name(), kFramePrefix.size());
        // Checked in 64 bits before the number is narrowed to int for use as a key.
        if (number < 0 || number > LayerLimits::maxFrameNumber) {
            reader.raiseError(tr("Frame number %1 is outside 0 to %2.")
                                  .arg(reader.name().mid(kFramePrefix.size()).toString())
                                  .arg(LayerLimits::maxFrameNumber));
            // Leaves the loop instead of returning, so that finish() below still runs for the
            // frames already handed over.
            break;
        }
        XmlReader::TakenElement taken;
        // When the element cannot be taken whole, control falls through and the frame is read on
        // this thread.
        if (batches && reader.takeElement(taken)) {
            if (!batches->add(reader, int(number), taken))
                return;
            continue;
        }
        // Read here after the frames before it, so that they land in order.
        if (batches && !batches->finish(reader))
            return;
        // A number that comes up again here replaces the frame stored under it.
        layer.frames[int(number)] = readFrameXml(reader, utilities);
    }
    // Frames read before an error the reader met stand before it.
    if (batches)
        batches->finish(reader);
}

// A layer with no effect keys gets no element at all.
void writeLayerFxKeysXml(XmlWriter& writer, const Layer& layer) {
    if (layer.fxKeys.empty())
        return;
    writer.writeStartElement(QStringLiteral("LayerFxStacks"));
    for (const auto& [frame, key] : layer.fxKeys) {
        writer.writeStartElement(QStringLiteral("LayerFx"));
        writer.writeAttribute(QStringLiteral("key"), XmlNumber(frame));
        writer.writeTextElement(QStringLiteral("StackTweenType"),
                                XmlNumber(key.stackTweenType));
        writer.writeTextElement(QStringLiteral("StackOpacity"),
                                XmlNumber::general(key.stackOpacity, 16));
        writeFigureFxStackXml(writer, key.stack, QStringLiteral("FxStack"));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

LayerFxKey readLayerFxKeyXml(XmlReader& reader) {
    LayerFxKey key;
    while (reader.readNextStartElement()) {
        const XmlString name = reader.name();
        if (name == QLatin1String("StackTweenType")) {
            key.stackTweenType = toInt(text(reader));
        } else if (name == QLatin1String("StackOpacity")) {
            const double opacity = toReal(text(reader));
            // Limits the opacity to 0 to 1: 1.5 becomes 1.0 and -0.2 becomes 0.0. A NaN fails both
            // comparisons and so also ends as 0.0.
            key.stackOpacity = opacity > 1.0 ? 1.0 : opacity > 0.0 ? opacity : 0.0;
        } else if (name == QLatin1String("FxStack")) {
            key.stack = readFigureFxStackXml(reader);
        } else {
            reader.skipCurrentElement();
        }
    }
    return key;
}

void readLayerFxKeysXml(XmlReader& reader, Layer& layer) {
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("LayerFx")) {
            reader.skipCurrentElement();
            continue;
        }
        // The key has to be fetched before the children are read, while the reader still stands on
        // the start of the element.
        const int frame = toInt(reader.attributes().value(QLatin1String("key")));
        // Read even if the key turns out to be out of range, so that the reader gets past the
        // element. Such a key is dropped quietly, whereas a bad frame number raises an error.
        LayerFxKey key = readLayerFxKeyXml(reader);
        if (frame >= 0 && frame <= LayerLimits::maxFrameNumber)
            layer.fxKeys[frame] = std::move(key);
    }
}

// Fills one layer from its children in whatever order they come. Name, frames and effects go
// straight into the layer; the other values go to its staging entry.
void readLayerXml(XmlReader& reader, Layer& layer, LayerStaging& staging,
                  Utilities* utilities, const FrameReading& reading) {
    while (reader.readNextStartElement()) {
        const XmlString name = reader.name();
        if (name == QLatin1String("Frames")) {
            readFramesXml(reader, layer, utilities, reading);
            continue;
        }
        if (name == QLatin1String("LayerFxStacks")) {
            readLayerFxKeysXml(reader, layer);
            continue;
        }
        if (name == QLatin1String("LayerFxClips")) {
            readFxClipsXml(reader, layer.fxClips, layer.nextFxClipId);
            continue;
        }
        // An empty stack makes no key. One with effects takes the place of a key already read for
        // frame 0, with tween type 0 and full opacity.
        if (name == QLatin1String("LayerFxStack")) {
            // The older single stack: a key at frame 0.
            std::vector<FigureFx> stack = readFigureFxStackXml(reader);
            if (!stack.empty())
                layer.fxKeys[0] = LayerFxKey{std::move(stack), 0, 1.0};
            continue;
        }
        // Only these five hold plain text that is wanted. Anything else is skipped together with
        // its children before text() is called on it.
        if (name != QLatin1String("Visible") && name != QLatin1String("Name") &&
            name != QLatin1String("Color") && name != QLatin1String("Locked") &&
            name != QLatin1String("Role")) {
            reader.skipCurrentElement();
            continue;
        }
        // The name is copied out before text() moves the reader on, because it is compared after
        // that.
        const QString childName = name.toString();
        const QString value = text(reader);
        if (childName == QLatin1String("Visible"))
            staging.visible = isTrue(value);
        else if (childName == QLatin1String("Name"))
            layer.name = value;
        else if (childName == QLatin1String("Color"))
            staging.color = QColor(value);
        else if (childName == QLatin1String("Locked"))
            staging.locked = isTrue(value);
        else
            staging.role =
                value == QLatin1String("StopMotion") ? Layer::StopMotion : Layer::Ordinary;
    }
}

} // namespace

// Builds the frame from its children and leaves the reader at the end of the element. It touches
// no layer, so the caller decides where the frame is stored.
Frame readFrameXml(XmlReader& reader, Utilities* utilities) {
    Frame frame;
    while (reader.readNextStartElement()) {
        const XmlString name = reader.name();
        // Nearly every child is a figure, told by its first bytes; any other
        // name holding "Figure" is one too, below.
        if (startsWithRecordName(name.bytes(), "Figure")) {
            readFigureXml(reader, frame, utilities);
        } else if (name == QLatin1String("TweenType")) {
            frame.tweenType = toInt(text(reader));
        } else if (name == QLatin1String("TweenStepAmount")) {
            // Keeps the step between 1 and 10: 0 becomes 1 and 25 becomes 10.
            frame.tweenStepAmount = std::clamp(toInt(text(reader)), 1, 10);
        } else if (name == QLatin1String("ClipOnlyChange")) {
            // Set by the element being there, so a frame with an empty list of changes keeps its
            // flag.
            frame.clipOnlyChange = true;
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("ClipChange"))
                    frame.clipChanges.push_back(readClipChangeXml(reader));
                else
                    reader.skipCurrentElement();
            }
        } else if (name == QLatin1String("Morphs")) {
            readMorphs(reader, frame.morphChannels);
        } else if (name.contains(QLatin1String("Figure"))) {
            readFigureXml(reader, frame, utilities);
        } else {
            reader.skipCurrentElement();
        }
    }
    // Has to wait until the loop is done, since a cycle can run through figures that stand
    // anywhere in the element.
    cutAttachmentCycles(frame);
    // Figures are read one by one: the frame keeps only the room they take.
    frame.figures.shrink_to_fit();
    return frame;
}

void writeLayersXml(XmlWriter& writer, const QString& elementName, const std::vector<Layer>& layers,
                    const ColorPalette* palette) {
    writer.writeStartElement(elementName);
    for (size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        // The number is the layer's index, which puts the layer back at the same place when it is
        // read.
        writer.writeStartElement(kLayerPrefix + QString::number(i));
        writer.writeTextElement(QStringLiteral("Visible"), flag(layer.visible));
        // From here to the role, a value is written only when it differs from what the reader
        // assumes without it: no name, no colour of its own, unlocked, ordinary.
        if (!layer.name.isEmpty())
            writer.writeTextElement(QStringLiteral("Name"), layer.name);
        if (layer.color.isValid())
            writer.writeTextElement(QStringLiteral("Color"), layer.color.name(QColor::HexRgb));
        if (layer.locked)
            writer.writeTextElement(QStringLiteral("Locked"), QStringLiteral("true"));
        if (layer.role == Layer::StopMotion)
            writer.writeTextElement(QStringLiteral("Role"), QStringLiteral("StopMotion"));
        writer.writeStartElement(QStringLiteral("Frames"));
        for (auto it = layer.frames.cbegin(); it != layer.frames.cend(); ++it) {
            // The last frame has no successor and passes its own key as the next one, which makes
            // writeFrameXml leave out the tween count.
            const auto next = std::next(it);
            writeFrameXml(writer, it->first, it->second,
                          next == layer.frames.cend() ? it->first : next->first, palette);
        }
        writer.writeEndElement();
        writeLayerFxKeysXml(writer, layer);
        writeFxClipsXml(writer, QStringLiteral("LayerFxClips"), layer.fxClips, layer.nextFxClipId);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// Pairs the two lists by index and stops at the shorter one. Visibility, lock and role are
// overwritten even where the body gave none, in which case the defaults of LayerStaging apply.
void applyLayerStaging(std::vector<Layer>& layers, const std::vector<LayerStaging>& staging) {
    for (size_t i = 0; i < layers.size() && i < staging.size(); ++i) {
        layers[i].visible = staging[i].visible;
        if (staging[i].color.isValid())
            layers[i].color = staging[i].color;
        layers[i].locked = staging[i].locked;
        layers[i].role = staging[i].role;
    }
}

void readLayersXml(XmlReader& reader, std::vector<Layer>& layers,
                   std::vector<LayerStaging>& staging, Utilities* utilities,
                   const FrameReading& reading) {
    while (reader.readNextStartElement()) {
        if (!reader.name().startsWith(kLayerPrefix)) {
            reader.skipCurrentElement();
            continue;
        }
        const qint64 number = numberAfterPrefix(reader.name(), kLayerPrefix.size());
        // Must come before the resizing below: Layer_12000 ends in an error here and never causes
        // 12001 layers to be allocated.
        if (number < 0 || number > LayerLimits::maxLayerNumber) {
            reader.raiseError(tr("Layer number %1 is outside 0 to %2.")
                                  .arg(reader.name().mid(kLayerPrefix.size()).toString())
                                  .arg(LayerLimits::maxLayerNumber));
            return;
        }
        // Grows and never shrinks. Reading Layer_4 into two layers makes five, and those at 2 and
        // 3 stay default unless their own elements turn up. Elements may therefore come in any
        // order, and a repeated number adds to the layer already there.
        if (layers.size() < size_t(number) + 1)
            layers.resize(size_t(number) + 1);
        if (staging.size() < size_t(number) + 1)
            staging.resize(size_t(number) + 1);
        readLayerXml(reader, layers[size_t(number)], staging[size_t(number)], utilities, reading);
        // readLayerXml returns nothing, so an error met deeper down shows only on the reader.
        if (reader.hasError())
            return;
    }
}
