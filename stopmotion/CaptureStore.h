#pragma once

#include <QObject>
#include <QString>

class XmlReader;
class XmlWriter;

// Where the captures of the open project live (the capture root, kept with a
// trailing "/") and the frame the next capture lands on; the paths of every
// capture image kind and the project's "StopMotionCaptures" section.
class CaptureStore : public QObject {
    Q_OBJECT

public:
    // The image kinds of a capture, each in its own subfolder.
    enum Kind { Images = 0, LiveView = 1, Thumbs = 2, FullRes = 3 };

    explicit CaptureStore(QObject* parent = nullptr);

    void clear();
    void setRoot(const QString& folder);
    // A negative frame is 0.
    void setCameraAt(int frame);
    QString root() const { return m_root; }
    int cameraAt() const { return m_cameraAt; }

    // Creates the root and its six subfolders; false at the first folder
    // that cannot be made, or for an empty root.
    bool makeFolders() const;
    // "Images", "LiveView", "Thumbs", "FullRes"; any other kind is "Images".
    static QString subfolderName(int kind);
    QString capturePath(int kind, const QString& fileName) const;

    // Reads the section the reader stands on: its root (an empty one keeps
    // the root) and its camera frame, which is the one stored or else the
    // frame after the furthest capture entry. Always true.
    bool readXml(XmlReader& reader);
    void writeXml(XmlWriter& writer) const;

private:
    QString m_root;
    int m_cameraAt = 0;
};
