#pragma once

// The canvas tools by their number. The number is what the tool service holds
// as the current tool and what settings and the tool bar's order rely on, so
// the values never change; a plain enum, so an int holding a tool compares
// with them as it is.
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
    Bone = 20,
};
} // namespace ToolId
