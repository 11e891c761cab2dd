#pragma once

#include "model/MouthLook.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <array>

class QPushButton;

// A colour button's swatch: a checkerboard under the colour so that a clear
// colour reads as clear; a line with a brush shows the brush's stroke.
void setSwatchIcon(QPushButton* button, const QColor& color,
                   const StrokeBrushSettings* brush = nullptr);

// Nine sounds side by side as the chosen style and look draw them.
class MouthLookPreview : public QWidget {
    Q_OBJECT

public:
    // The mouth values each cell shows, with its label.
    struct Cell {
        QString key;
        QString label;
        CartoonMouth values;
    };

    explicit MouthLookPreview(QWidget* parent = nullptr);

    void setLook(int style, const MouthLook& look, bool openClosed);
    const QList<Cell>& cells() const { return m_cells; }
    int style() const { return m_style; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Cell> m_cells;
    MouthLook m_look;
    int m_style = 0;
};

// Four bars of what the camera reads from the face: Open, Smile, Round and
// Smirk, before the look's factors.
class MouthPoseMeter : public QWidget {
    Q_OBJECT

public:
    explicit MouthPoseMeter(QWidget* parent = nullptr);

    // open, smile, round, smirk, tongue, press, tuck, wide.
    void setValues(const std::array<double, 8>& values, bool live);
    const std::array<double, 8>& values() const { return m_values; }
    bool isLive() const { return m_live; }
    // The filled part of row r's track, as painted.
    QRectF barRect(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<double, 8> m_values{};
    bool m_live = false;
};
