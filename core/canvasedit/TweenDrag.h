#pragma once

#include "model/Figure.h"

#include <QPointF>

// A tween tool drag: the figure picked at the press, its poses in the start
// frame and the neighbouring keys, and how far the drag pulls toward them.
struct TweenDrag {
    bool tweenActive = false;
    bool keyCreated = false;
    bool startOnTween = false;
    bool restoreOnions = false;
    int startFrame = 0;
    int tweenFigureId = -1;
    int savedPrevOnions = 0;
    int savedNextOnions = 0;
    int prevKey = -1;
    int nextKey = -1;
    int targetKey = -1;
    bool tweenGuideShown = false;
    // Signed, -1..1: negative pulls toward the previous key.
    double tweenAmount = 0.0;
    bool tweenDragStarted = false;
    QPointF tweenPressPoint{-1.0, -1.0};
    QPointF prevKeyPosition;
    QPointF nextKeyPosition;
    QPointF tweenFigurePosition;
    Figure startFigure;
    Figure prevKeyFigure;
    Figure nextKeyFigure;
};
