#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

// One part of a character: the clip it shows, where it sits and whether it
// may be edited.
struct CharacterPart {
    int clipId = -1;
    QString name;
    bool visible = true;
    bool locked = false;
    QPointF offset;
    // Where the part's art lies in the clip; null until measured.
    QRectF artBounds;

    friend bool operator==(const CharacterPart&, const CharacterPart&) = default;
};

// How a part hangs on another, inferred from where the handles lie.
enum class CharacterLinkKind {
    None = 0,
    // The start lies on the parent's end.
    Joined = 1,
    // The start is within reach of the parent's end; a bone bridges the gap.
    Placeholder = 2,
    // The start hangs from where the parent itself hangs.
    ParentStart = 3,
};

struct CharacterHandleLink {
    CharacterLinkKind kind = CharacterLinkKind::None;
    int parent = -1;

    friend bool operator==(const CharacterHandleLink&, const CharacterHandleLink&) = default;
};

// One part as the inference sees it: its handles on the board and in the
// clip, and the clip's size.
struct CharacterBone {
    int partIndex = -1;
    int clipId = -1;
    QPointF start;
    QPointF end;
    QPointF handleStart;
    QPointF handleEnd;
    double size = 10.0;
    // False when the part's clip is missing.
    bool valid = false;
};

// A character of the project: a named set of clip parts edited in the
// character workspace.
struct Character {
    int id = -1;
    QString name;
    int activePart = -1;
    std::vector<CharacterPart> parts;

    friend bool operator==(const Character&, const Character&) = default;
};
