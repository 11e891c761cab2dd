#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Puts an EXIF block with this orientation (1 upright, 6 a quarter turn
// clockwise, as a phone held upright stores it) after a JPEG's start.
inline bool addExifOrientation(const QString& path, int orientation) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray jpeg = file.readAll();
    // "Exif", a little-endian TIFF header and one IFD entry: 0x0112, SHORT.
    QByteArray exif =
        QByteArray("Exif\0\0II*\0", 10) + QByteArray::fromHex("08000000"
                                                              "0100"
                                                              "120103000100000001000000"
                                                              "00000000");
    exif[10 + 4 + 2 + 8] = char(orientation);
    QByteArray segment = QByteArray::fromHex("ffe1");
    segment.append(char((exif.size() + 2) >> 8));
    segment.append(char((exif.size() + 2) & 0xff));
    segment.append(exif);
    file.seek(0);
    return jpeg.startsWith("\xff\xd8") &&
           file.write(jpeg.left(2) + segment + jpeg.mid(2)) == jpeg.size() + segment.size();
}
