#include "color/ColorPaletteStore.h"

#include "color/PaletteJson.h"
#include "model/GlobalConstants.h"

#include <QFile>

#include <algorithm>

namespace {
const QString essentialsId = QStringLiteral("builtin:essentials");
} // namespace

ColorPaletteStore& ColorPaletteStore::instance() {
    static ColorPaletteStore store;
    return store;
}

ColorPaletteStore::ColorPaletteStore()
    : m_activeId(essentialsId) {
    // A build without a palette file simply offers fewer palettes.
    for (const QString& path : builtInPaletteResources) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QList<ColorPalette> read;
        QString error;
        if (!readPaletteFileJson(file.readAll(), read, error))
            continue;
        for (ColorPalette& palette : read) {
            palette.builtIn = true;
            if (!palette.id.isEmpty())
                m_palettes.append(palette);
        }
    }
}

QString ColorPaletteStore::activate(const QString& id) {
    m_activeId = findPalette(id) ? id : essentialsId;
    return m_activeId;
}

const ColorPalette* ColorPaletteStore::findPalette(const QString& id) const {
    const auto found =
        std::find_if(m_palettes.begin(), m_palettes.end(),
                     [&id](const ColorPalette& palette) { return palette.id == id; });
    return found != m_palettes.end() ? &*found : nullptr;
}
