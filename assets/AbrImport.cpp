/*
 * Imports a brush file as stamps and presets in two stages. prepareAbrFile reads the file, renders
 * round tips and writes the stamps, and may run on a worker; addPreparedBrushes then registers the
 * stamps and adds the presets, which belongs on the GUI thread. PreparedAbrFile is all that passes
 * between them, including an error, a cancel or the brushes that failed. importAbrBrushes runs
 * both stages in a row on the calling thread, while importAbrBrushesWithProgress hands the first
 * to runWithProgress.
 */
#include "assets/AbrImport.h"

#include "assets/BrushAssetSources.h"
#include "assets/BrushLibrary.h"
#include "assets/UserStampStore.h"
#include "assets/UserStoreMessages.h"
#include "widgets/WorkerProgress.h"

#include <QFileInfo>
#include <QObject>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRoundTipSide = 128;
// Around the centre at 64 this leaves 5.12 pixels clear on each side.
constexpr double kRoundTipRadius = 58.88;

// A number the file gave, or the brush's default when it is not finite.
double finiteOr(double value, double fallback) {
    // This has to come before std::clamp, which hands NaN back unchanged.
    return std::isfinite(value) ? value : fallback;
}

// The tip as the stamp store takes it: black with the tip's alpha, so that a
// tip without any transparent pixel is not read as a light picture and
// turned into an empty mask.
QImage stampSourceImage(const QImage& tip) {
    // In this format the colour is not multiplied by the alpha, so black can be written beside the
    // alpha without changing it.
    QImage source = tip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            line[x] = qRgba(0, 0, 0, qAlpha(line[x]));
    }
    return source;
}

// The number is the brush's place in the file and count is the file's full total, before the cap.
// In "Ink.abr" a nameless second brush of three becomes "Ink 2", and a single one just "Ink".
QString brushName(const AbrBrush& brush, const QString& baseName, int number, qsizetype count) {
    const QString name = brush.name.trimmed();
    if (!name.isEmpty())
        return name;
    return count == 1 ? baseName : QStringLiteral("%1 %2").arg(baseName).arg(number);
}

} // namespace

StrokeBrushSettings abrBrushToStrokeBrushSettings(const AbrBrush& brush, int brushIndex,
                                                  int cellSize) {
    // Supplies the fallback for each number that is not finite, so the defaults stay in one place,
    // the AbrBrush struct.
    const AbrBrush defaults;
    StrokeBrushSettings settings(brushIndex);
    const auto set = [&settings](BrushSetting setting, double value, double low, double high) {
        settings.setOverride(setting, std::clamp(value, low, high));
    };
    set(BrushSetting::Spacing, finiteOr(brush.spacing, defaults.spacing) / 100.0, 0.01, 10.0);
    settings.setOverride(BrushSetting::AngleOffset, finiteOr(brush.angle, defaults.angle));
    // The multiplier scales the stamp's cell to the brush's diameter: 64 on a cell of 128 gives
    // 0.5. The tip's height serves only when no cell size is given, and the lower bound of 1
    // covers a null tip, whose height is 0, so the division below cannot be by zero.
    const double cell = std::max(cellSize >= 1 ? cellSize : brush.tip.height(), 1);
    set(BrushSetting::SizeMultiplier, finiteOr(brush.diameter, defaults.diameter) / cell, 0.02,
        100.0);
    settings.setOverride(BrushSetting::OrientationMode, brush.angleFollowsDirection ? 1 : 0);
    set(BrushSetting::AspectRatio, finiteOr(brush.roundness, defaults.roundness) / 100.0, 0.05,
        1.0);
    if (brush.sizeJitterOn)
        set(BrushSetting::ScaleJitter, finiteOr(brush.sizeJitter, 0.0) / 100.0, 0.0, 1.0);
    // The file's percentage is of a full turn: 50 gives 180 degrees.
    if (brush.angleJitterOn)
        set(BrushSetting::AngleJitter, finiteOr(brush.angleJitter, 0.0) * 3.6, 0.0, 360.0);
    if (brush.scatterOn) {
        set(BrushSetting::ScatterAmount, finiteOr(brush.scatter, 0.0) / 100.0, 0.0, 10.0);
        set(BrushSetting::CountPerStep, brush.count, 1, 16);
    }
    // Hue 100 reaches 180 degrees, so 50 gives 90; the other two stay percentages.
    if (brush.colorDynamicsOn) {
        set(BrushSetting::HueJitter, finiteOr(brush.hue, 0.0) * 1.8, 0.0, 180.0);
        set(BrushSetting::SaturationJitter, finiteOr(brush.saturation, 0.0), 0.0, 100.0);
        set(BrushSetting::LightnessJitter, finiteOr(brush.brightness, 0.0), 0.0, 100.0);
    }
    if (brush.opacityJitterOn)
        set(BrushSetting::AlphaJitter, finiteOr(brush.opacityJitter, 0.0) / 100.0, 0.0, 1.0);
    return settings;
}

