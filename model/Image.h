#pragma once

#include <QByteArray>
#include <QObject>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QString>

// What an image copy carries.
struct ImageFields {
    QByteArray encodedData; // Base64 of the encoded file, as the project stores it
    QPixmap pixmap;
    QPixmap clearedPixmap; // the image with its background cleared, built on demand
    bool clearImage = false;
    int id = -1;
    QString captureFileName; // a bare file name in the capture folder
    bool linkedExternal = false;
    QString hash; // lower-case hex SHA-1 of the encoded bytes, filled on demand
    QString sourcePath;
    int edgeBleedState = 0; // 0 edges not prepared, 2 edge colours bled
};

// A raster image of the project: its encoded bytes exactly as loaded (so a
// JPEG stays a JPEG), or a link to a file on disk, or a stop-motion capture.
// Held, copied and assigned by value; the QObject base is only a common base.
// Copies start without the opaque-area caches.
class Image : public QObject, public ImageFields {
public:
    Image() = default;
    Image(const Image& other);
    Image& operator=(const Image& other);
    ~Image() override;

    // The Base64 text as stored in a project.
    void setEncodedText(const QString& text);
    // Decodes `encodedData`; false, with nothing changed and the reason in
    // error, when it holds no usable image.
    bool decodePixmap(QString* error = nullptr);
    // Keeps the pixmap as PNG bytes.
    bool setFromPixmap(const QPixmap& source);
    // Embeds the file's own bytes. Only regular files are read.
    bool loadFromFile(const QString& path, QString* error = nullptr);
    // Links to a regular file instead of embedding it; reads it now or later.
    bool linkToFile(const QString& path, bool loadNow);
    bool hasLinkedFile() const;
    bool loadLinkedFile(QString* error = nullptr);
    const QString& contentHash();
    void clearEncodedData();

    // A capture file name must be a bare name: capture paths are built from it.
    static bool isBareFileName(const QString& name);
    // Stores the name when it is bare (or empty); false, with the name
    // cleared, otherwise.
    bool setCaptureFileName(const QString& name);

    void resetDerived();
    void clearPixmaps();
    bool ensureClearPixmap();
    void ensureEdgeBleed();
    // The flood fill of ensureClearPixmap alone, on images only, so a worker
    // thread can run it; adoptClearedPicture then finishes on the GUI thread.
    static QImage clearedPicture(const QImage& picture);
    void adoptClearedPicture(const QImage& cleared);

    // Of the pixmap being drawn: the cleared one when `clearImage` is set.
    QRectF opaqueBounds() const;
    QPainterPath opaqueOutline() const;

private:
    void invalidateCaches();

    mutable QRectF m_boundsCache;
    mutable bool m_boundsValid = false;
    mutable bool m_boundsCleared = false;
    mutable QPainterPath m_outlineCache;
    mutable bool m_outlineValid = false;
    mutable bool m_outlineCleared = false;
};
