#pragma once

#include "fx/EmitterSceneFxWidget.h"

class QCheckBox;
class QComboBox;

// The card of a light effect (lightning, arcs, pulses, orbs): its shape and
// placement, look, timing and draw order, sparks and scene flash, showing the
// rows its kind uses. Its id is the one of the effect it last loaded.
class LightSceneFxWidget : public EmitterSceneFxWidget {
    Q_OBJECT

public:
    explicit LightSceneFxWidget(QWidget* parent = nullptr);

    QComboBox* typeCombo() const { return m_type; }
    XYPadWidget* startPad() const { return m_start; }
    XYPadWidget* endPad() const { return m_end; }
    // Arms a canvas pick of the start or centre (0) or the end point (1).
    void startLocationPick(int target);

private:
    void buildShape(PanelRowBuilder& at);
    void buildLook(PanelRowBuilder& at);
    void buildTiming(PanelRowBuilder& at);
    void buildSparks(PanelRowBuilder& at);
    void buildFlash(PanelRowBuilder& at);
    // A row shown only for the kinds whose bits are in the mask.
    template <typename Edit, typename M>
    PanelRow kindRow(PanelRowBuilder& at, int kinds, const QString& label, Edit* edit,
                     M SceneFx::*field, const QString& tooltip = QString()) {
        const PanelRow row = valueRow(at, label, edit, field, tooltip);
        m_kindRows.push_back({row, kinds});
        return row;
    }
    void updateRows() override;
    void onLocationPicked(QPointF canvasPos);

    struct KindRow {
        PanelRow row;
        int kinds = 0;
    };
    std::vector<KindRow> m_kindRows;
    QComboBox* m_type = nullptr;
    XYPadWidget* m_start = nullptr;
    XYPadWidget* m_end = nullptr;
    PanelRow m_startRow;
    PanelRow m_endRow;
    QCheckBox* m_ring = nullptr;
    QWidget* m_ringRadius = nullptr;
    QWidget* m_branches = nullptr;
    QWidget* m_branchLength = nullptr;
    QCheckBox* m_sparks = nullptr;
    std::vector<QWidget*> m_sparkControls;
    QCheckBox* m_flash = nullptr;
    std::vector<QWidget*> m_flashControls;
    int m_pickTarget = -1;
};
