// Text figures: making one, and its text, font and outline settings.
#include "core/figures/StyleService.h"

#include "core/Hub.h"
#include "core/clips/ClipService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleEdits.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"

namespace {

// The committed text slots: nothing without a selected figure; the canvas
// refreshes whether or not a key was recorded.
void editTextSetting(Hub& hub, bool anyFigure, const std::function<void(Figure&)>& write) {
    // This early return also skips the canvas refresh, so a call without a selected figure has no
    // effect at all.
    if (hub.selection().selectedFigureIds.empty())
        return;
    editFirstSelectedFigure(hub, anyFigure, write);
    closingRefresh(hub);
}

} // namespace

QString StyleService::placeholderText() {
    return tr("Insert Text Here");
}

void StyleService::textChanged(QString text) {
    // Clearing the text puts the placeholder in, so this path does not hand setText an empty
    // string. createTextFigure treats empty text differently and makes no figure.
    if (text.isEmpty())
        text = placeholderText();
    // The text, font and font style setters pass false for anyFigure, while the outline setters
    // that use editTextSetting pass true.
    editTextSetting(m_hub, false, [&text](Figure& figure) { figure.setText(text); });
}

void StyleService::fontChanged(QString font) {
    editTextSetting(m_hub, false, [&font](Figure& figure) { figure.setFont(font); });
}

void StyleService::fontStyleChanged(int style) {
    editTextSetting(m_hub, false, [style](Figure& figure) { figure.setFontStyle(style); });
}

void StyleService::strokeTextChanged(bool stroke) {
    editTextSetting(m_hub, true, [stroke](Figure& figure) { figure.setStrokeText(stroke); });
}

void StyleService::strokeColorChanged(QColor color) {
    editTextSetting(m_hub, true, [color](Figure& figure) { figure.setTextStrokeColor(color); });
}

void StyleService::strokeGradientChanged(GradientData gradient) {
    editTextSetting(m_hub, true,
                    [&gradient](Figure& figure) { figure.setTextStrokeGradient(gradient); });
}

// Goes through dragSelectedFigures instead of editTextSetting, because one change of width may
// span many calls; dragging tells it whether more are to come. The render cache is invalidated per
// figure, after the new width is set.
void StyleService::strokeWidthChanged(int value, bool dragging) {
    dragSelectedFigures(m_hub, dragging, [value](Frame&, Figure& figure) {
        figure.setTextStrokeWidth(value);
        figure.invalidateRenderCache();
    });
}

void StyleService::createTextFigure(QPointF position, QString text) {
    if (text.isEmpty())
        return;
    // On a tween frame the user gets a warning, whereas empty text and a missing key return
    // silently.
    if (m_hub.playback().onTweenFrame) {
        m_hub.warnTweenActionBlocked();
        return;
    }
    if (!keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey))
        return;
    Figure figure;
    figure.setText(text);
    figure.setLocation(position);
    // The old segment selection is cleared before the figure is added, so it does not carry over
    // to the new figure.
    m_hub.selection().selectedSegmentPairs.clear();
    m_hub.selection().selectedSegment = -1;
    // The figure is moved into the call, so the local one must not be used afterwards.
    m_hub.clips().addFigure(std::move(figure), false, -1, true, false, false, false, -1);
}
