#pragma once

#include <QWidget>

class QDoubleSpinBox;
class QFormLayout;

// The Properties panel. The Director writes its fields without their signals,
// so a refresh never comes back as an edit.
class Properties : public QWidget {
    Q_OBJECT

public:
    explicit Properties(QWidget* parent = nullptr);

    // The move box shows a segment's angle and length or a figure's x and y.
    void showSegmentMoveFields();
    void showFigureMoveFields();
    void hideMoveBox();
    void setSegmentAngleField(double degrees);
    void setSegmentLengthField(double length);
    void setFigureXField(double x);
    void setFigureYField(double y);
    // Closes the popup editors the panel has open.
    void closePopups();
    // Between the first page and the effects page, and between the first
    // page and the library page.
    void toggleFx();
    void toggleLibraryTab();

    QWidget* moveBox() const { return m_moveBox; }
    QDoubleSpinBox* segmentAngleField() const { return m_segmentAngle; }
    QDoubleSpinBox* segmentLengthField() const { return m_segmentLength; }
    QDoubleSpinBox* figureXField() const { return m_figureX; }
    QDoubleSpinBox* figureYField() const { return m_figureY; }

private:
    void showMoveFields(bool segment);

    QWidget* m_moveBox = nullptr;
    QFormLayout* m_moveForm = nullptr;
    QDoubleSpinBox* m_segmentAngle = nullptr;
    QDoubleSpinBox* m_segmentLength = nullptr;
    QDoubleSpinBox* m_figureX = nullptr;
    QDoubleSpinBox* m_figureY = nullptr;
};
