#pragma once

#include <QIcon>

// The drawn icons of the shape tool (the current shape kind) and of the dot
// handles switch (the dot size); the mark in the corner tells that holding
// the button offers more choices.
QIcon paintShapeToolIcon(int shapeKind, bool withMark);
QIcon paintDotHandlesIcon(int dotMode, bool withMark);
