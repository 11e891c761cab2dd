#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct PsdLayer {
    int index = -1;
    // The group holding it directly; -1 at the top level.
    int group = -1;
    // Its place among the file's layer records, from the bottom.
    int sourceLayer = -1;
    QString name;
    bool visible = true;
    // Cropped to the pixels whose alpha is 11 or more.
    QImage picture;
    // Where the picture lies, in document pixels.
    QRect rect;
};

struct PsdGroup {
    int index = -1;
    int parent = -1;
    int sourceLayer = -1;
    QString name;
    bool visible = true;
    // Holds at least two layers directly: it may be played as frames.
    bool frameGroupCandidate = false;
    std::vector<int> layers;
    std::vector<int> groups;
};

struct PsdEntry {
    // 0 a layer, 1 a group.
    int kind = 0;
    int index = -1;
};

// A Photoshop document's image layers and groups, bottom first as the file
// stacks them.
struct PsdDocument {
    // Empty on success; else what to tell the user.
    QString message;
    int width = 0;
    int height = 0;
    std::vector<PsdLayer> layers;
    std::vector<PsdGroup> groups;
    std::vector<int> topLayers;
    std::vector<int> topGroups;
    std::vector<PsdEntry> entries;
};

// Reads an 8-bit RGB PSD or PSB file: raw, RLE and ZIP channels, each layer's
// opacity and user mask multiplied into its alpha. Every length
// and count is checked against the data; documents or layers larger than
// 30,000 px a side or 256 million pixels are refused.
PsdDocument readPsdDocument(const QString& path);
PsdDocument readPsdDocumentFromBytes(const QByteArray& bytes);
// The pixels a document's pictures may hold in all: one layer, or all
// layers together, or all frames of the frame groups made from them.
constexpr std::int64_t kPsdMaxPixels = 256LL * 1000 * 1000;
// Whether a picture of this size is within what one layer may be.
bool psdSizeAllowed(std::int64_t width, std::int64_t height);
// Whether the layer and every group holding it are visible.
bool psdLayerShown(const PsdDocument& document, const PsdLayer& layer);
// A group's frames by default: its direct layers, the first visible first.
std::vector<int> psdGroupFrameLayers(const PsdDocument& document, int groupIndex);
