#include "assets/BrushPackFormat.h"

#include "brushes/BrushTextureReference.h"

#include <QCoreApplication>
#include <QObject>

namespace {

const QString kFormat = QStringLiteral("vx-brush-pack");

} // namespace

QJsonObject brushPackManifest(const QString& packKind) {
    return QJsonObject{{QStringLiteral("format"), kFormat},
                       {QStringLiteral("version"), 1},
                       {QStringLiteral("packKind"), packKind},
                       {QStringLiteral("createdBy"), QStringLiteral("Vexlora")},
                       {QStringLiteral("createdVersion"), QCoreApplication::applicationVersion()}};
}

bool checkBrushPackManifest(const QJsonObject& manifest, QString* error) {
    if (manifest.value(QStringLiteral("format")).toString() != kFormat) {
        if (error)
            *error = QObject::tr("Not a stroke brush pack file.");
        return false;
    }
    const QJsonValue version = manifest.value(QStringLiteral("version"));
    if (!version.isDouble() || version.toDouble() != 1.0) {
        if (error)
            *error = QObject::tr("Unsupported stroke brush pack version.");
        return false;
    }
    return true;
}

QJsonObject brushPresetDataJson(const QString& name, const StrokeBrushSettings& settings) {
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("settings"), writePackBrushSettingsJson(settings)}};
}

QJsonObject writePackBrushSettingsJson(const StrokeBrushSettings& settings) {
    QJsonObject object{
        {QStringLiteral("texture"), portableBrushTextureReferenceJson(settings.brushIndex)}};
    for (const BrushSettingInfo& info : brushSettingInfos()) {
        const double value = settings.effectiveValue(info.setting);
        if (info.intValue)
            object.insert(QLatin1String(info.jsonKey), int(value));
        else
            object.insert(QLatin1String(info.jsonKey), value);
    }
    return object;
}

StrokeBrushSettings explicitStrokeBrushSettings(const StrokeBrushSettings& settings) {
    StrokeBrushSettings explicitSettings(settings.brushIndex);
    for (const BrushSettingInfo& info : brushSettingInfos())
        explicitSettings.setOverride(info.setting, settings.effectiveValue(info.setting));
    return explicitSettings;
}

PackImportResult importBrushPack(const QString&, BrushLibrary&) {
    PackImportResult result;
    result.errorMessage = QObject::tr("Brush packs (.vxbrush) cannot be imported yet.");
    return result;
}
