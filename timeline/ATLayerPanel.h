#pragma once

#include "timeline/RenameLineEdit.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AdvancedTimeline;
class QPainter;
struct TimelineRow;

// The left column of the advanced timeline: beside each row of the track
// area, the name and controls of what the row stands for (expander arrows,
// the layer colour chip, eyes, the speaker, locks, the collapsed layer's
// opacity, the opacity and volume sliders, effect icons). Its presses expand,
// show, lock, recolour, reorder, rename and rescale what the rows stand for.
class ATLayerPanel : public QWidget {
    Q_OBJECT

public:
    explicit ATLayerPanel(AdvancedTimeline* timeline);
    ~ATLayerPanel() override;

    // The track area's vertical scroll value; rows are drawn that much higher.
    int scrollY = 0;

    // The stack opacity of the layer's effects at the playhead, in percent;
    // 100 for a bad layer index.
    static int layerOpacityPercent(int layer);

    // Asks for a layer colour; an invalid colour is a cancel. Tests replace it.
    using ColorDialogRunner =
        std::function<QColor(const QColor& initial, QWidget* parent, const QString& title)>;
    static void setColorDialogRunner(ColorDialogRunner runner);

    void beginLayerRename(int row);
    void beginOpacityValueEdit(int layer, int row);
    void commitLayerRename();
    void commitOpacityValueEdit();
    RenameLineEdit* editor() const { return m_editor; }
    // The opacity percent at an x of a row's slider track, 0..100.
    int sliderValueAt(int row, int x) const;
    // The display index of the layer's opacity row; -1 when it has none.
    int opacityRowOfLayer(int layer) const;
    void activateLayer(int layer);
    void endOpacityDrag();
    // A position between layer blocks while a layer is dragged; -1 otherwise.
    int dropPosition() const { return m_dropPosition; }

signals:
    void visibilityToggled(int row, bool visible);
    void activeLayerChanged();
    void wheelScrolled(int delta);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void paintRow(QPainter& painter, int index, const TimelineRow& row) const;
    void paintDropMarker(QPainter& painter) const;
    int rowAt(int y) const;
    QRect sliderTrack(int row) const;
    int volumeAt(int row, int x) const;
    void pressEye(int row, const TimelineRow& timelineRow);
    void pressLock(int layer);
    void pressColour(int layer);
    void grabOnce();
    void closeEditor();
    // A popup editor over a rect of the panel; a cancel resets the field, a
    // focus loss or Return commits.
    RenameLineEdit* openEditor(const QRect& rect, const QString& text, int* editedField,
                               void (ATLayerPanel::*commit)());
    void showEditor();

    AdvancedTimeline* timeline;
    // The row under the mouse: its icons are drawn highlighted.
    int hoverRow = -1;
    QPointer<RenameLineEdit> m_editor;
    int m_renamingRow = -1;
    int m_opacityEditLayer = -1;
    // A layer drag: prepared on a press, started by moving, dropped between blocks.
    int m_dragRow = -1;
    int m_dragLayer = -1;
    QPoint m_pressPos;
    bool m_dragging = false;
    int m_dropPosition = -1;
    // An opacity drag on the slider or, relatively, on the value.
    int m_opacityDragLayer = -1;
    int m_opacityDragStart = 100;
    int m_opacityPressX = 0;
    bool m_sliderDrag = false;
    bool m_valueDrag = false;
    bool m_opacityMoved = false;
    bool m_mouseGrabbed = false;
    // A volume drag on a sound clip row, relative from the press.
    int m_volumeDragClip = -1;
    int m_volumeDragRow = -1;
    int m_volumeDragStart = 85;
    int m_volumePressX = 0;
    bool m_volumeFromValue = false;
};
