#pragma once

#include <QFrame>
#include <QList>

class ColorPickerPopup;
class QLabel;
class QSlider;
class QToolButton;
class SegmentedToggle;
class SliderEdit;

// The popup panel of the onion-skin settings: drawings or frames, counts,
// tinted or not, the two tints and each slot's opacity and switch. It keeps
// nothing of its own: every opening loads the Director's settings, and every
// change goes straight to the Director's setters.
class OnionSkinFlyout : public QFrame {
    Q_OBJECT

public:
    explicit OnionSkinFlyout(QWidget* parent = nullptr);

    // Loads the settings and opens below the anchor (above it when there is
    // no room), kept on the anchor's screen.
    void showNear(QWidget* anchor);
    void syncFromDirector();

    SegmentedToggle* sourceToggle() const { return m_sourceToggle; }
    SegmentedToggle* colorToggle() const { return m_colorToggle; }
    SliderEdit* previousCountEditor() const { return m_prevCount; }
    SliderEdit* nextCountEditor() const { return m_nextCount; }
    QLabel* previousCountLabel() const { return m_prevCountLabel; }
    QToolButton* linkCountsButton() const { return m_linkCounts; }
    QToolButton* linkOpacityButton() const { return m_linkOpacity; }
    QWidget* tintRow() const { return m_tintRow; }
    QToolButton* tintSwatch(bool previous) const { return previous ? m_prevTint : m_nextTint; }
    ColorPickerPopup* tintPicker(bool previous) const {
        return previous ? m_prevPicker : m_nextPicker;
    }
    // Slot 1..5 of a side.
    QSlider* opacitySlider(bool previous, int slot) const;
    QToolButton* eyeButton(bool previous, int slot) const;

private slots:
    void closePopup();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateCountLabels();
    void updateTintSwatches();
    void updateSlotVisibility();
    void countEdited(bool previous, double value);
    void opacityEdited(bool previous, int slot, int value);
    void openTintPicker(bool previous);
    QWidget* makeSide(bool previous);

    QLabel* m_title = nullptr;
    QToolButton* m_close = nullptr;
    SegmentedToggle* m_sourceToggle = nullptr;
    SegmentedToggle* m_colorToggle = nullptr;
    SliderEdit* m_prevCount = nullptr;
    SliderEdit* m_nextCount = nullptr;
    QLabel* m_prevCountLabel = nullptr;
    QLabel* m_nextCountLabel = nullptr;
    QToolButton* m_linkCounts = nullptr;
    QToolButton* m_linkOpacity = nullptr;
    QWidget* m_tintRow = nullptr;
    QToolButton* m_prevTint = nullptr;
    QToolButton* m_nextTint = nullptr;
    ColorPickerPopup* m_prevPicker = nullptr;
    ColorPickerPopup* m_nextPicker = nullptr;
    QWidget* m_opacityArea = nullptr;
    QList<QSlider*> m_prevSliders;
    QList<QSlider*> m_nextSliders;
    QList<QToolButton*> m_prevEyes;
    QList<QToolButton*> m_nextEyes;
    bool m_syncing = false;
};
