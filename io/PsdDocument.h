#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

// One pixel layer of a Photoshop document that can be imported.
struct PsdLayerImage {
    // Its own position in the result's layers.
    int index = -1;
    // The folder holding it directly; -1 at the top level.
    int folder = -1;
    // Its place among the file's layer records, from the bottom.
    int recordIndex = -1;
    QString name;
    bool visible = true;
    // Straight alpha, cropped to the pixels whose alpha is 11 or more.
    QImage image;
    // Where the image lies, in document pixels; may reach outside the canvas.
    QRect rect;
};

// One folder (layer group) of the document.
struct PsdFolder {
    int index = -1;
    int parent = -1;
    int recordIndex = -1;
    QString name;
    bool visible = true;
    // Holds at least two layers directly: it may be played as frames.
    bool offersFrames = false;
    std::vector<int> layers;
    std::vector<int> subfolders;
};

struct PsdOrderEntry {
    bool isFolder = false;
    // Into folders or layers.
    int index = -1;
};

// A Photoshop document's pixel layers and folders, bottom first as the file
// stacks them. order meets a folder before its layers.
struct PsdImportResult {
    // Empty on success; else what to tell the user.
    QString error;
    int width = 0;
    int height = 0;
    std::vector<PsdLayerImage> layers;
    std::vector<PsdFolder> folders;
    std::vector<int> topLevelLayers;
    std::vector<int> topLevelFolders;
    std::vector<PsdOrderEntry> order;
};

// Reads a grayscale or RGB PSD or PSB file of 8, 16 or 32 bits per channel:
// raw, RLE and ZIP channels, each layer's opacity and user mask multiplied
// into its alpha. Every length and count is checked against the data;
// documents larger than 30,000 px a side, layers over 80 million pixels
// and more pixels than kPsdMaxPixels in all are refused.
PsdImportResult readPsdDocument(const QString& path);
PsdImportResult readPsdDocumentFromBytes(const QByteArray& bytes);
// The pixels a document's images may hold in all: all layers together, or
// all frames of the frame folders made from them.
constexpr std::int64_t kPsdMaxPixels = 256LL * 1000 * 1000;
// Whether an image of this size is within what one document may be.
bool psdSizeAllowed(std::int64_t width, std::int64_t height);
// Whether the layer and every folder holding it are visible.
bool psdLayerShown(const PsdImportResult& result, const PsdLayerImage& layer);
// A folder's layers as frames: top of the stack first, the first visible
// one moved to the front.
std::vector<int> defaultFrameOrder(const PsdImportResult& result, int folder);
// One big-endian sample of a channel plane as 8 bits: 16-bit samples by
// their high byte, 32-bit floats clamped to 0..1 and rounded.
int channelValueToByte(const QByteArray& data, std::int64_t position, int bitsPerChannel);
