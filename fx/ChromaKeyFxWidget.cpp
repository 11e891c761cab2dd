/*
 * Edits the key colour, tolerance and softness of a chroma key. The colour lives in m_keyColor,
 * which loads and popup picks both write through setKeyColor() and saves read back. The swatch
 * button and the eyedropper share one popup, which is given the current colour before either use.
 */
#include "fx/ChromaKeyFxWidget.h"

#include "color/ColorPickerPopup.h"
#include "color/ScreenColorPick.h"
#include "model/FillPaintData.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

ChromaKeyFxWidget::ChromaKeyFxWidget(QWidget* parent)
    : FieldFxWidget(FigureFx::ChromaKey, tr("Chroma Key"), parent) {
    auto* holder = new QWidget(this);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_colorButton = new QPushButton(holder);
    initSwatchButton(m_colorButton, GradientData::fromColor(m_keyColor));
    auto* dropper = new QToolButton(holder);
    dropper->setAutoRaise(false);
    dropper->setIcon(eyedropperIcon());
    dropper->setIconSize(QSize(14, 14));
    dropper->setFixedSize(22, 22);
    dropper->setAccessibleName(tr("Eyedropper"));
    dropper->setToolTip(tr("Pick key color from the viewer or UI."));
    dropper->setProperty("NoPadding", true);
    layout->addWidget(m_colorButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(dropper, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch(1);
    m_fields.row(0, tr("Key Color"), holder, "chromaKeyColor");
    // The colour has no slider to hold it, so this pair of functions carries it between FigureFx
    // and m_keyColor.
    m_fields.bind([this](const FigureFx& fx) { setKeyColor(fx.chromaKeyColor); },
                  [this](FigureFx& fx) { fx.chromaKeyColor = m_keyColor; });
    m_fields.slider(1, tr("Tolerance"), {0, 1, 0.01, 0.25}, &FigureFx::chromaKeyTolerance,
                    "chromaKeyTolerance");
    m_fields.slider(2, tr("Softness"), {0, 1, 0.01, 0.08}, &FigureFx::chromaKeySoftness,
                    "chromaKeySoftness");

    m_popup = new ColorPickerPopup(this);
    m_popup->setModeOptions({false, false, false, false, 0});
    connect(m_colorButton, &QPushButton::clicked, this, [this] {
        loadPopup();
        m_popup->showAt(m_colorButton->mapToGlobal(QPoint(0, m_colorButton->height() + 4)));
    });
    connect(dropper, &QToolButton::clicked, this, [this] {
        // The eyedropper runs through the popup without opening it at the button, so its picks
        // arrive by the same primaryColorChanged signal.
        loadPopup();
        m_popup->startDetachedEyeDropper();
    });
    connect(m_popup, &ColorPickerPopup::primaryColorChanged, this, [this](QColor color) {
        // The colour is stored before changed() goes out, so a listener that reads the card gets
        // the new one.
        setKeyColor(color);
        emit changed();
    });
}

// Keeps the member and the swatch in step and forces the colour opaque. It emits nothing, which
// lets a load use it without reporting an edit.
void ChromaKeyFxWidget::setKeyColor(QColor color) {
    color.setAlpha(255);
    m_keyColor = color;
    m_colorButton->setIcon(makePaintSwatchIcon(GradientData::fromColor(color)));
}

void ChromaKeyFxWidget::loadPopup() {
    FillPaintData paint;
    paint.paint = GradientData::fromColor(m_keyColor);
    m_popup->setFillPaint(paint);
}