// Draws a white ellipse whose alpha is full up to the core and falls linearly to 0 at the rim.
// Distances are in units of the radii, so the rim lies at 1.0 in every direction.
QImage renderAbrRoundTip(double hardness, double roundness) {
    QImage tip(kRoundTipSide, kRoundTipSide, QImage::Format_ARGB32);
    tip.fill(Qt::transparent);
    const double rx = kRoundTipRadius;
    // Roundness 50 gives 29.44. The lower limit of 1 keeps ry at 0.5888, so the division is sound
    // and the two middle rows, whose centres lie 0.5 away, are still drawn.
    const double ry = kRoundTipRadius * std::clamp(finiteOr(roundness, 100.0), 1.0, 100.0) / 100.0;
    // Kept below 1 so that 1.0 - core, the divisor of the falloff, is never 0, even at hardness
    // 100.
    const double core =
        std::clamp(std::clamp(finiteOr(hardness, 100.0), 0.0, 100.0) / 100.0, 0.02, 0.98);
    const double centre = kRoundTipSide / 2.0;
    for (int y = 0; y < kRoundTipSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tip.scanLine(y));
        for (int x = 0; x < kRoundTipSide; ++x) {
            // Measured from the pixel's middle; the centre, 64, falls between pixels 63 and 64,
            // which keeps the tip symmetric.
            const double u = (x + 0.5 - centre) / rx;
            const double v = (y + 0.5 - centre) / ry;
            const double d = std::sqrt(u * u + v * v);
            if (d > 1.0)
                continue;
            // With hardness 50 the core is 0.5; at d = 0.75 alpha is 0.25 / 0.5 = 0.5, stored as
            // 128.
            const double alpha = d <= core ? 1.0 : std::clamp((1.0 - d) / (1.0 - core), 0.0, 1.0);
            line[x] = qRgba(255, 255, 255, int(std::lround(alpha * 255.0)));
        }
    }
    return tip;
}

// The order is fixed, so brushes with the same features give the same text, which
// addPreparedBrushes uses to drop repeats.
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

