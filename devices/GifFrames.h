#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Called with the number of the frame about to be written; returning false
// stops the extraction.
using GifProgress = std::function<bool(int frame)>;

// The most frames taken from one GIF, so a hostile file cannot fill the disk.
constexpr int kMaxGifFrames = 3000;

// The widest or tallest GIF frame taken: room for any animation frame (a
// UHD picture), far below the program's image bound, so that a few hundred
// bytes declaring 65,535-pixel-wide frames cost nothing to refuse.
constexpr int kMaxGifFrameSide = 4096;

// The file frame n (from 1) is written to.
using GifFramePath = std::function<QString(int n)>;

// Writes frame n of the GIF (n from 1, at most maxFrames) as PNG to
// framePath(n), listing the files in frameFiles.
// Every frame is at most kMaxGifFrameSide a side, and all frames the file
// holds together within the program's image bound (a file past it is
// refused before a frame is decoded). False with the reason in error when the
// file is missing, holds no frame, a frame cannot be written or progress
// stopped it (files already written stay). Safe on any thread.
bool extractGifFrames(const QString& gifPath, const GifFramePath& framePath,
                      QString* error = nullptr, QStringList* frameFiles = nullptr,
                      const GifProgress& progress = {}, int maxFrames = kMaxGifFrames);
// The same to framePathFromPattern(outputPattern, n).
bool extractGifFrames(const QString& gifPath, const QString& outputPattern,
                      QString* error = nullptr, QStringList* frameFiles = nullptr,
                      const GifProgress& progress = {}, int maxFrames = kMaxGifFrames);

// The same on a worker thread, while a window-modal progress dialog over
// parent counts the frames and offers Cancel; the GUI keeps handling events.
// The written files, or none on failure or cancel (reason in error).
QStringList extractGifFramesWithProgress(const QString& gifPath, const GifFramePath& framePath,
                                         QWidget* parent, QString* error = nullptr,
                                         int maxFrames = kMaxGifFrames);
QStringList extractGifFramesWithProgress(const QString& gifPath, const QString& outputPattern,
                                         QWidget* parent, QString* error = nullptr,
                                         int maxFrames = kMaxGifFrames);
