#pragma once

#include "project/FrameBatches.h"

#include <QColor>

#include <vector>

class Frame;
class Layer;
class XmlReader;
class XmlWriter;
class Utilities;
struct ColorPalette;

// A layer's visible, colour, locked and role values as a body states them,
// kept by layer number until the opening step applies them.
struct LayerStaging {
    bool visible = true;
    QColor color; // invalid: keep the layer's own
    bool locked = false;
    int role = 0;

    friend bool operator==(const LayerStaging&, const LayerStaging&) = default;
};

// Numbers a body may give; beyond them reading stops with an error before
// anything is allocated.
namespace LayerLimits {
constexpr int maxLayerNumber = 9999;
constexpr int maxFrameNumber = 9999999;
} // namespace LayerLimits

// "Layers" (or a clip's layer list) with each layer's frames and figures,
// effect keys and effect clips. Clip layers carry all of it too, so that a
// clip keeps its layer effects.
void writeLayersXml(XmlWriter& writer, const QString& elementName, const std::vector<Layer>& layers,
                    const ColorPalette* palette = nullptr);
// Gives each layer the values staged for its number; a staged colour that is
// invalid leaves the layer's own.
void applyLayerStaging(std::vector<Layer>& layers, const std::vector<LayerStaging>& staging);

// Reads the element the reader stands on into the layers and staging tables,
// growing both to the highest layer number read. An out-of-range number
// raises an error on the reader.
void readLayersXml(XmlReader& reader, std::vector<Layer>& layers,
                   std::vector<LayerStaging>& staging, Utilities* utilities,
                   const FrameReading& reading = FrameReading::forMachine());

// The frame element the reader stands on.
Frame readFrameXml(XmlReader& reader, Utilities* utilities);
