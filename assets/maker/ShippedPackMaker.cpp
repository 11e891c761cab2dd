// Draws the brushes, stamps and textures that come with the program and
// writes them as packs: <out>/Brushes/<category>/*.vxbrush and
// <out>/Textures/<category>/*.vxfill. Everything is drawn from fixed seeds, so
// a build writes the same bytes every time.
#include "assets/BrushPackFormat.h"
#include "assets/FillTextureLibrary.h"
#include "assets/FillTexturePacks.h"
#include "assets/PackContainer.h"
#include "brushes/StrokeBrushSettingsJson.h"
#include "model/FillTextureSettings.h"
#include "model/StrokeBrushSettings.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// A small fixed-seed generator: the same sequence on every machine.
class Noise {
public:
    explicit Noise(quint32 seed)
        : m_state(seed) {}
    // Advances a linear congruential state, where unsigned overflow does the modulo by 2^32, and
    // scales the top 24 bits to the range from 0 up to but not including 1. The low 8 bits are
    // dropped because they repeat with short periods in such a generator. Each call moves the
    // sequence on, so adding or removing one changes everything drawn after it.
    double next() {
        m_state = m_state * 1664525u + 1013904223u;
        return double(m_state >> 8) / double(1u << 24);
    }

private:
    quint32 m_state;
};

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray json(const QJsonObject& object) {
    // QJsonObject keeps its keys sorted, so the bytes do not depend on the order in which they
    // were inserted.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QImage blank(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so without this fill leftover memory would show
    // around the drawing.
    image.fill(Qt::transparent);
    return image;
}

QImage leaf(double bend) {
    QImage image = blank(128);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving the origin to the centre before rotating makes the leaf turn about its middle; from
    // here coordinates run from -64 to 64.
    painter.translate(64, 64);
    painter.rotate(bend);
    QPainterPath outline(QPointF(0, -56));
    outline.cubicTo(34, -30, 30, 30, 0, 56);
    outline.cubicTo(-30, 30, -34, -30, 0, -56);
    painter.fillPath(outline, Qt::black);
    painter.setPen(QPen(Qt::transparent, 3));
    // Clear mode erases whatever the strokes cover, so the veins become transparent cuts in the
    // leaf. It has to be set after the outline is filled, or there would be nothing to cut.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawLine(QPointF(0, -48), QPointF(0, 50));
    // The side veins start at y -32, -16, 0, 16 and 32 and end 12 higher and 16 to either side:
    // for i = -2 they run from (0, -32) to (16, -44) and (-16, -44).
    for (int i = -2; i <= 2; ++i) {
        painter.drawLine(QPointF(0, i * 16), QPointF(16, i * 16 - 12));
        painter.drawLine(QPointF(0, i * 16), QPointF(-16, i * 16 - 12));
    }
    return image;
}

QImage grass(int blades, quint32 seed) {
    QImage image = blank(128);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Noise noise(seed);
    for (int i = 0; i < blades; ++i) {
        // Each draw has its own statement, which fixes the order in which the sequence is used;
        // swapping two of them changes every blade.
        const double root = 34 + noise.next() * 60;
        const double lean = (noise.next() - 0.5) * 70;
        // Heights run from 60 to just under 116, so with the base at y 124 the tips lie between y
        // 8 and y 64.
        const double height = 60 + noise.next() * 56;
        QPainterPath blade(QPointF(root - 4, 124));
        // One curve climbs to the tip and the next returns to the base 8 units further right;
        // their control points are only 2 apart at half height, which makes the blade taper.
        blade.quadTo(root, 124 - height / 2, root + lean, 124 - height);
        blade.quadTo(root + 2, 124 - height / 2, root + 4, 124);
        painter.fillPath(blade, QColor(0, 0, 0, 200 + int(noise.next() * 55)));
    }
    return image;
}

