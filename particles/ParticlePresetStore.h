#pragma once

#include "particles/ParticlePreset.h"

#include <QList>
#include <QString>

// The user's particle and light presets: ".vxparticle" files in a per-user folder.

// "particle_presets" in the per-user application data folder.
QString particlePresetsFolder();
// The user presets of a kind, read afresh, sorted by name (locale-aware).
// Listing writes nothing: a sprite a preset embeds stays a project sprite.
QList<ParticlePreset> listUserParticlePresets(int kind);
// Stores the effect as a new preset file (never over another) and returns its
// id; empty when the file cannot be written.
QString saveUserParticlePreset(const QString& name, const SceneFx& fx);
// Stores a copy of a preset file chosen by the user; its id, or empty with
// the reason in `error`.
QString importParticlePresetFile(const QString& path, QString* error = nullptr);
// Writes the effect as a preset file; false with the reason in `error`.
bool exportParticlePresetFile(const QString& path, const QString& name, const SceneFx& fx,
                              QString* error = nullptr);
// Removes a user preset's file; only ids of [0-9A-Za-z_-] naming a file
// listed in the folder are accepted.
void deleteUserParticlePreset(const QString& id);
