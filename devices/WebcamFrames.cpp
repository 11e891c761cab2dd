/*
 * Scores a camera's video types to pick one, lists the sizes it offers, and turns delivered
 * buffers into 32-bit images. For raw formats convertSample checks size and row layout, brings the
 * rows into top-down order and lets OpenCV work directly on the image's pixels; MJPG goes to the
 * JPEG decoder instead. Frame rates are compared with 0.05 of slack, so 30000/1001 (29.97) counts
 * as 30. No state is kept between calls.
 */
#include "devices/WebcamFrames.h"

#include "devices/JpegTurbo.h"
#include "model/ImageReading.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// A zero denominator gives 0, which resolutionsOf takes as no stated rate.
double framesPerSecond(const VideoTypeEntry& type) {
    return type.fpsDenominator == 0 ? 0.0 : double(type.fpsNumerator) / type.fpsDenominator;
}

// Ranks formats from 10 to 100. Exactly 1920 × 1080 is not yet large. Above it NV12 (95) beats
// even a preferred MJPG (90); up to it a preferred MJPG wins with 100. Bgrx shares the default 10.
int formatScore(const VideoTypeEntry& type, bool preferMjpg) {
    const bool large = std::int64_t(type.width) * type.height > 1920 * 1080;
    const WebcamPixelFormat f = type.subtype;
    if (preferMjpg && !large && f == WebcamPixelFormat::Mjpg)
        return 100;
    if (large && f == WebcamPixelFormat::Nv12)
        return 95;
    if (preferMjpg && large && f == WebcamPixelFormat::Mjpg)
        return 90;
    switch (f) {
    case WebcamPixelFormat::Nv12:
        return 80;
    case WebcamPixelFormat::Yuyv:
        return 70;
    case WebcamPixelFormat::Mjpg:
        return 60;
    default:
        return 10;
    }
}

// Copies rows of rowBytes from a buffer whose rows lie stride bytes apart
// (bottom-up when stride is negative) into dst; false when the buffer is
// shorter than the rows it must hold.
bool copyRows(const unsigned char* data, qsizetype length, qsizetype offset, int stride, int rows,
              int rowBytes, unsigned char* dst, int dstStep) {
    const qsizetype step = std::abs(stride);
    if (rows <= 0)
        return true;
    // The last row needs only its rowBytes, not a full stride: 2 rows of 12 bytes at stride 16
    // take 16 + 12 = 28 bytes.
    if (offset + (rows - 1) * step + rowBytes > length)
        return false;
    for (int y = 0; y < rows; ++y) {
        // data is the lowest address even when stride is negative, so output row 0 comes from the
        // last row stored.
        const int from = stride < 0 ? rows - 1 - y : y;
        std::memcpy(dst + qsizetype(y) * dstStep, data + offset + from * step, rowBytes);
    }
    return true;
}

// Allocates an image with uninitialised pixels, which the caller must fill. On little-endian
// machines ARGB32 lies in memory as B, G, R, A, matching OpenCV's BGRA.
QImage wrapBgra(int width, int height) {
    return QImage(width, height, QImage::Format_ARGB32);
}

} // namespace

int chooseVideoType(const QList<VideoTypeEntry>& types, int width, int height, bool preferMjpg) {
    // One missing dimension replaces both: 1920 × 0 also becomes 1280 × 720.
    if (width <= 0 || height <= 0) {
        width = 1280;
        height = 720;
    }
    int best = -1;
    double bestScore = -1.0;
    for (const VideoTypeEntry& type : types) {
        const double distance = std::abs(std::int64_t(type.width) - width) +
                                std::abs(std::int64_t(type.height) - height);
        const double fps = framesPerSecond(type);
        // Each pixel of distance costs 1000, while the format adds 100 to 1000 points and the rate
        // its own value. Asked for 1280 × 720, a 1920 × 1080 type is 640 + 360 = 1000 away and
        // loses 1,000,000 points, far more than its format can win back.
        const double score = (fps + 0.05 >= 30.0 ? 1e12 : 0.0) + 1e9 - 1000.0 * distance +
                             10.0 * formatScore(type, preferMjpg) + fps;
        if (score > bestScore) {
            bestScore = score;
            // This is the type's own index, not its position in the list.
            best = int(type.index);
        }
    }
    return best;
}

