#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QThread>

// Loads one captured frame off the GUI thread. Emits imageReady exactly once:
// with the first candidate that decodes, or with a null image and an empty
// path when none does. Connect it queued to a receiver on the GUI thread.
class ImageWorker : public QThread {
    Q_OBJECT

public:
    // The application object, as it goes, waits for every worker to finish.
    ImageWorker(int captureIndex, QStringList candidatePaths, QObject* parent = nullptr);
    ~ImageWorker() override;

signals:
    void imageReady(int captureIndex, QImage image, QString loadedPath);

protected:
    void run() override;

private:
    int m_captureIndex;
    QStringList m_candidatePaths;
};
