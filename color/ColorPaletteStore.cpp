#include "color/ColorPaletteStore.h"

#include "color/PaletteJson.h"
#include "model/GlobalConstants.h"

#include <QFile>
#include <QJsonDocument>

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
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (!document.isObject())
            continue;
        ColorPalette palette = readPaletteJson(document.object());
        palette.builtIn = true;
        if (!palette.id.isEmpty())
            m_palettes.append(palette);
    }
}

QString ColorPaletteStore::activate(const QString& id) {
    const bool known = std::any_of(m_palettes.begin(), m_palettes.end(),
                                   [&id](const ColorPalette& palette) { return palette.id == id; });
    m_activeId = known ? id : essentialsId;
    return m_activeId;
}
