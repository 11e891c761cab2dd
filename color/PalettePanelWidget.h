#pragma once

#include "model/ColorPalette.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QGridLayout;
class QToolButton;

// The palettes under the picker's colours: the project's linked colours
// first, with a button that adds the paint being edited as a new one, then
// the swatches of the chosen built-in palette. A click applies a swatch; a
// project swatch links what the picker edits to it. A swatch's menu edits it
// in the picker or removes it.
class PalettePanelWidget : public QWidget {
    Q_OBJECT

public:
    explicit PalettePanelWidget(QWidget* parent = nullptr);

    // The paint the enclosing picker shows; its swatch is marked.
    using PaintProvider = std::function<GradientData()>;
    void setPaintProvider(PaintProvider provider);
    void refresh();
    // Marks the swatch being edited in the picker; false ends the marking.
    void setInlineEditing(bool editing, const QString& paletteId, const QString& swatchId);
    // Stores an edited swatch (project swatches only; built-in ones are
    // read-only) and reports it.
    void commitInlineEdit(const QString& paletteId, const QString& swatchId,
                          const GradientData& paint, const QString& name);
    // Adds the paint being edited as a project colour and links what the
    // enclosing picker edits to it.
    void addLinkedColorClicked();

    QToolButton* addLinkedColorButton() const { return m_addLinked; }
    // The swatch buttons of a palette ("project" for the project's), in order.
    QList<QToolButton*> swatchButtons(const QString& paletteId) const;
    // The menu of a swatch, as a right click opens it; for tests.
    void openSwatchMenu(const QString& paletteId, const QString& swatchId, const QPoint& global);

signals:
    void swatchApplyRequested(const GradientData& paint);
    void linkedSwatchApplyRequested(const QString& swatchId, const GradientData& paint);
    void inlineSwatchEditRequested(const QString& paletteId, const QString& swatchId);
    void swatchEditCommitted(const QString& paletteId, const QString& swatchId,
                             const GradientData& paint, const QString& name);

private:
    void fillGrid(QGridLayout* grid, const ColorPalette& palette, int firstCell);
    void swatchClicked(const QString& paletteId, const ColorSwatch& swatch);

    PaintProvider m_paintProvider;
    QString m_editPaletteId;
    QString m_editSwatchId;
    QGridLayout* m_projectGrid = nullptr;
    QGridLayout* m_presetGrid = nullptr;
    QComboBox* m_paletteChoice = nullptr;
    QToolButton* m_addLinked = nullptr;
};
