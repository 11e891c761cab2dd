#include "assets/AbrImport.h"

#include "assets/UserStampStore.h"
#include "assets/UserStoreMessages.h"
#include "brushes/BrushAssetSources.h"
#include "brushes/BrushLibrary.h"

#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRoundTipSide = 128;
constexpr double kRoundTipRadius = 58.88;

// A number the file gave, or the brush's default when it is not finite.
double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

// The tip as the stamp store takes it: black with the tip's alpha, so that a
// tip without any transparent pixel is not read as a light picture and
// turned into an empty mask.
QImage stampSourceImage(const QImage& tip) {
    QImage source = tip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            line[x] = qRgba(0, 0, 0, qAlpha(line[x]));
    }
    return source;
}

QString brushName(const AbrBrush& brush, const QString& baseName, int number, qsizetype count) {
    const QString name = brush.name.trimmed();
    if (!name.isEmpty())
        return name;
    return count == 1 ? baseName : QStringLiteral("%1 %2").arg(baseName).arg(number);
}

} // namespace

StrokeBrushSettings abrBrushToStrokeBrushSettings(const AbrBrush& brush, int brushIndex,
                                                  int cellSize) {
    const AbrBrush defaults;
    StrokeBrushSettings settings(brushIndex);
    const auto set = [&settings](BrushSetting setting, double value, double low, double high) {
        settings.setOverride(setting, std::clamp(value, low, high));
    };
    set(BrushSetting::Spacing, finiteOr(brush.spacing, defaults.spacing) / 100.0, 0.01, 10.0);
    settings.setOverride(BrushSetting::AngleOffset, finiteOr(brush.angle, defaults.angle));
    const double cell = std::max(cellSize >= 1 ? cellSize : brush.tip.height(), 1);
    set(BrushSetting::SizeMultiplier, finiteOr(brush.diameter, defaults.diameter) / cell, 0.02,
        100.0);
    settings.setOverride(BrushSetting::OrientationMode, brush.angleFollowsDirection ? 1 : 0);
    set(BrushSetting::AspectRatio, finiteOr(brush.roundness, defaults.roundness) / 100.0, 0.05,
        1.0);
    if (brush.sizeJitterOn)
        set(BrushSetting::ScaleJitter, finiteOr(brush.sizeJitter, 0.0) / 100.0, 0.0, 1.0);
    if (brush.angleJitterOn)
        set(BrushSetting::AngleJitter, finiteOr(brush.angleJitter, 0.0) * 3.6, 0.0, 360.0);
    if (brush.scatterOn) {
        set(BrushSetting::ScatterAmount, finiteOr(brush.scatter, 0.0) / 100.0, 0.0, 10.0);
        set(BrushSetting::CountPerStep, brush.count, 1, 16);
    }
    if (brush.colorDynamicsOn) {
        set(BrushSetting::HueJitter, finiteOr(brush.hue, 0.0) * 1.8, 0.0, 180.0);
        set(BrushSetting::SaturationJitter, finiteOr(brush.saturation, 0.0), 0.0, 100.0);
        set(BrushSetting::LightnessJitter, finiteOr(brush.brightness, 0.0), 0.0, 100.0);
    }
    if (brush.opacityJitterOn)
        set(BrushSetting::AlphaJitter, finiteOr(brush.opacityJitter, 0.0) / 100.0, 0.0, 1.0);
    return settings;
}

QImage renderAbrRoundTip(double hardness, double roundness) {
    QImage tip(kRoundTipSide, kRoundTipSide, QImage::Format_ARGB32);
    tip.fill(Qt::transparent);
    const double rx = kRoundTipRadius;
    const double ry = kRoundTipRadius * std::clamp(finiteOr(roundness, 100.0), 1.0, 100.0) / 100.0;
    const double core =
        std::clamp(std::clamp(finiteOr(hardness, 100.0), 0.0, 100.0) / 100.0, 0.02, 0.98);
    const double centre = kRoundTipSide / 2.0;
    for (int y = 0; y < kRoundTipSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tip.scanLine(y));
        for (int x = 0; x < kRoundTipSide; ++x) {
            const double u = (x + 0.5 - centre) / rx;
            const double v = (y + 0.5 - centre) / ry;
            const double d = std::sqrt(u * u + v * v);
            if (d > 1.0)
                continue;
            const double alpha = d <= core ? 1.0 : std::clamp((1.0 - d) / (1.0 - core), 0.0, 1.0);
            line[x] = qRgba(255, 255, 255, int(std::lround(alpha * 255.0)));
        }
    }
    return tip;
}

QString abrUnsupportedFeatures(const AbrBrush& brush) {
    QStringList names;
    if (brush.dualBrush)
        names.append(QObject::tr("dual brush"));
    if (brush.texture)
        names.append(QObject::tr("texture"));
    if (brush.wetEdges)
        names.append(QObject::tr("wet edges"));
    if (brush.noiseOrAirbrush)
        names.append(QObject::tr("noise/airbrush"));
    return names.join(QStringLiteral(", "));
}

PackImportResult importAbrBrushes(BrushLibrary& library, const QString& path) {
    PackImportResult result;
    UserStampStore* stamps = brushAssetSources().userStamps;
    if (!stamps) {
        result.errorMessage = QObject::tr("Custom stamps are not available.");
        return result;
    }
    const AbrReadResult read = readAbrFile(path);
    if (!read.error.isEmpty()) {
        result.errorMessage = read.error;
        return result;
    }
    result.warnings = read.warnings;
    const QString baseName = QFileInfo(path).completeBaseName();
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        result.errorMessage =
            QObject::tr("Could not create a temporary folder to import brush tips.");
        return result;
    }
    bool registered = false;
    QStringList features;
    for (qsizetype i = 0; i < read.brushes.size(); ++i) {
        const AbrBrush& brush = read.brushes[i];
        const int number = int(i + 1);
        const QString name = brushName(brush, baseName, number, read.brushes.size());
        QImage tip =
            brush.tip.isNull() ? renderAbrRoundTip(brush.hardness, brush.roundness) : brush.tip;
        if (tip.isNull()) {
            ++result.skippedCount;
            continue;
        }
        if (brush.flipX || brush.flipY)
            tip = tip.mirrored(brush.flipX, brush.flipY);
        const QString file = folder.filePath(QStringLiteral("tip_%1.png").arg(number));
        if (!stampSourceImage(tip).save(file, "PNG")) {
            ++result.skippedCount;
            continue;
        }
        const UserStampImportResult stamp = stamps->importStampImages({file}, name);
        if (stamp.brushIndex < 0) {
            ++result.skippedCount;
            if (!stamp.error.isEmpty())
                result.warnings.append(stamp.error);
            continue;
        }
        registered = true;
        library.addPreset(abrBrushToStrokeBrushSettings(brush, stamp.brushIndex, stamp.cellSize),
                          name);
        ++result.importedCount;
        const QString unsupported = abrUnsupportedFeatures(brush);
        if (!unsupported.isEmpty() && !features.contains(unsupported))
            features.append(unsupported);
    }
    if (registered && !stamps->saveUserStamps())
        result.warnings.append(unsavedStampsMessage());
    if (!features.isEmpty())
        result.warnings.append(QObject::tr("Some imported brushes use features with no equivalent "
                                           "here and were skipped: %1.")
                                   .arg(features.join(QStringLiteral("; "))));
    if (result.importedCount == 0 && result.errorMessage.isEmpty())
        result.errorMessage = QObject::tr("No brush presets could be imported from this file.");
    return result;
}
