#pragma once

#include "model/FillPaintData.h"
#include "model/GradientData.h"
#include "model/StrokeBrushSettings.h"

#include <QWidget>

class QColorDialog;
class QToolButton;
class StrokeBrushPanelWidget;

// What the popup offers: the mode bar, gradient editing, the fill texture
// page, the gradient angle wheel, and an extra page (0 none, 1 fill texture,
// 2 stroke brush).
struct ColorPickerModeOptions {
    bool modeBar = true;
    bool gradients = true;
    bool textures = false;
    bool angleWheel = true;
    int extraPage = 0;
};

// What a popup edits, for its title: 4 the selected polyfill's colour, 11 a
// tool's stroke colour, 12 a tool's fill colour; 0 nothing in particular.
using LinkedColorTarget = int;

// The colour picker popup: the selected stop of the loaded paint is edited in
// an embedded colour dialog, and a stroke brush page is offered on request.
// Dialogs and menus opened from inside hold the popup open while they are up.
class ColorPickerPopup : public QWidget {
    Q_OBJECT

public:
    // An embedded picker sits inside another panel and never closes by itself.
    explicit ColorPickerPopup(QWidget* parent = nullptr, bool embedded = false);

    bool isEmbedded() const { return m_embedded; }
    // One hold per open dialog or menu; the popup does not close on its own
    // while any is held. No effect on an embedded picker.
    void beginCloseHold();
    void endCloseHold();
    int closeHoldCount() const { return m_closeHolds; }

    // The settings edited in the popup, shown by its brush panel.
    void setStrokeBrushSettings(const StrokeBrushSettings& settings);
    StrokeBrushSettings strokeBrushSettings() const { return m_strokeBrush; }
    StrokeBrushPanelWidget* strokeBrushPanel() const { return m_brushPanel; }

    // Loading never emits. A gradient is loaded as a paint without texture.
    void setGradient(const GradientData& gradient);
    void setFillPaint(const FillPaintData& paint);
    GradientData gradient() const { return m_paint.paint; }
    FillPaintData fillPaint() const { return m_paint; }
    void setModeOptions(const ColorPickerModeOptions& options);
    ColorPickerModeOptions modeOptions() const { return m_options; }
    void setLinkedColorTarget(LinkedColorTarget target);
    LinkedColorTarget linkedColorTarget() const { return m_target; }
    // Clamped to the stops of the loaded paint.
    void setSelectedStopIndex(int index);
    int selectedStopIndex() const { return m_stop; }
    // Hiding the pin also unpins.
    void setPinVisible(bool visible);
    bool isPinVisible() const;
    bool isPinned() const;
    void closePopup();
    // Shows the popup near the point, kept on the point's screen.
    void showAt(const QPoint& globalPos);
    QColorDialog* colorEditor() const { return m_editor; }

signals:
    void strokeBrushChanged(const StrokeBrushSettings& settings, bool dragging);
    void gradientChanged(GradientData gradient, bool dragging);
    void fillPaintChanged(FillPaintData paint, bool dragging);
    void primaryColorChanged(QColor color);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fitStrokeBrushPage();
    void stopColorEdited(const QColor& color);
    void showStopColor();

    bool m_embedded = false;
    int m_closeHolds = 0;
    bool m_loading = false;
    StrokeBrushSettings m_strokeBrush;
    FillPaintData m_paint;
    ColorPickerModeOptions m_options;
    LinkedColorTarget m_target = 0;
    int m_stop = 0;
    QToolButton* m_pin = nullptr;
    QColorDialog* m_editor = nullptr;
    QWidget* m_strokeBrushPage = nullptr;
    StrokeBrushPanelWidget* m_brushPanel = nullptr;
};
