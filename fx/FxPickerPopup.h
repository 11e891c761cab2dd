#pragma once

#include <QWidget>

// The list of effect kinds a picker offers: the figure and layer pickers
// grouped under category headings (the layer one without Energy and Wave),
// the scene picker in its own order. Opens below its anchor, above it when
// there is no room, never off screen; deletes itself when closed.
class FxPickerPopup : public QWidget {
    Q_OBJECT

public:
    enum Kind { Figure = 0, Scene = 1, Layer = 2 };

    FxPickerPopup(int pickerKind, QWidget* parent = nullptr);

    // The height the whole list wants.
    int contentHeight() const { return m_contentHeight; }
    void showBelow(QWidget* anchor);

signals:
    void effectChosen(int typeId);

private:
    int m_contentHeight = 80;
};
