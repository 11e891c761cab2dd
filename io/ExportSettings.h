#pragma once

#include <QSize>
#include <QString>
#include <QtGlobal>

// The choices of one animation export, filled by the export dialog and
// handed by value to the export run.
struct ExportSettings {
    enum Format { Video = 0, Gif = 1, ImageSequence = 2 };
    enum Preset { Draft = 0, Scene = 1, Fit1080p = 2, Fit4K = 3, Custom = 4 };

    int format = Video;
    int preset = Scene;
    int customScale = 100;    // percent, for the custom preset; 10..400
    bool transparent = false; // ignored for video
    bool allFrames = true;
    int fromFrame = 1; // 1-based, inclusive
    int toFrame = 1;
    QString destination; // file (video, GIF) or folder (sequence), "/" separators
    int fileNumberStart = 1;

    // The output scale in percent for a scene of that size.
    int outputScalePercent(int sceneWidth, int sceneHeight) const;
    // Frames the export writes of a scene of that length.
    int frameCount(int sceneLength) const;
    // The expected size of the output in bytes.
    qint64 estimatedBytes(int sceneWidth, int sceneHeight, int sceneLength, int fps) const;
};

// Percent that fits a scene into a box: exactly the box's width when the
// aspects agree within 2 %, else the smaller of the two ratios; 10..400.
int scaleToFit(int width, int height, int boxWidth, int boxHeight);
// The size an export at that percentage shows: each side rounded, at least
// 1 and made even, as the video needs.
QSize evenOutputSize(int sceneWidth, int sceneHeight, int percent);
// The size a render at that scale gives (each side rounded, at least 1).
QSize renderedSize(int sceneWidth, int sceneHeight, double scale);

// H.264 bit rate for a video: 35 Mbit/s for 1080p at 30 fps, scaled by area
// and rate, kept within 12 to 150 Mbit/s.
qint64 videoBitrateFor(int width, int height, double fps);

// "512 B", "1.5 KB", "3.0 MB", "2.25 GB", with a point in every locale.
QString formatByteSize(qint64 bytes);

// An existing file, or a folder with anything in it.
bool destinationOccupied(const QString& path);
// The path itself when free, else "name 2.ext", "name 3.ext" ... up to 9999.
QString uniqueDestinationPath(const QString& path);
