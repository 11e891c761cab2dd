#pragma once

#include "model/GradientData.h"
#include "particles/ParticleText.h"

#include <QJsonObject>
#include <QString>

struct SceneFx;

// Particle and light preset documents (".vxparticle", JSON).

// What reading does with an embedded sprite this machine lacks: keep it as a
// project sprite (listing, which must write nothing) or store it as a new
// user sprite (importing or applying a preset).
enum class SpriteAdoption { KeepAsProject, PromoteToUser };

// The document of the effect: every particle and light setting as text, the
// five paints as their slots show them, and a non-built-in sprite embedded.
QJsonObject writeParticlePresetJson(const QString& name, const SceneFx& fx);
// False, touching nothing, unless the document is a particle or light
// preset; else the effect becomes the preset's (missing settings at their
// defaults) and `name`, when given, its name.
bool readParticlePresetJson(const QJsonObject& document, SceneFx& fx, QString* name = nullptr,
                            SpriteAdoption adoption = SpriteAdoption::PromoteToUser);

QJsonObject gradientToJson(const GradientData& paint);
// Malformed parts fall back: a missing type or direction to 0, no usable stop
// to one white stop; the result is normalised.
GradientData gradientFromJson(const QJsonObject& object);

// A kind's type name ("Invert" for kinds outside the table), and back.
QString sceneFxKindName(int kind);
int sceneFxKindFromName(const QString& name);
// A fresh effect of the kind with the tween type that kind starts with.
SceneFx makeSceneFx(int kind);

// The text forms of preset settings; what does not parse reads as 0.
QString intToText(int value);
void intFromText(const QString& text, int& value);
// At most 6 significant digits.
QString numberToText(double value);
void numberFromText(const QString& text, double& value);
void assignCurveFromText(const QString& text, ParticleCurve& curve);
