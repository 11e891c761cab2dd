#pragma once

#include "model/Figure.h"
#include "model/Frame.h"

#include <QObject>

#include <vector>

// The program's own copy buffer for scene content, apart from the system
// clipboard: copied figures, or copied key frames with their frame numbers.
// Copy and cut clear it, fill it and set what it holds; paste only reads it,
// so the same content can be pasted any number of times.
class Clipboard : public QObject {
    Q_OBJECT

public:
    enum ContentKind {
        Nothing = 0,
        Frames = 1,
        Figures = 2,
    };

    static Clipboard* instance();

    void addFigure(Figure figure);
    void addFrame(Frame frame);
    void addFrameKey(int frame);
    // Empties the stored content; contentKind stays as it was.
    void clear();

    std::vector<Figure> figures;
    std::vector<Frame> frames;
    // The frame number of each copied frame, parallel to frames.
    std::vector<int> frameKeys;
    int contentKind = Nothing;

private:
    Clipboard() = default;
};
