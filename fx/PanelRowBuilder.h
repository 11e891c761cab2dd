#pragma once

#include <QString>
#include <QStringList>

class NumericLineEdit;
class ParticleCurveEdit;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;
class SceneFxWidget;
class SliderEdit;
class XYPadWidget;

// The rows of the particle and light cards: labelled controls appended to a
// grid, grouped into collapsible sections. Every control a factory makes is
// a child of the card and reports its edits as the card's changed().

struct PanelRowBuilder {
    SceneFxWidget* card = nullptr;
    QGridLayout* grid = nullptr;
    int row = 0;
};

struct PanelRow {
    QLabel* label = nullptr;
    QWidget* control = nullptr;
    QWidget* container = nullptr;

    void setVisible(bool visible) const;
};

// A header that opens and closes the section's body; rows go into the
// returned builder's grid.
PanelRowBuilder addSection(PanelRowBuilder& at, const QString& title, bool open);
PanelRow addRow(PanelRowBuilder& at, const QString& label, QWidget* control,
                const QString& tooltip = QString());
// A control spanning both columns (a check box, a motion row).
void addWideRow(PanelRowBuilder& at, QWidget* control);
PanelRow addPickRow(PanelRowBuilder& at, const QString& label, XYPadWidget* pad, QPushButton* pick);
// "→" joins a start and an end, "–" a minimum and a maximum.
PanelRow addPairRow(PanelRowBuilder& at, const QString& label, QWidget* first, const QString& glyph,
                    QWidget* second, const QString& firstTip, const QString& secondTip);
PanelRow addTwoFieldRow(PanelRowBuilder& at, const QString& label, const QString& firstCaption,
                        QWidget* first, const QString& secondCaption, QWidget* second);

struct DrawOrderRows {
    QComboBox* placement = nullptr;
    PanelRow layer;
    SliderEdit* layerEdit = nullptr;
};
// "Render:" and the "Layer #:" row it shows only between layers.
DrawOrderRows addDrawOrderRows(PanelRowBuilder& at);

// Without decimals the step decides, so a value read back is the value loaded.
SliderEdit* makeDecimalSlider(SceneFxWidget* card, double minimum, double maximum, double initial,
                              double step, int decimals = -1);
SliderEdit* makeIntSlider(SceneFxWidget* card, int minimum, int maximum, int initial);
// Compact fields, at least `width` wide and as wide as either end of their
// range needs; a double-click restores the initial value.
NumericLineEdit* makeDecimalField(SceneFxWidget* card, double minimum, double maximum, double value,
                                  double dragStep, int width, int decimals);
NumericLineEdit* makeFrameField(SceneFxWidget* card, int minimum, int maximum, int value,
                                int width);
QComboBox* makeCombo(SceneFxWidget* card, const QStringList& items, int current);
QCheckBox* makeCheckBox(SceneFxWidget* card, const QString& text, bool checked);
ParticleCurveEdit* makeCurveEdit(SceneFxWidget* card);
// Shows a location with y up: pad (x, -y). The card connects it.
XYPadWidget* makeLocationPad(SceneFxWidget* card, double x, double y);
// The cross-hair "Pick on canvas" button; the card connects it.
QPushButton* makePickButton(SceneFxWidget* card, const QString& tooltip);

// The emitter id a new particles card takes: one above every particle or
// light card beside it (in any layout up its parents), 0 for the first.
int nextEmitterId(const SceneFxWidget* card);
