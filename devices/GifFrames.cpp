#include "devices/GifFrames.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

bool extractGifFrames(const QString& gifPath, const QString& folder, const QString& baseName,
                      QStringList& frameFiles, QString& error, int maxFrames) {
    frameFiles.clear();
    if (!QFileInfo(gifPath).isFile()) {
        error = QCoreApplication::translate("GifFrames", "The GIF file does not exist.");
        return false;
    }
    QImageReader reader(gifPath, "gif");
    for (int n = 1; n <= maxFrames; ++n) {
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        const QString file = folder + QLatin1Char('/') + baseName +
                             QString::number(n).rightJustified(4, QLatin1Char('0')) +
                             QStringLiteral(".png");
        if (!frame.save(file, "PNG")) {
            error =
                QCoreApplication::translate("GifFrames", "Unable to write PNG frame %1.").arg(n);
            return false;
        }
        frameFiles.append(file);
        if (!reader.canRead())
            break;
    }
    if (frameFiles.isEmpty()) {
        error = QCoreApplication::translate("GifFrames", "The GIF does not contain any frames.");
        return false;
    }
    return true;
}
