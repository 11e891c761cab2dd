#pragma once

// The canvas tools by their number: the current tool the tool service holds,
// and the index of each tool's command in toolActionIds. A plain enum, so an
// int holding a tool compares with the names as it is.
namespace ToolId {
enum Id : int {
    Move = 0,
    Edit = 1,
    Line = 2,
    Circle = 3,
    Draw = 4,
    Fill = 5,
    Text = 6,
    Camera = 7,
    Pan = 8,
    IK = 9,
    Tween = 10,
    Bucket = 11,
    Eraser = 12,
    Blob = 13,
    Sculpt = 14,
    Shape = 15,
    Pencil = 16,
    Pen = 17,
    ClipHandles = 18,
    Width = 19,
    Bind = 20,
};
} // namespace ToolId
