#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QBuffer;
class QImageReader;

// The largest picture the program takes in: 8192 × 8192 pixels' worth, enough
// for full-size camera frames and scans. Every image read from outside goes
// through these readers, so a tiny file that declares a huge size is refused
// before anything is decoded and all later passes stay bounded.
constexpr qint64 kMaxImagePixels = 8192ll * 8192ll;

// The reader's image, turned upright by its EXIF orientation, or a null image
// with the reason in error, in words for the user: that it does not decode
// (with the reader's own message), or that the picture declares more pixels
// than the program takes.
QImage readBoundedImage(QImageReader& reader, QString* error = nullptr);
// The same for encoded bytes, the format taken from their content.
QImage boundedImageFromData(const QByteArray& bytes, QString* error = nullptr);
// "name: reason", a line of a list of pictures left out.
QString refusedPictureLine(const QString& path, const QString& reason);
// Sets the reader on encoded bytes, held by buffer while it reads, the format
// taken from their content as boundedImageFromData takes it.
void readFromData(QImageReader& reader, QBuffer& buffer, const QByteArray& bytes);
// Has the reader decode its picture as a PNG with Qt's own reader. Guessing
// the format, or reading a file named *.png, asks every image plugin first
// whether it reads the picture, loading each plugin's libraries at the first
// picture of a run; a PNG is decoded by Qt's own reader either way.
void readAsPng(QImageReader& reader);
// The size the reader's header gives, turned as readBoundedImage turns the
// picture (sides swapped for an EXIF quarter turn); invalid when the header
// gives none. Nothing is decoded.
QSize orientedImageSize(QImageReader& reader);
