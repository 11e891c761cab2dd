/*
 * Appends copied content to the lists of one process-wide buffer, built on first use; clear()
 * empties all three lists together.
 */
#include "core/Clipboard.h"

Clipboard* Clipboard::instance() {
    static Clipboard clipboard;
    return &clipboard;
}

void Clipboard::addFigure(Figure figure) {
    figures.push_back(std::move(figure));
}

void Clipboard::addFrame(Frame frame) {
    frames.push_back(std::move(frame));
}

void Clipboard::addFrameKey(int frame) {
    frameKeys.push_back(frame);
}

void Clipboard::clear() {
    figures.clear();
    frames.clear();
    frameKeys.clear();
}
