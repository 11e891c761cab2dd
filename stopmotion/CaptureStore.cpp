/*
 * Holds the capture root and the camera frame, builds capture paths from them, and keeps both in
 * the project's XML. Paths are made by plain joining, which relies on setRoot having ended the
 * root with a slash. An empty root means no folder is set: makeFolders refuses it, but capturePath
 * does not check.
 */
#include "stopmotion/CaptureStore.h"

#include "io/XmlReader.h"
#include "io/XmlWriter.h"

#include <QDir>

#include <algorithm>
#include <limits>

namespace {

// The first four follow the order of CaptureStore::Kind, which indexes them; the two test folders
// have no kind and are only created.
const char* const kSubfolders[] = {"Images",  "LiveView", "Thumbs",
                                   "FullRes", "Tests",    "TestsThumbs"};

// A decimal of the file, 0 when it is none; out-of-range values are no
// number either.
int decimal(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

CaptureStore::CaptureStore(QObject* parent)
    : QObject(parent) {}

void CaptureStore::clear() {
    m_cameraAt = 0;
    m_root.clear();
}

void CaptureStore::setRoot(const QString& folder) {
    m_root = folder;
    // An empty root stays empty, since a lone slash would name the file system's root.
    if (!m_root.isEmpty() && !m_root.endsWith(QLatin1Char('/')))
        m_root += QLatin1Char('/');
}

void CaptureStore::setCameraAt(int frame) {
    m_cameraAt = std::max(frame, 0);
}

bool CaptureStore::makeFolders() const {
    if (m_root.isEmpty())
        return false;
    QDir dir;
    if (!QDir(m_root).exists() && !dir.mkpath(m_root))
        return false;
    // Folders made before a failure remain; a later call skips them and goes on.
    for (const char* name : kSubfolders) {
        const QString path = m_root + QLatin1String(name);
        if (!QDir(path).exists() && !dir.mkpath(path))
            return false;
    }
    return true;
}

QString CaptureStore::subfolderName(int kind) {
    // Kind 4 gives "Images", not "Tests".
    return QLatin1String(kind >= LiveView && kind <= FullRes ? kSubfolders[kind] : kSubfolders[0]);
}

QString CaptureStore::capturePath(int kind, const QString& fileName) const {
    return m_root + subfolderName(kind) + QLatin1Char('/') + fileName;
}

bool CaptureStore::readXml(XmlReader& reader) {
    QString rootText;
    bool cameraAtRead = false;
    int cameraAt = 0;
    int end = 0;
    // Each branch must consume its whole element, or the loop would take its children for entries
    // of the section.
    while (reader.readNextStartElement()) {
        const XmlString name = reader.name();
        if (name == QLatin1String("Root")) {
            rootText = reader.readElementText(XmlReader::SkipChildElements);
        } else if (name == QLatin1String("CameraAt")) {
            cameraAt = std::max(decimal(reader.readElementText(XmlReader::SkipChildElements)), 0);
            cameraAtRead = true;
        } else if (name == QLatin1String("Capture")) {
            // An entry without AbsFrame stays at -1 and is ignored, while an unreadable one counts
            // as frame 0. AbsFrame 10 with HoldFrames 3 ends at 13.
            qint64 absFrame = -1;
            qint64 hold = 1;
            while (reader.readNextStartElement()) {
                const XmlString child = reader.name();
                if (child == QLatin1String("AbsFrame"))
                    absFrame = decimal(reader.readElementText(XmlReader::SkipChildElements));
                else if (child == QLatin1String("HoldFrames"))
                    hold =
                        std::max(decimal(reader.readElementText(XmlReader::SkipChildElements)), 1);
                else
                    reader.skipCurrentElement();
            }
            // Summed in 64 bits: a hostile pair must not wrap to a small end.
            if (absFrame >= 0 && absFrame + hold > end)
                end = int(std::min<qint64>(absFrame + hold, std::numeric_limits<int>::max()));
        } else {
            reader.skipCurrentElement();
        }
    }
    if (!rootText.isEmpty())
        setRoot(rootText);
    // A stored CameraAt wins even when it is 0, which is why a flag and not the value decides.
    m_cameraAt = cameraAtRead ? cameraAt : std::max(end, 0);
    return true;
}

// Capture entries are not written back; the stored CameraAt makes them unnecessary for the next
// read.
void CaptureStore::writeXml(XmlWriter& writer) const {
    writer.writeStartElement(QStringLiteral("StopMotionCaptures"));
    writer.writeTextElement(QStringLiteral("Root"), m_root);
    writer.writeTextElement(QStringLiteral("CameraAt"), QString::number(m_cameraAt));
    writer.writeEndElement();
}
