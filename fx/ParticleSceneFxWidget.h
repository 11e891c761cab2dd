#pragma once

#include "fx/EmitterSceneFxWidget.h"

class QCheckBox;
class QComboBox;
class ParticleSpriteCombo;

// The card of a particle emitter: look and placement, timing and draw order,
// motion and forces, rotation, life curves, a ground line and the cartoon
// merge. Position, spawn area and size can be keyed over frames.
class ParticleSceneFxWidget : public EmitterSceneFxWidget {
    Q_OBJECT

public:
    explicit ParticleSceneFxWidget(QWidget* parent = nullptr);

    XYPadWidget* positionPad() const { return m_position; }
    QPushButton* pickButton() const { return m_pick; }

private:
    void buildLook(PanelRowBuilder& at);
    void buildTiming(PanelRowBuilder& at);
    void buildMotion(PanelRowBuilder& at);
    void buildRotation(PanelRowBuilder& at);
    void buildOverLife(PanelRowBuilder& at);
    void buildGround(PanelRowBuilder& at);
    void buildMerge(PanelRowBuilder& at);
    // Start and end (or minimum and maximum) fields of two settings.
    PanelRow fieldPairRow(PanelRowBuilder& at, const QString& label, const QString& glyph,
                          NumericLineEdit* first, double SceneFx::*firstField,
                          NumericLineEdit* second, double SceneFx::*secondField,
                          const QString& firstTip, const QString& secondTip);
    void onSpriteRefChanged(const QString& ref);
    void updateRows() override;
    void startLocationPick(bool on);
    void onLocationPicked(QPointF canvasPos);

    ParticleSpriteCombo* m_sprites = nullptr;
    QComboBox* m_tint = nullptr;
    QComboBox* m_frameMode = nullptr;
    PanelRow m_frameModeRow;
    PanelRow m_fpsRow;
    PanelRow m_frameRow;
    PanelRow m_streakRow;
    XYPadWidget* m_position = nullptr;
    QPushButton* m_pick = nullptr;
    QCheckBox* m_align = nullptr;
    std::vector<QWidget*> m_rotationControls;
    QCheckBox* m_ground = nullptr;
    std::vector<QWidget*> m_groundControls;
    QCheckBox* m_merge = nullptr;
    std::vector<QWidget*> m_mergeControls;
};
