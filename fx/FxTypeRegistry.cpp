/*
 * Supplies the names, icons, colours and menu order of the effect types. Two tables indexed by
 * kind hold the data, and the public functions reach them through figureEntry and sceneEntry,
 * which replace an unknown kind with a fallback row, so lookups need no error path. Names are
 * translated at the time of the call, and icons are drawn afresh into a double-resolution pixmap.
 */
#include "fx/FxTypeRegistry.h"

#include "model/FigureFx.h"
#include "model/SceneFx.h"

#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor cyan(0, 200, 240);
const QColor warm(251, 146, 60);
const QColor violet(168, 106, 221);
const QColor pink(255, 77, 139);

// Holds the untranslated name, the bare icon name without path or suffix, and a pointer to one of
// the colours above.
struct TypeEntry {
    const char* name;
    const char* icon;
    const QColor* colour;
};

// Rows are found by position, so they must stay in the order of FigureFx's kinds.
// QT_TRANSLATE_NOOP only marks the text for extraction; the lookup happens in translated().
const TypeEntry figureTypes[FigureFx::KindCount] = {
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Blur"), "fx_blur", &cyan},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Glow"), "fx_glow", &warm},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Outline"), "fx_outline", &violet},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Shadow"), "fx_drop_shadow", &violet},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Colorize"), "fx_colorize", &pink},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Directional Blur"), "fx_directional_blur", &cyan},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Light Highlight"), "fx_light_highlight", &warm},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Chroma Key"), "fx_chroma_key", &pink},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Turbulent Displace"), "fx_turbulent", &cyan},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Pixelate"), "fx_pixelate", &cyan},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Bloom"), "fx_bloom", &warm},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Energy"), "fx_light", &warm},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Wave"), "fx_wave", &cyan},
};

const TypeEntry sceneTypes[SceneFx::KindCount] = {
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Invert"), "fx_invert", &pink},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Grain"), "fx_grain", &cyan},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Noise"), "fx_noise", &cyan},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Pixelate"), "fx_pixelate", &cyan},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Old TV"), "fx_crt", &violet},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Chromatic Aberration"), "fx_chromatic_aberration", &pink},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Particles"), "fx_particles", &warm},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Light Effects"), "fx_light", &warm},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "VHS"), "fx_vhs", &violet},
    {QT_TRANSLATE_NOOP("FxTypeRegistry", "Color Adjust"), "fx_color_adjust", &pink},
};

// An unknown scene kind keeps Invert's name but the grain icon and cyan.
const TypeEntry unknownSceneType = {sceneTypes[0].name, "fx_grain", &cyan};

// An out-of-range kind falls back to the first row, so -1 gives Blur's name, icon and colour.
const TypeEntry& figureEntry(int kind) {
    return kind >= 0 && kind < FigureFx::KindCount ? figureTypes[kind] : figureTypes[0];
}

const TypeEntry& sceneEntry(int kind) {
    return kind >= 0 && kind < SceneFx::KindCount ? sceneTypes[kind] : unknownSceneType;
}

QString iconPath(const char* name) {
    return QStringLiteral(":/Resources/fx/%1.svg").arg(QLatin1String(name));
}

// The context has to equal the one in the QT_TRANSLATE_NOOP marks, or the lookup finds no
// translation and returns the source text.
QString translated(const char* text) {
    return QCoreApplication::translate("FxTypeRegistry", text);
}

// Converts logical units to pixels at the fixed ratio of 2, with a minimum of 1 so that an empty
// size still makes a valid image. 15.6 gives 31 and 0 gives 1.
int roundedPixels(double logical) {
    return std::max(1, int(std::lround(2.0 * logical)));
}

} // namespace

namespace FxTypeRegistry {

QString figureFxTypeName(int kind) {
    return translated(figureEntry(kind).name);
}

QString sceneFxTypeName(int kind) {
    return translated(sceneEntry(kind).name);
}

QPixmap figureFxTypeIcon(int kind, QSize size) {
    return renderFxTypeIcon(iconPath(figureEntry(kind).icon), size);
}

QPixmap sceneFxTypeIcon(int kind, QSize size) {
    return renderFxTypeIcon(iconPath(sceneEntry(kind).icon), size);
}

// Draws the icon centred with a margin on a transparent canvas of the requested logical size. If
// the art cannot be loaded, the result is a blank pixmap of that same size, not a null one.
QPixmap renderFxTypeIcon(const QString& path, QSize size) {
    const double w = size.width();
    const double h = size.height();
    QImage image(roundedPixels(w), roundedPixels(h), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that painting below uses logical coordinates while the
    // image holds twice as many pixels each way.
    image.setDevicePixelRatio(2.0);
    // A new QImage has undefined contents, so the margin would show garbage without this.
    image.fill(Qt::transparent);
    // The box takes 78% of the height, and its width is capped at 1.35 times that. For 40 × 20 it
    // is 15.6 high and min(31.2, 21.06) = 21.06 wide, drawn at x 9.47 and y 2.2.
    const double boxHeight = 0.78 * h;
    const double boxWidth = std::min(0.78 * w, 1.35 * boxHeight);
    const QPixmap art =
        QIcon(path).pixmap(QSize(roundedPixels(boxWidth), roundedPixels(boxHeight)));
    if (!art.isNull()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRectF((w - boxWidth) / 2.0, (h - boxHeight) / 2.0, boxWidth, boxHeight),
                           art, QRectF(art.rect()));
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(2.0);
    return pixmap;
}

QColor figureFxTypeColor(int kind) {
    return *figureEntry(kind).colour;
}

QColor sceneFxTypeColor(int kind) {
    return *sceneEntry(kind).colour;
}

QColor windTrackColor() {
    return QColor(61, 180, 230);
}

QPixmap windIcon(QSize size) {
    return renderFxTypeIcon(iconPath("fx_wind"), size);
}

// The grouping is written out by hand, so a new kind does not appear until it is added to one of
// the lists.
QList<FxTypeCategory> figureFxCategories() {
    return {
        {translated(QT_TRANSLATE_NOOP("FxTypeRegistry", "Light")),
         {FigureFx::Glow, FigureFx::Bloom, FigureFx::LightHighlight, FigureFx::Energy}},
        {translated(QT_TRANSLATE_NOOP("FxTypeRegistry", "Edge")),
         {FigureFx::Outline, FigureFx::DropShadow}},
        {translated(QT_TRANSLATE_NOOP("FxTypeRegistry", "Color")),
         {FigureFx::Colorize, FigureFx::ChromaKey}},
        {translated(QT_TRANSLATE_NOOP("FxTypeRegistry", "Distort")),
         {FigureFx::Blur, FigureFx::DirectionalBlur, FigureFx::TurbulentDisplace, FigureFx::Wave,
          FigureFx::Pixelate}},
    };
}

// These are kind values in display order, read through the scene table as Grain, Noise, Invert,
// Color Adjust, Pixelate, Old TV, VHS, Chromatic Aberration, Particles and Light Effects. Each of
// the ten table rows occurs once.
QList<int> sceneFxTypeOrder() {
    return {1, 2, 0, 9, 3, 4, 8, 5, 6, 7};
}

} // namespace FxTypeRegistry