QImage chalk(quint32 seed) {
    QImage image = blank(96);
    Noise noise(seed);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            // Pixel indices run from 0 to 95, so 47.5 is the exact middle; the result is 0 there
            // and 1 at a radius of 46 pixels.
            const double distance = std::hypot(x - 47.5, y - 47.5) / 46.0;
            // Drawn for every pixel, even those outside the disc, so that each pixel keeps its
            // place in the sequence. Drawing it only inside the disc would change the whole
            // pattern.
            const double grain = noise.next();
            // The threshold rises from 0.25 in the middle to 0.85 at the rim, so about 75% of the
            // pixels are painted at the centre and 15% at the edge. Painted pixels have grain
            // above 0.25, which gives them an alpha from 146 to 254.
            if (distance < 1.0 && grain > 0.25 + 0.6 * distance * distance)
                image.setPixel(x, y, qRgba(0, 0, 0, int(110 + 145 * grain)));
        }
    return image;
}

// Tiles wrap: every feature is drawn at its place and shifted by one tile.
QImage tile(int size, const std::function<void(QPainter&, Noise&)>& draw, quint32 seed) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // Restarting the generator in each of the nine passes makes them draw identical
            // features, so what leaves one edge comes back at the opposite one. A dot of radius 2
            // at x 127 in a tile of 128 reaches x 129; the pass with dx = -1 draws it at x -1 and
            // fills the columns from 0. A generator shared between passes would leave seams, and
            // so would a draw function taking random values from elsewhere.
            Noise noise(seed);
            // Translations add up, so each pass has to start from the saved state; restoring also
            // takes back the pen and brush that draw has set.
            painter.save();
            painter.translate(dx * size, dy * size);
            draw(painter, noise);
            painter.restore();
        }
    return image;
}

QImage paperGrain() {
    return tile(
        128,
        [](QPainter& painter, Noise& noise) {
            painter.setPen(Qt::NoPen);
            for (int i = 0; i < 900; ++i) {
                // Centres lie inside the tile and radii stay below 2.2, so a dot can spill only
                // into a directly neighbouring tile, which the passes in tile() cover.
                const QPointF at(noise.next() * 128, noise.next() * 128);
                // The alpha runs from 20 to 79, so single dots stay faint and overlapping ones
                // build up darker specks.
                painter.setBrush(QColor(0, 0, 0, 20 + int(noise.next() * 60)));
                painter.drawEllipse(at, 0.6 + noise.next() * 1.6, 0.6 + noise.next() * 1.6);
            }
        },
        27);
}

QImage laidLines() {
    return tile(
        128,
        [](QPainter& painter, Noise& noise) {
            for (int y = 2; y < 128; y += 6)
                painter.fillRect(QRectF(0, y, 128, 1.2),
                                 QColor(0, 0, 0, 40 + int(noise.next() * 30)));
            // The lines at x 16, 48, 80 and 112 keep their spacing of 32 over the tile's edge,
            // because the next copy begins with one at 144.
            for (int x = 16; x < 128; x += 32)
                painter.fillRect(QRectF(x, 0, 1.5, 128), QColor(0, 0, 0, 70));
        },
        5);
}

QImage dots() {
    return tile(
        64,
        [](QPainter& painter, Noise&) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            // Centres at one and three quarters of the tile form a diagonal lattice that carries
            // on into the next copy, whose first dot falls at (80, 80). With a radius of 7 no dot
            // touches an edge.
            painter.drawEllipse(QPointF(16, 16), 7, 7);
            painter.drawEllipse(QPointF(48, 48), 7, 7);
        },
        1);
}

QJsonObject textureRef(const QString& kind, const QString& id) {
    return {{QStringLiteral("kind"), kind}, {QStringLiteral("id"), id}};
}

