#pragma once

#include "model/FillPaintData.h"
#include "model/GradientData.h"
#include "model/StrokeBrushSettings.h"

#include <QWidget>

class QToolButton;
class SliderEdit;
class StrokeBrushPanelWidget;

// Which parts of the popup a caller offers.
struct ColorPickerModeOptions {
    bool showModeBar = true;
    bool allowGradient = true;
    bool allowTexture = false;
    bool showGradientAngle = true;
    // 0 none, 1 fill texture, 2 stroke brush.
    int extraPage = 0;
};

// What a popup edits, for its title and swatch links: 4 the selected
// polyfill's colour, 11 a tool's stroke colour, 12 a tool's fill colour; 0
// nothing in particular.
using LinkedColorTarget = int;

// The colour picker popup: edits one stop of a paint with hue, saturation,
// value and alpha sliders, and carries the stroke-brush page, whose edits it
// keeps and passes on and whose width it follows. Every edit reports the
// whole paint with the slider's dragging flag. Dialogs and menus opened from
// inside hold the popup open while they are up.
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

    void setVisible(bool visible) override;
    QSize sizeHint() const override;

    void setModeOptions(const ColorPickerModeOptions& options);
    const ColorPickerModeOptions& modeOptions() const { return m_options; }
    // Neither reports. A fill paint keeps its mode and texture through edits.
    void setGradient(const GradientData& paint);
    const GradientData& gradient() const { return m_fill.paint; }
    void setFillPaint(const FillPaintData& paint);
    const FillPaintData& fillPaint() const { return m_fill; }
    // What the caller edits (its swatch links key on it).
    void setLinkedColorTarget(LinkedColorTarget target) { m_linkedTarget = target; }
    LinkedColorTarget linkedColorTarget() const { return m_linkedTarget; }
    // Clamped to the paint's stops.
    void setSelectedStopIndex(int index);
    int selectedStopIndex() const { return m_selectedStop; }
    void showAt(const QPoint& globalPosition);
    // Picks a colour anywhere on screen with the popup hidden; the pick sets
    // the selected stop and arrives as primaryColorChanged.
    void startDetachedEyeDropper();
    // A pinned popup stays open while the user works elsewhere; hiding the
    // pin also unpins.
    void setPinVisible(bool visible);
    bool isPinVisible() const;
    bool isPinned() const;
    void closePopup();
    // 0 hue, 1 saturation, 2 value, 3 alpha.
    SliderEdit* channelSlider(int channel) const;

    // The settings edited in the popup, shown by its brush panel.
    void setStrokeBrushSettings(const StrokeBrushSettings& settings);
    StrokeBrushSettings strokeBrushSettings() const { return m_strokeBrush; }
    // Built on first use.
    StrokeBrushPanelWidget* strokeBrushPanel();

signals:
    void gradientChanged(const GradientData& paint, bool dragging);
    void fillPaintChanged(const FillPaintData& paint, bool dragging);
    void strokeBrushChanged(const StrokeBrushSettings& settings, bool dragging);
    // The edited stop's colour alone, for callers that keep one colour.
    void primaryColorChanged(QColor color);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildContent();
    bool wantsStrokeBrushPage() const;
    void fitStrokeBrushPage();
    void showStopColor();
    void channelEdited(bool dragging);

    bool m_embedded = false;
    bool m_contentBuilt = false;
    int m_closeHolds = 0;
    ColorPickerModeOptions m_options;
    FillPaintData m_fill;
    LinkedColorTarget m_linkedTarget = 0;
    QToolButton* m_pin = nullptr;
    bool m_pinVisible = false;
    int m_selectedStop = 0;
    SliderEdit* m_channels[4] = {};
    StrokeBrushSettings m_strokeBrush;
    bool m_strokeBrushGiven = false;
    QWidget* m_strokeBrushPage = nullptr;
    StrokeBrushPanelWidget* m_brushPanel = nullptr;
};
