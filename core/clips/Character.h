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

// How a part hangs on another: 0 none, 1 joined end to start, 2 a join
// candidate end to start, 3 a join candidate start to start.
struct CharacterPartLink {
    int kind = 0;
    int part = -1;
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
