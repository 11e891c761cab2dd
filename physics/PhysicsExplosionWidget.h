#pragma once

#include "model/PhysicsExplosion.h"

#include <QGroupBox>

class Hub;
class QPushButton;
class SliderEdit;
class XYPadWidget;

// Styles a button as a small flat "x" (cross) or "+" glyph.
void makeGlyphButton(QPushButton* button, bool cross, const QString& tooltip);

// The editor of one scene explosion in the physics tab: its position on a
// pad (y shown upwards), power, radius, cutoff and firing frame.
class PhysicsExplosionWidget : public QGroupBox {
    Q_OBJECT

public:
    PhysicsExplosionWidget(Hub& hub, int displayNumber, QWidget* parent = nullptr);

    // Shows the record without reporting a change.
    void setExplosion(const PhysicsExplosion& explosion);
    // The record as edited; its frame is always a timeline frame.
    PhysicsExplosion explosion() const;
    void setDisplayNumber(int number);

    XYPadWidget* positionPad = nullptr;
    SliderEdit* powerField = nullptr;
    SliderEdit* radiusField = nullptr;
    SliderEdit* cutoffField = nullptr;
    SliderEdit* frameField = nullptr;
    QPushButton* removeButton = nullptr;

signals:
    void changed();
    void removeRequested();

private:
    Hub& m_hub;
    PhysicsExplosion m_explosion;
};
