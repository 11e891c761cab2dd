#pragma once

#include "model/ToolId.h"

#include <array>

// The command id of each canvas tool, by ToolId.
inline constexpr std::array<const char*, ToolId::Bind + 1> toolActionIds{
    "move_tool",    "edit_tool",   "line_tool",   "circle_tool", "draw_tool",   "fill_tool",
    "text_tool",    "camera_tool", "pan_tool",    "ik_tool",     "tween_tool",  "bucket_tool",
    "eraser_tool",  "blob_tool",   "sculpt_tool", "shape_tool",  "pencil_tool", "pen_tool",
    "handles_tool", "width_tool",  "bind_tool"};

// The command id of a ToolId; null outside the tools.
inline const char* toolActionId(int toolId) {
    return toolId >= 0 && toolId < int(toolActionIds.size()) ? toolActionIds[std::size_t(toolId)]
                                                             : nullptr;
}

// The tools that paint with the pointer: draw, eraser, blob, sculpt, pencil, width.
inline constexpr bool isBrushTool(int tool) {
    return tool == ToolId::Draw || tool == ToolId::Eraser || tool == ToolId::Blob ||
           tool == ToolId::Sculpt || tool == ToolId::Pencil || tool == ToolId::Width;
}

// The tools whose press adds or erases strokes, which a morph recording
// refuses: line, circle, fill, text, bucket, eraser, shape, pencil, pen.
inline constexpr bool toolAddsOrErasesStrokes(int tool) {
    return tool == ToolId::Line || tool == ToolId::Circle || tool == ToolId::Fill ||
           tool == ToolId::Text || tool == ToolId::Bucket || tool == ToolId::Eraser ||
           tool == ToolId::Shape || tool == ToolId::Pencil || tool == ToolId::Pen;
}
