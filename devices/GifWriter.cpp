/*
 * Encodes numbered frame images as one animated GIF through giflib. exportAnimatedGif reads the
 * frames in order, scales them, has quantizeFrame reduce them to indices and a palette, and writes
 * a control block, a colour table and the rows for each. The first frame fixes the screen size, so
 * the screen descriptor and the loop block are written once it is known. Bytes reach a QSaveFile
 * through writeToSaveFile, and the target is replaced by the commit at the very end; an earlier
 * return leaves it untouched.
 */
#include "devices/GifWriter.h"

#include "devices/GifQuantizer.h"
#include "model/ImageReading.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QSaveFile>

#include <cmath>
#include <memory>

#include <gif_lib.h>

namespace {

QString tr(const char* text) {
    // These are free functions without a QObject class, so the context is named here; translations
    // are looked up under that name.
    return QCoreApplication::translate("GifWriter", text);
}

bool fail(QString* error, const QString& text) {
    // Callers may pass no error string. The constant false lets them report and leave in one
    // return statement.
    if (error)
        *error = text;
    return false;
}

// The failure, the library's reason and what to try.
QString withGifError(const QString& text, int code, const QString& advice = {}) {
    // GifErrorString gives null for a code it does not know; fromUtf8 turns that into an empty
    // string, so the brackets stay empty.
    return text + QStringLiteral(" (%1)").arg(QString::fromUtf8(GifErrorString(code))) +
           QStringLiteral("\n\n") +
           (advice.isEmpty() ? tr("Check that the drive has free space and export again.")
                             : advice);
}

QString frameWriteFailed(int code) {
    return withGifError(tr("Unable to write a GIF frame."), code,
                        tr("The file could not take the frame: check that the drive has free "
                           "space, or choose another destination, and export again."));
}

int writeToSaveFile(GifFileType* gif, const GifByteType* bytes, int size) {
    // UserData is the QSaveFile pointer that was handed to EGifOpen. giflib compares the returned
    // count with size, so a short write or -1 becomes its write error.
    auto* file = static_cast<QSaveFile*>(gif->UserData);
    return int(file->write(reinterpret_cast<const char*>(bytes), size));
}

// Closes the encoder on the early returns, where the result no longer matters. Closing can still
// write to the file, so the QSaveFile must be declared before the encoder and outlive it.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int code = 0;
        EGifCloseFile(gif, &code);
    }
};

struct MapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

} // namespace

QString framePathFromPattern(const QString& pattern, int n) {
    // Without a slash this is -1: the name is then the whole pattern and the folder part is empty.
    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
    QString name = pattern.mid(slash + 1);
    name.replace(QStringLiteral("%04d"), QString::number(n).rightJustified(4, QLatin1Char('0')));
    return pattern.left(slash + 1) + name;
}

