#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

// Writes the secondary copies of a shot (its thumbnail and live-view copy)
// on a small pool of its own, so the capture press only waits for the still
// itself. Every file appears whole or not at all (a temporary file renamed
// over it). Until a write lands, the picture it will hold is kept in memory;
// whatever reads those folders waits for the pending writes first. Queued
// and waited for from the GUI thread.
class CaptureFileWriter : public QObject {
    Q_OBJECT

public:
    enum Encoder {
        // TurboJPEG at its usual quality: the thumbnails.
        Turbo,
        // Qt's encoder at quality 100: the live-view copies.
        Best,
    };

    explicit CaptureFileWriter(QObject* parent = nullptr);
    ~CaptureFileWriter() override;

    // Queues the picture, made at most maxWidth wide (0 keeps its width),
    // as a JPEG at that path; the scaling happens on the pool as well.
    void write(const QImage& picture, const QString& path, Encoder encoder, int maxWidth = 0);
    // The picture a pending write will put at that path; null when none is
    // pending. It comes as it was queued until the writer's thread has
    // scaled it, so that showing a shot never waits for the scaling.
    QImage pendingImage(const QString& path) const;
    bool isPending(const QString& path) const;
    // The picture of the fitted copy last written at that path, ready to
    // become a pixmap without a copy; null once taken.
    QImage takeFittedCopy(const QString& path);
    // Returns once every queued write is over; the failed ones are announced
    // before it returns.
    void waitForPendingWrites();

    // The picture made at most maxWidth wide (0 or a narrower one: as it is).
    static QImage fitToWidth(const QImage& picture, int maxWidth);
    // Waits for the writes of every writer there is: called before the
    // application goes, since making and encoding the pictures needs it.
    static void finishEveryWrite();

signals:
    // A copy that could not be written; announced on the GUI thread.
    void writeFailed(const QString& path);
    // A copy made to fit is on disk, and takeFittedCopy hands what it holds
    // to whoever shows the picture as queued, to drop that one. Announced on
    // the GUI thread, and before waitForPendingWrites returns.
    void fittedCopyWritten(const QString& path);

private:
    struct Pending {
        QImage picture;
        int serial = 0;
        // The picture made to fit, once the writer's thread has made it.
        QImage fitted;
    };
    void finished(const QString& path, int serial, bool ok);
    void announceOutcomes();

    QThreadPool m_pool;
    mutable QMutex m_mutex;
    QHash<QString, Pending> m_pending;
    QStringList m_failed;
    QStringList m_written;
    QHash<QString, QImage> m_fitted;
    int m_serial = 0;
};
