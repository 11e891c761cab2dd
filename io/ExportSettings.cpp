/*
 * Works out the scale, frame count, pixel size and expected byte size of an export, and finds free
 * destination names. The estimate chains the other calculations: frames first, then the preset's
 * percentage, then the output size, then a formula for the format. Nothing is cached, so each call
 * reflects the current fields. The path functions ask the file system each time, so a name is
 * known to be free only at the moment of the check.
 */
#include "io/ExportSettings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

int limitedPercent(int percent) {
    return std::clamp(percent, 10, 400);
}

// std::llround rounds halves away from zero, as the estimates want.
qint64 rounded(double value) {
    return qint64(std::llround(value));
}

} // namespace

// Fit presets depend on the scene's shape, the others do not. An unknown preset value counts as
// 100 %, like Scene.
int ExportSettings::outputScalePercent(int sceneWidth, int sceneHeight) const {
    switch (preset) {
    case Draft:
        return 50;
    case Fit1080p:
        return scaleToFit(sceneWidth, sceneHeight, 1920, 1080);
    case Fit4K:
        return scaleToFit(sceneWidth, sceneHeight, 3840, 2160);
    case Custom:
        return limitedPercent(customScale);
    default:
        return 100;
    }
}

int ExportSettings::frameCount(int sceneLength) const {
    const int length = std::max(sceneLength, 1);
    if (allFrames)
        return length;
    // The range is clipped to the scene at both ends: frames 5 to 20 of a 12-frame scene give 12 -
    // 5 + 1 = 8. A reversed range such as 9 to 3 gives -5, cut to 0, which makes the estimate 0 as
    // well.
    return std::max(0, std::min(toFrame, length) - std::max(fromFrame, 1) + 1);
}

qint64 ExportSettings::estimatedBytes(int sceneWidth, int sceneHeight, int sceneLength,
                                      int fps) const {
    const int frames = frameCount(sceneLength);
    if (frames <= 0)
        return 0;
    const int percent = outputScalePercent(sceneWidth, sceneHeight);
    // Only video is evened: at 100 % a scene 1921 wide counts as 1922 for video and 1921 for the
    // other formats.
    const QSize out = format == Video ? evenOutputSize(sceneWidth, sceneHeight, percent)
                                      : renderedSize(sceneWidth, sceneHeight, percent / 100.0);
    const double pixels = double(out.width()) * double(out.height());
    switch (format) {
    case Gif:
        return rounded(pixels * 0.35 * frames);
    case ImageSequence:
        return rounded(pixels * (transparent ? 3.5 : 2.5) * frames);
    case Video: {
        const double seconds = double(frames) / std::max(fps, 1);
        // The rate is in bits per second, hence the factor 0.125 below to get bytes.
        const qint64 bitrate = videoBitrateFor(out.width(), out.height(), fps);
        // The video stream plus room for 48 kHz 16-bit stereo sound.
        return rounded(double(bitrate) * 0.125 * seconds) + rounded(seconds * 48000 * 2 * 2);
    }
    default:
        return 0;
    }
}

int scaleToFit(int width, int height, int boxWidth, int boxHeight) {
    const double boxAspect = double(boxWidth) / std::max(boxHeight, 1);
    const double aspect = double(width) / std::max(height, 1);
    const double widthFactor = double(boxWidth) / std::max(width, 1);
    // With near-equal aspects the width alone decides, so the height may pass the box slightly:
    // 1900 × 1080 into 1920 × 1080 gives 1.0105, thus 101 %. A 1000 × 1000 scene takes the smaller
    // ratio, 1.08 against 1.92, thus 108 %.
    const double factor = std::abs(aspect - boxAspect) <= boxAspect * 0.02
                              ? widthFactor
                              : std::min(double(boxHeight) / std::max(height, 1), widthFactor);
    return limitedPercent(int(std::lround(factor * 100.0)));
}

QSize renderedSize(int sceneWidth, int sceneHeight, double scale) {
    return QSize(std::max(1, int(std::lround(sceneWidth * scale))),
                 std::max(1, int(std::lround(sceneHeight * scale))));
}

QSize evenOutputSize(int sceneWidth, int sceneHeight, int percent) {
    const QSize size = renderedSize(sceneWidth, sceneHeight, percent / 100.0);
    // An odd side grows by one pixel and never shrinks, so no rendered row or column has to be
    // dropped.
    return QSize(size.width() + size.width() % 2, size.height() + size.height() % 2);
}

qint64 videoBitrateFor(int width, int height, double fps) {
    const double f = fps > 0 ? fps : 12.0;
    // 1280 × 720 at 30 fps has 0.444 of the 1080p area and gets about 15.6 Mbit/s. At 12 fps the
    // same size comes to 6.2 Mbit/s and is lifted to the 12 Mbit/s floor.
    const double r = std::round(double(std::max(width, 1)) * double(std::max(height, 1)) /
                                2073600.0 * 35000000.0 * (f / 30.0));
    return std::max<qint64>(std::min<double>(r, 150000000.0), 12000000);
}

QString formatByteSize(qint64 bytes) {
    if (bytes <= 1023)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes <= 1048575)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    if (bytes > 1073741823)
        return QString::number(double(bytes) / 1073741824.0, 'f', 2) + QStringLiteral(" GB");
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

bool destinationOccupied(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (!info.isDir())
        return true;
    return !QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty();
}

// An empty folder counts as free, so a sequence may go into one that already exists. If every
// numbered name is taken, the occupied path itself comes back; callers must not read the result as
// proof that nothing is there.
QString uniqueDestinationPath(const QString& path) {
    if (path.isEmpty() || !destinationOccupied(path))
        return path;
    const QFileInfo info(path);
    // Splitting at the last dot keeps earlier dots in the name: "walk.v1.mp4" becomes "walk.v1
    // 2.mp4".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    for (int i = 2; i <= 9999; ++i) {
        const QString name = suffix.isEmpty()
                                 ? QStringLiteral("%1 %2").arg(base).arg(i)
                                 : QStringLiteral("%1 %2.%3").arg(base).arg(i).arg(suffix);
        const QString candidate = info.dir().filePath(name);
        if (!destinationOccupied(candidate))
            return candidate;
    }
    return path;
}