// A preset's settings: the overrides it sets and the asset it paints with.
QJsonObject brushSettings(const QString& stampId, const QString& kind,
                          const QList<std::pair<BrushSetting, double>>& overrides) {
    StrokeBrushSettings settings(0);
    for (const auto& [setting, value] : overrides)
        settings.setOverride(setting, value);
    QJsonObject object = writeStrokeBrushSettingsJson(settings);
    // The pack identifies its asset by the reference inserted next, so the index is left out.
    object.remove(QStringLiteral("index"));
    // The id is the asset's folder name in the pack: "leaf" stands for assets/stamps/leaf. Despite
    // its name, stampId also carries texture ids, as when writeDryMedia passes "grain" with the
    // kind "user-tile".
    object.insert(QStringLiteral("texture"), textureRef(kind, stampId));
    return object;
}

QJsonObject fillSettings(const QString& textureId, double scale, bool tint) {
    FillTextureSettings settings;
    settings.scale = scale;
    settings.tintWithFillColor = tint;
    QJsonObject object = libraryFillTextureSettingsJson(settings);
    object.remove(QStringLiteral("index"));
    object.insert(QStringLiteral("texture"), textureRef(QStringLiteral("user-tile"), textureId));
    return object;
}

QJsonObject entry(const QString& name, const QJsonObject& settings) {
    return {{QStringLiteral("name"), name}, {QStringLiteral("settings"), settings}};
}

