#pragma once

#include <array>

// The command id of each canvas tool, by ToolId (0 move … 20 bone).
inline constexpr std::array<const char*, 21> toolActionIds{
    "move_tool",    "edit_tool",   "line_tool",   "circle_tool", "draw_tool",   "fill_tool",
    "text_tool",    "camera_tool", "pan_tool",    "ik_tool",     "tween_tool",  "bucket_tool",
    "eraser_tool",  "blob_tool",   "sculpt_tool", "shape_tool",  "pencil_tool", "pen_tool",
    "handles_tool", "width_tool",  "bind_tool"};

// The command id of a ToolId; null outside 0..20.
inline const char* toolActionId(int toolId) {
    return toolId >= 0 && toolId < int(toolActionIds.size()) ? toolActionIds[std::size_t(toolId)]
                                                             : nullptr;
}

// The tools that paint with the pointer: draw, eraser, blob, sculpt, pencil, width.
inline constexpr bool isBrushTool(int tool) {
    return tool == 4 || tool == 12 || tool == 13 || tool == 14 || tool == 16 || tool == 19;
}

// The tools whose press adds or erases strokes, which a morph recording
// refuses: line, circle, fill, text, bucket, eraser, shape, pencil, pen.
inline constexpr bool toolAddsOrErasesStrokes(int tool) {
    return tool == 2 || tool == 3 || tool == 5 || tool == 6 || tool == 11 || tool == 12 ||
           tool == 15 || tool == 16 || tool == 17;
}
