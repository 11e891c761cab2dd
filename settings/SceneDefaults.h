#pragma once

#include "model/CanvasDefaults.h"
#include "model/GradientData.h"

#include <QColor>
#include <QString>

class XmlReader;
class SettingsStore;

// Built-in defaults for new scenes and the settings keys that override them.
int defaultInterpolationPreset();
QString defaultCanvasGradientKey();
QString defaultCanvasColorKey();
QString defaultInterpolationKey();

// A paint as one line of XML, the "BackgroundGradient" element alone; empty
// for a paint without stops. The settings keep the default background so.
QString backgroundGradientToXml(const GradientData& paint);
// The paint of such a fragment; the fallback when the text holds no
// "BackgroundGradient" element or the element no stop.
GradientData parseBackgroundGradient(const QString& text, const GradientData& fallback);
// Reads the "BackgroundGradient" element the reader stands on.
GradientData readBackgroundGradientElement(XmlReader& reader,
                                           const GradientData& fallback);

// Tween type of the first key of a new scene.
int defaultNewSceneTweenType();
// The user's default canvas background: the stored gradient when there is
// one (one white stop when it cannot be read), else the stored colour, else
// the built-in one.
GradientData readDefaultCanvasBackground(const SettingsStore* settings);
