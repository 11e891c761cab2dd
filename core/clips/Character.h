#pragma once

#include <QPointF>
#include <QString>

#include <vector>

// One part of a character: the clip it shows, where it sits and whether it
// may be edited.
struct CharacterPart {
    int clipId = -1;
    QPointF offset;
    bool locked = false;
};

// A character of the project: a named set of clip parts edited in the
// character workspace.
struct Character {
    int id = -1;
    QString name;
    std::vector<CharacterPart> parts;
};
