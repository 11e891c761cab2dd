#include "model/ImageReading.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QImage gradient(QImage::Format format) {
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 36, y * 60, 200 - x * 20, 255 - x * y * 10));
    return image.convertToFormat(format);
}

// PNGs of every pixel layout Qt writes come out as Qt's reader guessing
// the format gives them (same format, same pixels), and so do the formats
// Qt reads without a plugin.
TEST(ImageReading, EncodedBytesDecodeAsQtGuessingTheirFormat) {
    const struct {
        const char* name;
        QImage::Format format;
        const char* encoding;
    } cases[] = {
        {"png with alpha", QImage::Format_ARGB32, "png"},
        {"opaque png", QImage::Format_RGB32, "png"},
        {"grey png", QImage::Format_Grayscale8, "png"},
        {"palette png", QImage::Format_Indexed8, "png"},
        {"16-bit png", QImage::Format_RGBA64, "png"},
        {"bmp", QImage::Format_RGB32, "bmp"},
        {"ppm", QImage::Format_RGB32, "ppm"},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = encoded(gradient(c.format), c.encoding);
        const QImage expected = QImage::fromData(bytes);
        ASSERT_FALSE(expected.isNull()) << c.name;
        QString error;
        const QImage read = boundedImageFromData(bytes, &error);
        EXPECT_TRUE(error.isEmpty()) << c.name << ": " << error.toStdString();
        EXPECT_EQ(read.format(), expected.format()) << c.name;
        EXPECT_EQ(read, expected) << c.name;
    }
}

// Bytes that start as a PNG and break off, or are no picture, give a null
// image and a reason.
TEST(ImageReading, BrokenBytesGiveANullImageAndAReason) {
    const QByteArray png = encoded(gradient(QImage::Format_ARGB32), "png");
    for (const QByteArray& bytes :
         {png.left(8), png.left(png.size() / 2), QByteArray("not a picture at all")}) {
        QString error;
        EXPECT_TRUE(boundedImageFromData(bytes, &error).isNull()) << bytes.size();
        EXPECT_FALSE(error.isEmpty()) << bytes.size();
    }
}

} // namespace
