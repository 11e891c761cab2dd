/*
 * Converts brush setting overrides to and from XML, for single settings inside strokes and figures
 * and for the project's table of presets per brush. Both directions walk brushSettingInfos(), so a
 * setting listed there is read and written without further code here. The preset functions wrap
 * those single-setting functions in one element per brush index, and the small table functions at
 * the end keep entries without overrides out of the table.
 */
#include "assets/StrokeBrushSettingsXml.h"

#include "assets/BrushTextureReference.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "io/XmlWriter.h"

#include "io/XmlReader.h"

#include <algorithm>
#include <limits>

namespace {

const QString kPresetsElement = QStringLiteral("StrokeBrushPresets");
const QString kPresetElement = QStringLiteral("Preset");

// Reduces the names used in strokes, figures and presets to one key: "FigureBrushSpacing" and
// "BrushSpacing" both give "Spacing". A bare "BrushTexture" is exempt, since cutting it would
// leave "Texture".
QString withoutContextPrefix(const QString& name) {
    if (name.startsWith(QLatin1String("FigureBrush")))
        return name.mid(11);
    if (name.startsWith(QLatin1String("Brush")) && name != QLatin1String("BrushTexture"))
        return name.mid(5);
    return name;
}

} // namespace

bool readStrokeBrushSettingsXml(StrokeBrushSettings& settings, const QString& name,
                                const QString& text) {
    const QString key = withoutContextPrefix(name);
    for (const BrushSettingInfo& info : brushSettingInfos()) {
        if (key != QLatin1String(info.xmlName))
            continue;
        bool ok = false;
        // Whole-number settings are parsed strictly as integers, so "2.5" fails for them and
        // clears the override, while a floating-point setting accepts it.
        const double value = info.intValue ? double(text.toInt(&ok, 10)) : text.toDouble(&ok);
        // Text that does not parse clears the override like a value out of reason.
        return settings.setStoredOverride(info.setting,
                                          ok ? value : std::numeric_limits<double>::quiet_NaN());
    }
    return false;
}

void writeStrokeBrushSettingsXml(XmlWriter& writer, const StrokeBrushSettings& settings,
                                 const QString& prefix) {
    for (const BrushSettingInfo& info : brushSettingInfos()) {
        // An override equal to what the brush gives without it is left out;
        // the comparison is with the real fallback, so reading the file back
        // gives the same effective value.
        if (!overrideDiffers(settings, info.setting, settings.brushIndex))
            continue;
        const QString text = info.intValue ? QString::number(settings.*info.intValue)
                                           : QString::number(settings.*info.doubleValue, 'g', 16);
        writer.writeTextElement(prefix + QLatin1String(info.xmlName), text);
    }
}

bool readStrokeBrushPresetsXml(ProjectBrushPresets& table, XmlReader& reader) {
    if (!reader.isStartElement() || reader.name() != kPresetsElement)
        return false;
    // Cleared only once the section is recognised: a reader standing elsewhere leaves the table as
    // it was.
    table.clear();
    while (reader.readNextStartElement()) {
        if (reader.name() != kPresetElement) {
            // An unknown element must be consumed to its end tag, or the loop would descend into
            // its children instead of moving to the next sibling.
            reader.skipCurrentElement();
            continue;
        }
        const XmlAttributes attributes = reader.attributes();
        // The brush is resolved from the reference attributes together with the saved index text.
        // A negative result means no brush was found, and the whole preset is skipped.
        const int index = readBrushTextureReferenceXml(
            attributes, attributes.value(QStringLiteral("index")).toString());
        if (index < 0) {
            reader.skipCurrentElement();
            continue;
        }
        StrokeBrushSettings settings(index);
        while (reader.readNextStartElement()) {
            const QString name = reader.name().toString();
            // Reading the text also moves past the setting's end tag, which lets the inner loop
            // stop at the end of its own preset. The result is ignored, so one bad setting does
            // not cost the others.
            readStrokeBrushSettingsXml(settings, name,
                                       reader.readElementText(XmlReader::SkipChildElements));
        }
        // A later preset that resolves to the same index replaces the earlier one.
        if (settings.hasOverrides())
            table.insert(index, settings);
    }
    return true;
}

void writeStrokeBrushPresetsXml(const ProjectBrushPresets& table, XmlWriter& writer) {
    if (table.isEmpty())
        return;
    // Sorted, so that saving an unchanged project writes the same text.
    QList<int> keys = table.keys();
    std::sort(keys.begin(), keys.end());
    writer.writeStartElement(kPresetsElement);
    for (int key : keys) {
        const StrokeBrushSettings& settings = table.value(key);
        if (!settings.hasOverrides())
            continue;
        writer.writeStartElement(kPresetElement);
        writer.writeAttribute(QStringLiteral("index"), XmlNumber(key));
        writeBrushTextureReferenceAttributes(writer, key);
        writeStrokeBrushSettingsXml(writer, settings);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void storeProjectBrushPreset(ProjectBrushPresets& table, const StrokeBrushSettings& settings) {
    if (settings.brushIndex < 0)
        return;
    // Storing settings whose last override was cleared therefore deletes the entry, which keeps
    // the table free of empty presets.
    if (!settings.hasOverrides())
        table.remove(settings.brushIndex);
    else
        table.insert(settings.brushIndex, settings);
}

bool removeProjectBrushPreset(ProjectBrushPresets& table, int brushIndex) {
    return table.remove(brushIndex) > 0;
}

StrokeBrushSettings projectBrushPreset(const ProjectBrushPresets& table, int brushIndex) {
    // The default carries the requested index, so the caller can change it and pass it straight to
    // storeProjectBrushPreset.
    return table.value(brushIndex, StrokeBrushSettings(brushIndex));
}
