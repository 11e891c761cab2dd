#pragma once

#include "model/GradientData.h"
#include "model/SwatchLink.h"

#include <QColor>
#include <QObject>

#include <functional>

class ColorPickerPopup;
class QPushButton;
class QWidget;

// The linkable colour of an effect card: a swatch button that opens the
// card's colour popup on the paint. An edit in the popup unlinks the colour;
// only a reload brings a project swatch link in.
class FxPaintButton : public QObject {
    Q_OBJECT

public:
    // `announce` tells the Director which effect colour the popup edits.
    FxPaintButton(QWidget* card, const QColor& defaultColour, std::function<void()> announce);

    QPushButton* button() const { return m_button; }
    ColorPickerPopup* popup() const { return m_popup; }
    const GradientData& paint() const { return m_paint; }
    const SwatchLink& link() const { return m_link; }

    // The solid colour wins over a stale or empty gradient of an unlinked paint.
    void load(const GradientData& gradient, const SwatchLink& link, const QColor& colour);
    // The colour written is the first of the paint as the link resolves.
    void write(GradientData& gradient, SwatchLink& link, QColor& colour) const;

signals:
    void changed();

private:
    void open();
    void takePaint(const GradientData& paint);

    QPushButton* m_button = nullptr;
    ColorPickerPopup* m_popup = nullptr;
    GradientData m_paint;
    SwatchLink m_link;
    std::function<void()> m_announce;
};