bool exportAnimatedGif(const QString& framePattern, int frameCount, int scalePercent, double fps,
                       bool loop, bool transparent, const QString& outputPath, QString* error) {
    if (frameCount <= 0)
        return fail(error, tr("There are no frames to export."));
    const int scale = scalePercent > 0 ? scalePercent : 100;
    const double rate = fps > 0 ? fps : 12.0;
    // Delays are whole hundredths: frame n ends where n + 1 frames end at the
    // scene's rate (8, 8, 9 … at 12 fps), so the whole plays at that rate
    // rather than drifting by the rounding of every frame.
    const auto endOf = [rate](int frames) {
        // The small addend keeps an end that should be whole, such as 10 for three frames at 30
        // fps, from being floored to 9 by a division that falls a hair short. The delays there are
        // 3, 3, 4.
        return qint64(std::floor(frames * 100.0 / rate + 1e-9));
    };

    QSaveFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, tr("The GIF file \"%1\" could not be created (%2).\n\nCheck that you "
                              "may write to that folder, or choose another destination, and "
                              "export again.")
                               .arg(QDir::toNativeSeparators(outputPath), file.errorString()));
    int code = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&file, writeToSaveFile, &code));
    if (!gif)
        return fail(error, withGifError(tr("Unable to create the GIF encoder."), code,
                                        tr("The computer may be short of memory: close other "
                                           "programs, or export at a smaller scale, and export "
                                           "again.")));
    // Control blocks and the loop extension belong to GIF89a.
    EGifSetGifVersion(gif.get(), true);

    QSize screen;
    for (int n = 1; n <= frameCount; ++n) {
        const QString path = framePathFromPattern(framePattern, n);
        QImageReader reader(path);
        QImage image = readBoundedImage(reader);
        if (image.isNull())
            return fail(error,
                        tr("Frame %1 could not be read back from \"%2\", so the GIF was not "
                           "written.\n\nCheck that the disk of the temporary folder has room, "
                           "then export again.")
                            .arg(n)
                            .arg(QDir::toNativeSeparators(path)));
        // The sizes are cut to whole pixels but kept at 1 or more: 25 percent of 3 pixels would
        // otherwise be 0 and give a null image.
        if (scale != 100)
            image = image.scaled(std::max(1, scale * image.width() / 100),
                                 std::max(1, scale * image.height() / 100), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        if (screen.isEmpty()) {
            screen = image.size();
            // No global colour table is passed, as the frames bring their own.
            if (EGifPutScreenDesc(gif.get(), screen.width(), screen.height(), 8, 0, nullptr) ==
                GIF_ERROR)
                return fail(error, frameWriteFailed(gif->Error));
            // Sub-block 1 followed by a 16-bit repeat count, where 0 means forever. It has to
            // stand before the first frame.
            static const GifByteType loopBlock[3] = {1, 0, 0};
            if (loop &&
                (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
                 EGifPutExtensionBlock(gif.get(), 11, "NETSCAPE2.0") == GIF_ERROR ||
                 EGifPutExtensionBlock(gif.get(), 3, loopBlock) == GIF_ERROR ||
                 EGifPutExtensionTrailer(gif.get()) == GIF_ERROR))
                return fail(error, frameWriteFailed(gif->Error));
        } else if (image.size() != screen) {
            // Every frame fills the screen the first one set.
            image = image.scaled(screen, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }

        const IndexedFrame frame = quantizeFrame(image, transparent);
        GraphicsControlBlock control{};
        // With transparency the old frame is cleared first, or it would show through the clear
        // pixels of the next one. An opaque frame covers the whole screen anyway.
        control.DisposalMode =
            frame.transparentIndex >= 0 ? DISPOSE_BACKGROUND : DISPOSAL_UNSPECIFIED;
        control.UserInputFlag = false;
        // Above 100 fps some differences are 0, and those are raised to one hundredth.
        control.DelayTime = int(std::max<qint64>(1, endOf(n) - endOf(n - 1)));
        control.TransparentColor =
            frame.transparentIndex >= 0 ? frame.transparentIndex : NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);

        // giflib accepts colour tables whose size is a power of two: 5 entries need 8, and the
        // spare ones are filled with black. The quantizer's limit of 256 ends the doubling.
        int mapSize = 2;
        while (mapSize < int(frame.palette.size()))
            mapSize *= 2;
        std::unique_ptr<ColorMapObject, MapFree> map(GifMakeMapObject(mapSize, nullptr));
        if (!map)
            return fail(error,
                        tr("The GIF's colour table could not be made: the computer ran short "
                           "of memory.\n\nClose other programs, or export at a smaller "
                           "scale, and export again."));
        for (int i = 0; i < mapSize; ++i) {
            const QRgb c = i < int(frame.palette.size()) ? frame.palette[std::size_t(i)] : 0;
            map->Colors[i] =
                GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
        }
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR ||
            EGifPutImageDesc(gif.get(), 0, 0, frame.width, frame.height, false, map.get()) ==
                GIF_ERROR)
            return fail(error, frameWriteFailed(gif->Error));
        for (int y = 0; y < frame.height; ++y) {
            auto* row = const_cast<GifPixelType*>(frame.indices.data()) +
                        std::size_t(y) * std::size_t(frame.width);
            if (EGifPutLine(gif.get(), row, frame.width) == GIF_ERROR)
                return fail(error, frameWriteFailed(gif->Error));
        }
    }
    // release keeps GifCloser from closing a second time. The close writes the end of the GIF, so
    // it comes before the commit; if it fails, commit is not called and the old file stays.
    const int closed = EGifCloseFile(gif.release(), &code);
    if (closed == GIF_ERROR || !file.commit())
        return fail(error, tr("The GIF file \"%1\" could not be finished (%2).\n\nCheck that "
                              "the drive has free space and export again.")
                               .arg(QDir::toNativeSeparators(outputPath), file.errorString()));
    return true;
}
