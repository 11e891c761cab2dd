#pragma once

#include "model/ColorPalette.h"

#include <QIcon>
#include <QPoint>
#include <QWidget>

#include <functional>

class QComboBox;
class QScrollArea;
class QToolButton;
class SwatchEditorPopup;
class SwatchGrid;

// The palettes under the picker's colours: the project's linked colours, a
// chooser of the store's palettes and the chosen palette's swatches, each
// grid one painted widget. A click applies a swatch (a linked colour links what the
// picker edits to it), a double-click or a pencil edits it inline in the
// picker; menus edit, rename, delete and manage palettes; palette swatches
// reorder by dragging. Every change goes through the palette store or the
// project palette, and the grids rebuild from their signals.
class PalettePanelWidget : public QWidget {
    Q_OBJECT

public:
    explicit PalettePanelWidget(QWidget* parent = nullptr);

    using PaintProvider = std::function<GradientData()>;
    void setCurrentPaintProvider(PaintProvider provider);
    // The picker's paint changed: rings and pencils follow it.
    void currentPaintChanged(const GradientData& paint);
    void setInlineEditActive(bool active);
    // Stores an inline edit the picker committed.
    void applyInlineSwatchEdit(const QString& paletteId, const QString& swatchId,
                               const GradientData& paint, const QString& name);

    // The drag payload's MIME type; the data names this process, the
    // palette shown and the swatch index.
    static QString swatchDragMimeType();
    QByteArray swatchDragPayload(int index) const;
    // The index of a payload dragged from this panel's palette; -1 for
    // anything else.
    int parseSwatchDragPayload(const QByteArray& payload) const;

    // The width a grid's swatches may take for a swatch count.
    int availableGridWidth(const QScrollArea* scrollArea, int count) const;

    QString currentPaletteId() const;
    QWidget* dialogParent() const;

    // ---- Parts, for tests ------------------------------------------------------------------
    QToolButton* addLinkedColorButton() const { return m_linkButton; }
    QToolButton* addColorButton() const { return m_addButton; }
    QToolButton* editLinkedButton() const { return m_editLinkedButton; }
    QToolButton* editSwatchButton() const { return m_editSwatchButton; }
    QComboBox* paletteCombo() const { return m_paletteCombo; }
    QScrollArea* projectScrollArea() const { return m_projectScrollArea; }
    QScrollArea* paletteScrollArea() const { return m_paletteScrollArea; }
    // Made the first time a swatch is edited in it.
    SwatchEditorPopup* swatchEditor();
    int projectSwatchSize() const;
    int paletteSwatchSize() const;
    // The grid showing a palette ("project" for the linked colours); null
    // for a palette not shown.
    SwatchGrid* swatchGrid(const QString& paletteId) const;
    // The palette options menu, as the arrow button opens it.
    void openPaletteOptionsMenu();
    // "Create linked color from current color".
    void addLinkedColorClicked();

signals:
    void swatchApplyRequested(const GradientData& paint);
    void linkedSwatchApplyRequested(const QString& swatchId, const GradientData& paint);
    void inlineSwatchEditRequested(const QString& paletteId, const QString& swatchId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addColorClicked();
    void swatchClicked(int index);
    void projectSwatchClicked(int index);
    void paletteSelectionChanged(int index);
    void storePalettesChanged();
    void swatchEditCommitted(const QString& paletteId, const QString& swatchId,
                             const GradientData& paint, const QString& name);

    void rebuildPaletteCombo();
    void rebuildProjectSwatches();
    void rebuildPaletteSwatches();
    void rebuildGrid(bool project, const QList<ColorSwatch>& swatches);
    void relayoutProjectSwatches();
    void relayoutPaletteSwatches();
    void relayoutGrid(bool project);
    void refreshEditButtons();
    void refreshSwatchRings();
    GradientData currentPaint() const;
    void selectProjectSwatch(const QString& id, const GradientData& paint);
    void selectPaletteSwatch(const QString& paletteId, const QString& swatchId,
                             const GradientData& paint);
    void activateSwatch(bool project, int index);
    const ColorSwatch* findProjectSwatch(const QString& id) const;
    const ColorSwatch* findPaletteSwatch(const QString& paletteId, const QString& swatchId) const;

    // Menus, palette commands and reordering.
    // The menus open at `global`; the editor they may open at `anchor`.
    void openSwatchMenu(bool project, int index, const QPoint& pos);
    void showProjectSwatchMenu(const QString& swatchId, const QPoint& global, const QPoint& anchor);
    void showPaletteSwatchMenu(const QString& paletteId, const QString& swatchId,
                               const QPoint& global, const QPoint& anchor);
    void updateSwatchWithCurrentPaint(const QString& paletteId, const QString& swatchId);
    void showPaletteOptionsMenu(QWidget* anchor, const QPoint& localPos);
    // The options menu at the palette list, where it was right-clicked.
    void showPaletteContextMenu(const QPoint& localPos);
    void createPaletteClicked();
    void renamePaletteClicked();
    void deletePaletteClicked();
    void importPaletteClicked();
    void exportPaletteClicked();
    void startSwatchDrag(int index);
    bool paletteGridDragEvent(QEvent* event);
    void hideDropIndicator();
    QString askText(const QString& title, const QString& label, const QString& text, bool* ok);
    bool askYesNo(const QString& title, const QString& text);

    PaintProvider m_currentPaintProvider;
    QIcon m_pencil;
    QIcon m_pencilOff;
    SwatchEditorPopup* m_swatchEditor = nullptr;
    QToolButton* m_linkButton = nullptr;
    QToolButton* m_editLinkedButton = nullptr;
    QScrollArea* m_projectScrollArea = nullptr;
    SwatchGrid* m_projectGrid = nullptr;
    QComboBox* m_paletteCombo = nullptr;
    QToolButton* m_optionsButton = nullptr;
    QScrollArea* m_paletteScrollArea = nullptr;
    SwatchGrid* m_paletteGrid = nullptr;
    // The palette the grid shows.
    QString m_gridPaletteId;
    QToolButton* m_addButton = nullptr;
    QToolButton* m_editSwatchButton = nullptr;
    QString m_selectedProjectSwatchId;
    GradientData m_selectedProjectPaint;
    QString m_selectedPaletteId;
    QString m_selectedPaletteSwatchId;
    GradientData m_selectedPalettePaint;
    bool m_inlineEditActive = false;
};