QList<QSize> resolutionsOf(const QList<VideoTypeEntry>& types) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, double> fastest;
    for (const VideoTypeEntry& type : types) {
        // A new key starts at 0.0, so a size stays at 0 when none of its types states a rate.
        double& rate = fastest[{type.width, type.height}];
        rate = std::max(rate, framesPerSecond(type));
    }
    QList<QSize> sizes;
    for (const VideoTypeEntry& type : types) {
        const QSize size(int(type.width), int(type.height));
        if (sizes.contains(size))
            continue;
        const double rate = fastest[{type.width, type.height}];
        // A size without any stated rate is kept.
        if (rate > 0.0 && rate + 0.05 < 15.0)
            continue;
        sizes.append(size);
    }
    std::stable_sort(sizes.begin(), sizes.end(), [](const QSize& a, const QSize& b) {
        const qint64 pa = qint64(a.width()) * a.height(), pb = qint64(b.width()) * b.height();
        // Equal areas are ordered by width: 400 × 300 comes before 600 × 200.
        return pa != pb ? pa < pb : a.width() < b.width();
    });
    return sizes;
}

QImage convertSample(const unsigned char* data, qsizetype length, const SampleFormat& format) {
    const int w = int(format.width), h = int(format.height);
    // A width or height too large for int turns negative in the conversion above and is refused
    // here as well.
    if (!data || length <= 0 || w <= 0 || h <= 0 || qint64(w) * h > kMaxImagePixels)
        return {};
    switch (format.subtype) {
    case WebcamPixelFormat::Bgrx: {
        QImage out = wrapBgra(w, h);
        const int stride = format.stride != 0 ? format.stride : w * 4;
        if (std::abs(stride) < w * 4 ||
            !copyRows(data, length, 0, stride, h, w * 4, out.bits(), int(out.bytesPerLine())))
            return {};
        cv::Mat pixels(h, w, CV_8UC4, out.bits(), out.bytesPerLine());
        // The fourth byte carries nothing: every pixel is opaque.
        cv::Mat alpha(h, w, CV_8UC1, cv::Scalar(255));
        const int toAlpha[] = {0, 3};
        cv::mixChannels(&alpha, 1, &pixels, 1, toAlpha, 1);
        return out;
    }
    case WebcamPixelFormat::Nv12: {
        // NV12 stores one chroma pair for each 2 × 2 block of pixels, so both dimensions must be
        // even.
        if (w % 2 || h % 2)
            return {};
        const int stride = format.stride != 0 ? format.stride : w;
        if (std::abs(stride) < w)
            return {};
        cv::Mat planes(h + h / 2, w, CV_8UC1);
        // Tightly packed top-down planes are copied in one go: 640 × 480 takes 640 × 720 = 460,800
        // bytes. Otherwise luma and chroma are copied separately, the chroma starting h strides
        // into the buffer, so that a bottom-up frame has each plane flipped on its own.
        if (std::abs(stride) == w && stride > 0) {
            if (qint64(w) * (h + h / 2) > length)
                return {};
            std::memcpy(planes.data, data, std::size_t(w) * (h + h / 2));
        } else if (!copyRows(data, length, 0, stride, h, w, planes.data, w) ||
                   !copyRows(data, length, qsizetype(h) * std::abs(stride), stride, h / 2, w,
                             planes.ptr(h), w)) {
            return {};
        }
        QImage out = wrapBgra(w, h);
        cv::Mat bgra(h, w, CV_8UC4, out.bits(), out.bytesPerLine());
        // bgra already has the result's size and type, so OpenCV writes into the image's memory
        // instead of allocating a new matrix.
        cv::cvtColor(planes, bgra, cv::COLOR_YUV2BGRA_NV12);
        return out;
    }
    case WebcamPixelFormat::Yuyv: {
        if (w % 2)
            return {};
        const int stride = format.stride != 0 ? format.stride : w * 2;
        if (std::abs(stride) < w * 2)
            return {};
        cv::Mat packed(h, w, CV_8UC2);
        if (!copyRows(data, length, 0, stride, h, w * 2, packed.data, int(packed.step)))
            return {};
        QImage out = wrapBgra(w, h);
        cv::Mat bgra(h, w, CV_8UC4, out.bits(), out.bytesPerLine());
        cv::cvtColor(packed, bgra, cv::COLOR_YUV2BGRA_YUY2);
        return out;
    }
    case WebcamPixelFormat::Mjpg: {
        // The decoder gets only the bytes, so the stated stride is not used here.
        const QImage decoded = decodeJpegTurbo(data, length);
        return decoded.isNull() ? QImage() : decoded.convertToFormat(QImage::Format_ARGB32);
    }
    case WebcamPixelFormat::Other:
        break;
    }
    return {};
}
