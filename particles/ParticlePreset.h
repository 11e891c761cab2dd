#pragma once

#include "model/SceneFx.h"
#include "particles/ParticleText.h"

#include <QList>
#include <QString>

// A built-in or user particle or light preset: settings under a name.
struct ParticlePreset {
    QString id; // "builtin:<n>", or a user preset's file base name
    QString name;
    QString category; // empty for user presets
    bool builtIn = false;
    SceneFx fx;
};

// The built-in presets of a kind (6 particles, 7 light; others none), built
// once, in catalogue order.
const QList<ParticlePreset>& builtInParticlePresets(int kind);
ParticlePreset makeBuiltinParticlePreset(int number, const QString& name, const QString& category,
                                         const SceneFx& fx);
QList<ParticlePreset> buildBuiltinParticlePresets();
QList<ParticlePreset> buildBuiltinLightPresets();
// The preset's look and motion on the current effect's identity: kind,
// switch, tween, emitter id, frames, placement, perpetual window and emitter
// keys stay the current effect's.
SceneFx applyParticlePreset(const SceneFx& preset, const SceneFx& current);
// The named curve shapes: 1 ease out, 2 ease in, 3 fade in and out, 4 hold
// then change, 5 pulse; any other index the linear (empty) curve.
ParticleCurve particleCurveShape(int index);
