#pragma once

#include "model/ToolId.h"
#include "tools/InkStrokeTool.h"

// The blob brush: a freehand stroke committed as a filled shape that merges
// with the blobs it touches.
class BlobTool : public InkStrokeTool {
public:
    explicit BlobTool(Hub* hub)
        : InkStrokeTool(hub, ToolId::Blob) {}
};
