#include "color/PaletteFileReader.h"

#include "color/ColorPaletteStore.h"
#include "color/PaletteJson.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ColorPaletteStore", text);
}

constexpr qint64 kChunkBytes = 1 << 20;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Walks the file's JSON one byte at a time. The items of the root's
// "palettes" list are cut out one by one as compact text; the rest of the
// root is kept, compact, with that list left empty.
class PaletteListCutter {
public:
    // Each item's text as it completes; false stops the walk.
    std::function<bool(const QByteArray& item)> take;
    qint64 bound = 0; // a longer item or root text is not held

    // False once the walk stopped, too long a text or take said so.
    bool feed(const char* bytes, qint64 size) {
        for (qint64 i = 0; i < size; ++i)
            if (!step(bytes[i]))
                return false;
        return true;
    }
    bool tooLong() const { return m_tooLong; }
    // The root without the list's items; set once the walk reached its end.
    const QByteArray& root() const { return m_root; }
    bool ended() const { return m_depth == 0 && !m_root.isEmpty(); }

private:
    bool step(char c) {
        const bool inList = m_inList && m_depth >= 2;
        if (m_inString) {
            if (m_escaped) {
                m_escaped = false;
            } else if (c == '\\') {
                m_escaped = true;
            } else if (c == '"') {
                m_inString = false;
                if (m_depth == 1)
                    m_lastString = m_string;
                return keep(c, inList);
            }
            if (m_depth == 1 && m_string.size() < 16)
                m_string.append(c);
            return keep(c, inList);
        }
        if (isBlank(c))
            return true;
        switch (c) {
        case '"':
            m_inString = true;
            m_escaped = false;
            m_string.clear();
            break;
        case ':':
            if (m_depth == 1)
                m_key = m_lastString;
            break;
        case '{':
        case '[':
            if (c == '[' && m_depth == 1 && m_key == "palettes" && !m_listSeen) {
                m_inList = m_listSeen = true;
                m_root.append(c);
                ++m_depth;
                return true;
            }
            ++m_depth;
            break;
        case '}':
        case ']':
            --m_depth;
            if (m_inList && m_depth == 1) {
                // The list's end also ends its last item.
                m_inList = false;
                if (!endItem())
                    return false;
                m_root.append(c);
                return true;
            }
            if (m_depth < 0)
                return false;
            break;
        case ',':
            if (inList && m_depth == 2)
                return endItem();
            break;
        default:
            break;
        }
        if (!keep(c, inList))
            return false;
        if (inList && m_depth == 2 && (c == '}' || c == ']'))
            return endItem();
        return true;
    }
    bool keep(char c, bool inList) {
        QByteArray& text = inList ? m_item : m_root;
        text.append(c);
        if (text.size() > bound) {
            m_tooLong = true;
            return false;
        }
        return true;
    }
    bool endItem() {
        if (m_item.isEmpty())
            return true;
        const QByteArray item = std::exchange(m_item, {});
        return take(item);
    }

    QByteArray m_root;
    QByteArray m_item;
    QByteArray m_string;
    QByteArray m_lastString;
    QByteArray m_key;
    int m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
    bool m_inList = false;
    bool m_listSeen = false;
    bool m_tooLong = false;
};

} // namespace

PaletteFileRead readPaletteFile(const QString& path, const PaletteRoom& room,
                                const WorkerReport& report) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PaletteFileRead read;
        read.error = tr("Could not open file.");
        return read;
    }
    return readPaletteFile(file, room, report);
}

PaletteFileRead readPaletteFile(QIODevice& device, const PaletteRoom& room,
                                const WorkerReport& report) {
    PaletteFileRead read;
    qint64 roomBytes = room.bytes;
    PaletteListCutter cutter;
    // Compact text is never longer than the store's form of it.
    cutter.bound = std::max<qint64>(roomBytes, 0);
    bool invalid = false;
    // Takes a palette while the room holds it; false stops the reading.
    const auto admit = [&](const ColorPalette& palette) {
        if (palette.swatches.size() > ColorPaletteStore::maxPaletteSwatches) {
            read.error = tr("The palette \"%1\" has %2 swatches; a palette may hold at most %3.")
                             .arg(palette.name)
                             .arg(palette.swatches.size())
                             .arg(ColorPaletteStore::maxPaletteSwatches);
            return false;
        }
        const qint64 bytes =
            ColorPaletteStore::storedPaletteBytes(ColorPaletteStore::importedForm(palette));
        if (read.palettes.size() >= room.palettes || bytes > roomBytes) {
            read.full = true;
            return false;
        }
        roomBytes -= bytes;
        cutter.bound = roomBytes;
        read.palettes.append(palette);
        return true;
    };
    cutter.take = [&](const QByteArray& item) {
        // Anything but a palette object in the list is passed over.
        if (!item.startsWith('{')) {
            ++read.skipped;
            return true;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(item, &error);
        if (error.error != QJsonParseError::NoError) {
            invalid = true;
            return false;
        }
        const ColorPalette palette = readPaletteJson(document.object());
        if (!palette.id.isEmpty())
            return admit(palette);
        ++read.skipped;
        return true;
    };
    const qint64 total = std::max<qint64>(device.size() >> 10, 1);
    QByteArray chunk;
    bool walking = true;
    while (walking && !device.atEnd()) {
        chunk = device.read(kChunkBytes);
        if (chunk.isEmpty())
            break;
        walking = cutter.feed(chunk.constData(), chunk.size());
        if (report && !report(int(device.pos() >> 10), int(total))) {
            read.cancelled = true;
            read.palettes.clear();
            return read;
        }
    }
    if (!read.error.isEmpty()) {
        read.palettes.clear();
        return read;
    }
    // What did not fit stops the reading: the rest of the file is not read.
    if (cutter.tooLong() || read.full) {
        read.full = true;
        return read;
    }
    const QJsonDocument root = QJsonDocument::fromJson(cutter.root());
    if (invalid || !cutter.ended() || !root.isObject()) {
        read.palettes.clear();
        read.error = tr("Invalid palette file.");
        return read;
    }
    // One bare palette: the whole root is it.
    const QJsonObject object = root.object();
    if (!object.contains(QLatin1String("palettes")) &&
        object.contains(QLatin1String("swatches"))) {
        const ColorPalette palette = readPaletteJson(object);
        if (!palette.name.isEmpty())
            admit(palette);
    }
    if (!read.error.isEmpty())
        read.palettes.clear();
    return read;
}