bool write(const QString& root, const QString& relative, const QJsonObject& manifest,
           const QJsonObject& data, const PackAssetMap& assets) {
    const QString path = root + QLatin1Char('/') + relative;
    QString error;
    // mkpath also succeeds for a folder that already exists, so a second run into the same output
    // gets past it. The pack is attempted only once its folder is there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
        !writePackFile(path, manifest, data, assets, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    return true;
}

bool writeFoliage(const QString& root) {
    PackAssetMap assets;
    // The bends are -25, 0 and 25 degrees, for the images 0.png, 1.png and 2.png.
    for (int i = 0; i < 3; ++i)
        assets.insert(QStringLiteral("assets/stamps/leaf/%1.png").arg(i), png(leaf(-25 + 25 * i)));
    assets.insert(QStringLiteral("assets/stamps/leaf/meta.json"),
                  json({{QStringLiteral("displayName"), QStringLiteral("Leaf")}}));
    // The images have 5, 6 and 7 blades with seeds 11, 12 and 13, so each shows a different tuft.
    for (int i = 0; i < 3; ++i)
        assets.insert(QStringLiteral("assets/stamps/grass/%1.png").arg(i),
                      png(grass(5 + i, 11 + i)));
    assets.insert(QStringLiteral("assets/stamps/grass/meta.json"),
                  json({{QStringLiteral("displayName"), QStringLiteral("Grass")}}));
    const QString stamp = QStringLiteral("user-stamp");
    const QJsonArray entries{
        entry(QStringLiteral("Leaf"), brushSettings(QStringLiteral("leaf"), stamp,
                                                    {{BrushSetting::Spacing, 0.9},
                                                     {BrushSetting::ScatterAmount, 0.6},
                                                     {BrushSetting::AngleJitter, 180.0},
                                                     {BrushSetting::ScaleJitter, 0.35}})),
        entry(QStringLiteral("Grass"),
              brushSettings(QStringLiteral("grass"), stamp,
                            {{BrushSetting::Spacing, 0.45}, {BrushSetting::ScaleJitter, 0.25}})),
    };
    // A "library" manifest goes with a list of named entries, whereas the "preset" packs further
    // down put a single "settings" object in its place.
    return write(
        root, QStringLiteral("Brushes/nature/foliage.vxbrush"),
        brushPackManifest(QStringLiteral("library")),
        {{QStringLiteral("name"), QStringLiteral("Foliage")}, {QStringLiteral("entries"), entries}},
        assets);
}

bool writeDryMedia(const QString& root) {
    PackAssetMap chalkAssets;
    for (int i = 0; i < 2; ++i)
        chalkAssets.insert(QStringLiteral("assets/stamps/chalk/%1.png").arg(i), png(chalk(3 + i)));
    // Each preset has its own asset map, so that a pack carries just the images its settings refer
    // to.
    PackAssetMap grainAssets;
    grainAssets.insert(QStringLiteral("assets/textures/grain/tile.png"), png(paperGrain()));
    grainAssets.insert(QStringLiteral("assets/textures/grain/tile.json"),
                       json({{QStringLiteral("preserveColor"), false}}));
    const QJsonObject chalkSettings =
        brushSettings(QStringLiteral("chalk"), QStringLiteral("user-stamp"),
                      {{BrushSetting::Spacing, 0.2},
                       {BrushSetting::AngleJitter, 90.0},
                       {BrushSetting::AlphaJitter, 0.3}});
    const QJsonObject grainSettings = brushSettings(
        QStringLiteral("grain"), QStringLiteral("user-tile"), {{BrushSetting::TileScale, 96.0}});
    // The operands run in order, so a failure on the chalk pack means the grain pack is not
    // attempted.
    return write(root, QStringLiteral("Brushes/dry_media/chalk.vxbrush"),
                 brushPackManifest(QStringLiteral("preset")),
                 {{QStringLiteral("name"), QStringLiteral("Chalk")},
                  {QStringLiteral("settings"), chalkSettings}},
                 chalkAssets) &&
           write(root, QStringLiteral("Brushes/dry_media/grain.vxbrush"),
                 brushPackManifest(QStringLiteral("preset")),
                 {{QStringLiteral("name"), QStringLiteral("Paper grain")},
                  {QStringLiteral("settings"), grainSettings}},
                 grainAssets);
}

bool writeFills(const QString& root) {
    PackAssetMap papers;
    // paperGrain takes no parameters and uses a fixed seed, so this tile shows the same grain as
    // the brush texture in writeDryMedia; only the id and the settings differ.
    papers.insert(QStringLiteral("assets/textures/cold_press/tile.png"), png(paperGrain()));
    papers.insert(QStringLiteral("assets/textures/cold_press/tile.json"),
                  json({{QStringLiteral("displayName"), QStringLiteral("Cold press")}}));
    papers.insert(QStringLiteral("assets/textures/laid/tile.png"), png(laidLines()));
    papers.insert(QStringLiteral("assets/textures/laid/tile.json"),
                  json({{QStringLiteral("displayName"), QStringLiteral("Laid")}}));
    const QJsonArray entries{
        entry(QStringLiteral("Cold press"), fillSettings(QStringLiteral("cold_press"), 160, false)),
        entry(QStringLiteral("Laid"), fillSettings(QStringLiteral("laid"), 128, false)),
    };
    PackAssetMap dotAssets;
    dotAssets.insert(QStringLiteral("assets/textures/dots/tile.png"), png(dots()));
    // The papers are drawn with tinting off and the dots with it on, at a scale of 48 against 160
    // and 128 for the papers.
    return write(root, QStringLiteral("Textures/paper/papers.vxfill"),
                 fillPackManifest(QStringLiteral("library")),
                 {{QStringLiteral("name"), QStringLiteral("Papers")},
                  {QStringLiteral("entries"), entries}},
                 papers) &&
           write(root, QStringLiteral("Textures/patterns/dots.vxfill"),
                 fillPackManifest(QStringLiteral("preset")),
                 {{QStringLiteral("name"), QStringLiteral("Dots")},
                  {QStringLiteral("settings"), fillSettings(QStringLiteral("dots"), 48, true)}},
                 dotAssets);
}

} // namespace

// Exits with 0 when every pack was written, 1 when one failed and 2 when the argument count is
// wrong.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VEXLORA_VERSION));
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // The whole && chain is the condition of the conditional operator. The first failing group
    // stops the later ones, and packs written before it stay on disk.
    return writeFoliage(root) && writeDryMedia(root) && writeFills(root) ? 0 : 1;
}