namespace {

// Brushes that could not be added, said once with the first reason: a file
// of thousands must not give a line for each.
struct Failures {
    int count = 0;
    QString reason;
    void add(const QString& why) {
        if (count++ == 0)
            reason = why;
    }
    void sayIn(QStringList& warnings) const {
        if (count > 0)
            warnings.append(
                QObject::tr("%1 brush(es) could not be added: %2").arg(count).arg(reason));
    }
};

// One brush made ready on the worker: its stamp fitted and written.
struct PreparedAbrBrush {
    QString name;
    AbrBrush brush; // without its tip, which the stamp holds
    PreparedStamp stamp;
};

struct PreparedAbrFile {
    QString error;
    QStringList warnings;
    QList<PreparedAbrBrush> brushes;
    int skippedCount = 0;
    Failures failures;
    bool cancelled = false;
};

// The file read, at most kMaxAbrBrushesPerFile of its brushes rendered and
// their stamps written: everything but what only the GUI thread may touch.
PreparedAbrFile prepareAbrFile(const QString& path, const WorkerReport& report) {
    PreparedAbrFile prepared;
    AbrReadResult read = readAbrFile(path);
    if (!read.error.isEmpty()) {
        prepared.error = read.error;
        return prepared;
    }
    prepared.warnings = read.warnings;
    const qsizetype total = read.brushes.size();
    // Compared as qsizetype before the cast, so that a large total cannot overflow the int.
    const int taken = int(std::min<qsizetype>(total, kMaxAbrBrushesPerFile));
    if (taken < total)
        prepared.warnings.append(QObject::tr("This file holds %1 brushes; only the first %2 were "
                                             "imported.")
                                     .arg(total)
                                     .arg(taken));
    const QString baseName = QFileInfo(path).completeBaseName();
    for (int i = 0; i < taken; ++i) {
        // report is empty when importAbrBrushes calls. Otherwise it is asked before each brush,
        // with the number done so far, and false means cancel.
        if (report && !report(i, taken)) {
            prepared.cancelled = true;
            break;
        }
        AbrBrush& brush = read.brushes[i];
        QImage tip =
            brush.tip.isNull() ? renderAbrRoundTip(brush.hardness, brush.roundness) : brush.tip;
        // The local tip now holds the picture; clearing the field keeps the prepared brushes from
        // holding all the pictures in memory at once.
        brush.tip = QImage();
        if (tip.isNull()) {
            ++prepared.skippedCount;
            continue;
        }
        // The flips go into the picture itself, as abrBrushToStrokeBrushSettings does not carry
        // them over.
        if (brush.flipX || brush.flipY)
            tip = tip.mirrored(brush.flipX, brush.flipY);
        const PreparedStamp stamp = prepareStampImages({stampVariantMask(stampSourceImage(tip))});
        if (!stamp.error.isEmpty()) {
            ++prepared.skippedCount;
            prepared.failures.add(stamp.error);
            continue;
        }
        prepared.brushes.append({brushName(brush, baseName, i + 1, total), brush, stamp});
    }
    // The stamps of this run are already written but not yet registered, so each is discarded
    // before the list is cleared.
    if (prepared.cancelled) {
        for (const PreparedAbrBrush& brush : prepared.brushes)
            discardPreparedStamp(brush.stamp);
        prepared.brushes.clear();
    }
    return prepared;
}

// The prepared stamps registered and their presets added: the GUI thread's
// share, a few milliseconds a brush.
PackImportResult addPreparedBrushes(BrushLibrary& library, UserStampStore& stamps,
                                    const PreparedAbrFile& prepared) {
    PackImportResult result;
    result.skippedCount = prepared.skippedCount;
    result.warnings = prepared.warnings;
    if (!prepared.error.isEmpty()) {
        result.errorMessage = prepared.error;
        return result;
    }
    if (prepared.cancelled) {
        result.cancelled = true;
        return result;
    }
    bool registered = false;
    QStringList features;
    // A copy, as prepared is const. Failures from the first stage are already in it, so their
    // first reason is the one shown.
    Failures failures = prepared.failures;
    for (const PreparedAbrBrush& brush : prepared.brushes) {
        // Registering comes before the preset, which needs the brush index and cell size the store
        // returns. A negative index means failure, and no preset is then added.
        const UserStampImportResult stamp = stamps.registerPreparedStamp(brush.stamp, brush.name);
        if (stamp.brushIndex < 0) {
            ++result.skippedCount;
            failures.add(stamp.error);
            continue;
        }
        registered = true;
        library.addPreset(
            abrBrushToStrokeBrushSettings(brush.brush, stamp.brushIndex, stamp.cellSize),
            brush.name);
        ++result.importedCount;
        const QString unsupported = abrUnsupportedFeatures(brush.brush);
        // The whole text is compared, so "dual brush" and "dual brush, texture" are both listed.
        if (!unsupported.isEmpty() && !features.contains(unsupported))
            features.append(unsupported);
    }
    failures.sayIn(result.warnings);
    // Saved once after the loop rather than for each brush. A failed save only adds a warning; the
    // presets just added stay in the library.
    if (registered && !stamps.saveUserStamps())
        result.warnings.append(unsavedStampsMessage());
    if (!features.isEmpty())
        result.warnings.append(QObject::tr("Some imported brushes use features with no equivalent "
                                           "here and were skipped: %1.")
                                   .arg(features.join(QStringLiteral("; "))));
    // The warnings and the skipped count stay in the result beside this error, so the reasons are
    // not lost.
    if (result.importedCount == 0)
        result.errorMessage = QObject::tr("No brush presets could be imported from this file.");
    return result;
}

PackImportResult noStampStore() {
    PackImportResult result;
    result.errorMessage = QObject::tr("Custom stamps are not available.");
    return result;
}

} // namespace

PackImportResult importAbrBrushes(BrushLibrary& library, const QString& path) {
    // Looked up before the file is read, so that no stamp is written when there is no store to
    // register it.
    UserStampStore* stamps = brushAssetSources().userStamps;
    if (!stamps)
        return noStampStore();
    return addPreparedBrushes(library, *stamps, prepareAbrFile(path, {}));
}

PackImportResult importAbrBrushesWithProgress(BrushLibrary& library, const QString& path,
                                              QWidget* parent) {
    UserStampStore* stamps = brushAssetSources().userStamps;
    if (!stamps)
        return noStampStore();
    // The worker's lambda fills this local by reference, so runWithProgress must not return while
    // the worker still runs.
    PreparedAbrFile prepared;
    runWithProgress(
        parent,
        [](int done) {
            return done > 0 ? QObject::tr("Importing brushes… %1").arg(done)
                            : QObject::tr("Importing brushes…");
        },
        [&](const WorkerReport& report) { prepared = prepareAbrFile(path, report); });
    return addPreparedBrushes(library, *stamps, prepared);
}
