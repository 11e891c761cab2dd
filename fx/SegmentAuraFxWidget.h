#pragma once

#include "fx/FieldFxWidget.h"

class ColorPickerPopup;
class QComboBox;
class QPushButton;

// The Energy card: charge crawling a segment, lightning along it or a shot
// out of it. Only the rows of the chosen style show; the target segment is
// all segments or one of the edited figure's.
class SegmentAuraFxWidget : public FieldFxWidget {
    Q_OBJECT

public:
    explicit SegmentAuraFxWidget(QWidget* parent = nullptr);

    void updateStyleRows();
    // Lists the edited figure's segments and selects the id (all segments
    // for -1); an id the figure lacks stays selectable.
    void refillSegmentList(int segmentId);
    // Choosing Shoot without a target pins the shot's end where it is now.
    void pinShootTarget();

    QPushButton* pickButton() const { return m_pickButton; }
    SliderEdit* targetEdit(int axis) const { return m_targetEdits[axis & 1]; }

    QComboBox* styleCombo() const { return m_styleCombo; }
    QComboBox* segmentCombo() const { return m_segmentCombo; }

private:
    // The next click on the canvas picks the target segment.
    void startSegmentPick();
    // A paint of the card's own, never linked to a project swatch.
    QPushButton* addPaintRow(int row, const QString& label, const QColor& initial,
                             QColor FigureFx::*colour, GradientData FigureFx::*gradient,
                             const char* propertyId);

    QComboBox* m_styleCombo = nullptr;
    QComboBox* m_segmentCombo = nullptr;
    QPushButton* m_pickButton = nullptr;
    SliderEdit* m_targetEdits[2] = {};
    QWidget* m_chargeColorRow = nullptr;
    QWidget* m_lightningColorRow = nullptr;
    QWidget* m_spriteRow = nullptr;
    QWidget* m_speedRow = nullptr;
    QWidget* m_originRow = nullptr;
    QWidget* m_targetRow = nullptr;
    QWidget* m_branchesRow = nullptr;
    bool m_targetSet = false;
};
