/*
 * Supplies the rows, sections and controls that scene effect cards are put together from. A
 * PanelRowBuilder carries the card, a grid and the next free row; the row helpers place widgets
 * there and advance the counter, so one builder has to be passed by reference through successive
 * calls. Most of the make functions also connect the control to the card's changed signal, while
 * the location pad and the pick button leave that to the caller.
 */
#include "fx/PanelRowBuilder.h"

#include "fx/FxFieldRow.h"
#include "fx/SceneFxWidget.h"
#include "particles/ParticleCurveEdit.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SliderEdit.h"
#include "widgets/XYPadWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

// Puts a compact field back to its first value on a double-click.
class CompactFieldReset : public QObject {
public:
    // The field is the filter's parent, so the filter is deleted along with it and needs no other
    // owner.
    CompactFieldReset(NumericLineEdit* field, double resetValue)
        : QObject(field)
        , m_field(field)
        , m_resetValue(resetValue) {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_field || event->type() != QEvent::MouseButtonDblClick)
            return QObject::eventFilter(watched, event);
        m_field->setValue(m_resetValue);
        // Sent explicitly because the card's changed signal hangs on it.
        emit m_field->valueChanged(m_resetValue, false);
        // Consumes the event, so the field's own double-click handling does not run after the
        // reset.
        return true;
    }

private:
    NumericLineEdit* m_field;
    double m_resetValue;
};

QString sectionTitle(const QString& title, bool open) {
    return (open ? QStringLiteral("▾  ") : QStringLiteral("▸  ")) + title;
}

QLabel* rowLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(false);
    // Maximum keeps the label from growing past its text, leaving the spare width to the control.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return label;
}

// Returns the container and, through box, its layout, which the container owns.
QWidget* rowContainer(QWidget* parent, QHBoxLayout*& box, int spacing) {
    auto* container = new QWidget(parent);
    box = new QHBoxLayout(container);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return container;
}

NumericLineEdit* makeCompactField(SceneFxWidget* card, double minimum, double maximum,
                                  double value) {
    auto* field = new NumericLineEdit(card);
    field->setRange(minimum, maximum);
    field->setValue(value);
    field->tabNavigation = true;
    // The reset value is the one given at creation, not a value loaded later. The object is not
    // lost: it parents itself to the field.
    new CompactFieldReset(field, value);
    QObject::connect(field, &NumericLineEdit::valueChanged, card, &FxCard::changed);
    return field;
}

} // namespace

// A row with a container is toggled as a whole, which also covers a pick button that PanelRow has
// no member for. Otherwise label and control are toggled one by one, and either may be null.
void PanelRow::setVisible(bool visible) const {
    if (container) {
        container->setVisible(visible);
        return;
    }
    if (label)
        label->setVisible(visible);
    if (control)
        control->setVisible(visible);
}

// Adds a header that folds a body, and returns a builder for the body's own grid, starting at row
// 0. The outer counter moves on by two: from row 1, the header takes 1, the body 2, and the next
// row is 3.
PanelRowBuilder addSection(PanelRowBuilder& at, const QString& title, bool open) {
    auto* header = new QPushButton(sectionTitle(title, open), at.card);
    header->setCheckable(true);
    header->setChecked(open);
    header->setCursor(Qt::PointingHandCursor);
    header->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; padding: 3px 2px; border: none; background: "
        "transparent; font-weight: 600; border-bottom: 1px solid palette(mid); }"
        "QPushButton:hover { background: rgba(255, 255, 255, 18); }"));
    auto* body = new QWidget(at.card);
    body->setVisible(open);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(2, 4, 0, 4);
    grid->setVerticalSpacing(4);
    // Column 1 holds the controls and takes the spare width.
    grid->setColumnStretch(1, 1);
    // With body as the context object, the connection ends when body is destroyed, so the lambda
    // cannot run on a deleted body.
    QObject::connect(header, &QPushButton::toggled, body, [header, body, title](bool on) {
        body->setVisible(on);
        header->setText(sectionTitle(title, on));
    });
    at.grid->addWidget(header, at.row++, 0, 1, 2);
    at.grid->addWidget(body, at.row++, 0, 1, 2);
    return {at.card, grid, 0};
}

PanelRow addRow(PanelRowBuilder& at, const QString& label, QWidget* control,
                const QString& tooltip) {
    QLabel* name = rowLabel(label, at.card);
    if (!tooltip.isEmpty()) {
        name->setToolTip(tooltip);
        control->setToolTip(tooltip);
    }
    // Stretches the control sideways but keeps the vertical policy it came with.
    control->setSizePolicy(QSizePolicy::Expanding, control->sizePolicy().verticalPolicy());
    at.grid->addWidget(name, at.row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    at.grid->addWidget(control, at.row, 1);
    ++at.row;
    return {name, control, nullptr};
}

// Spans both columns, for a control that takes no label from the builder.
void addWideRow(PanelRowBuilder& at, QWidget* control) {
    at.grid->addWidget(control, at.row++, 0, 1, 2);
}

// Puts label, pad and an optional pick button into one container across both columns; pick may be
// null.
PanelRow addPickRow(PanelRowBuilder& at, const QString& label, XYPadWidget* pad,
                    QPushButton* pick) {
    QHBoxLayout* box = nullptr;
    QWidget* container = rowContainer(at.card, box, 4);
    QLabel* name = rowLabel(label, container);
    box->addWidget(name, 0, Qt::AlignTop);
    // The pad was created on the card and moves into the container, so hiding the row hides it
    // too.
    pad->setParent(container);
    box->addWidget(pad, 0, Qt::AlignVCenter);
    if (pick) {
        pick->setParent(container);
        box->addWidget(pick, 0, Qt::AlignBottom);
    }
    box->addStretch(1);
    at.grid->addWidget(container, at.row++, 0, 1, 2);
    return {name, pad, container};
}

PanelRow addPairRow(PanelRowBuilder& at, const QString& label, QWidget* first, const QString& glyph,
                    QWidget* second, const QString& firstTip, const QString& secondTip) {
    QHBoxLayout* box = nullptr;
    QWidget* container = rowContainer(at.card, box, 4);
    first->setParent(container);
    first->setToolTip(firstTip);
    second->setParent(container);
    second->setToolTip(secondTip);
    auto* join = new QLabel(glyph, container);
    join->setAlignment(Qt::AlignCenter);
    box->addWidget(first);
    box->addWidget(join);
    box->addWidget(second, 1);
    // The container goes in as the row's control, so hiding or disabling that control reaches both
    // fields. No row tooltip is passed, which leaves the two set above in place.
    return addRow(at, label, container);
}

PanelRow addTwoFieldRow(PanelRowBuilder& at, const QString& label, const QString& firstCaption,
                        QWidget* first, const QString& secondCaption, QWidget* second) {
    QHBoxLayout* box = nullptr;
    QWidget* container = rowContainer(at.card, box, 3);
    first->setParent(container);
    second->setParent(container);
    box->addWidget(new QLabel(firstCaption, container));
    box->addWidget(first);
    box->addSpacing(8);
    box->addWidget(new QLabel(secondCaption, container));
    // The stretch gives the second field the spare width, while the first keeps its own.
    box->addWidget(second, 1);
    return addRow(at, label, container);
}

DrawOrderRows addDrawOrderRows(PanelRowBuilder& at) {
    DrawOrderRows rows;
    rows.placement = makeCombo(at.card,
                               {QObject::tr("Below All Layers"), QObject::tr("Between Layers"),
                                QObject::tr("Above All Layers")},
                               2);
    addRow(at, QObject::tr("Render:"), rows.placement,
           QObject::tr("Where in the layer stack this is drawn"));
    rows.layerEdit = makeIntSlider(at.card, 1, 200, 1);
    rows.layer = addRow(at, QObject::tr("Layer #:"), rows.layerEdit,
                        QObject::tr("Renders just below this layer number"));
    // The placement starts at index 2, Above All Layers, where a layer number has no use. Nothing
    // here links the two, so the caller has to show this row when the placement changes.
    rows.layer.setVisible(false);
    return rows;
}

SliderEdit* makeDecimalSlider(SceneFxWidget* card, double minimum, double maximum, double initial,
                              double step, int decimals) {
    auto* edit = new SliderEdit(card);
    edit->useDecimalInput();
    // Takes the larger of the requested decimals and those the step needs; with one decimal, a
    // step of 0.01 would often show no change.
    edit->setDecimals(std::max(decimals, decimalsForStep(step)));
    edit->setRange(minimum, maximum);
    edit->setStep(step);
    edit->setDefaultValue(initial);
    edit->setValue(initial);
    // Connected last, so setting the range and starting value announces no edit.
    QObject::connect(edit, &SliderEdit::valueChanged, card, &FxCard::changed);
    return edit;
}

// The whole-number counterpart of makeDecimalSlider; it sets neither decimals nor a step.
SliderEdit* makeIntSlider(SceneFxWidget* card, int minimum, int maximum, int initial) {
    auto* edit = new SliderEdit(card);
    edit->useIntegerInput();
    edit->setRange(minimum, maximum);
    edit->setDefaultValue(initial);
    edit->setValue(initial);
    QObject::connect(edit, &SliderEdit::valueChanged, card, &FxCard::changed);
    return edit;
}

NumericLineEdit* makeDecimalField(SceneFxWidget* card, double minimum, double maximum, double value,
                                  double dragStep, int width, int decimals) {
    NumericLineEdit* field = makeCompactField(card, minimum, maximum, value);
    field->useDecimalValidator();
    // As many decimals as the drag step needs, so stored values read back.
    field->setDecimals(std::max(decimals, decimalsForStep(dragStep)));
    field->setDragStep(dragStep);
    // Set a second time because makeCompactField filled in the value before the validator and the
    // decimals were in place.
    field->setValue(value);
    field->fitWidthToRange(width);
    return field;
}

NumericLineEdit* makeFrameField(SceneFxWidget* card, int minimum, int maximum, int value,
                                int width) {
    NumericLineEdit* field = makeCompactField(card, minimum, maximum, value);
    field->useIntegerValidator();
    field->setDragStep(1);
    field->setValue(value);
    field->fitWidthToRange(width);
    return field;
}

QComboBox* makeCombo(SceneFxWidget* card, const QStringList& items, int current) {
    auto* box = new QComboBox(card);
    box->addItems(items);
    box->setCurrentIndex(current);
    // Connected last: filling an empty combo moves its index from -1 to 0, which would otherwise
    // be announced as an edit.
    QObject::connect(box, &QComboBox::currentIndexChanged, card, &FxCard::changed);
    return box;
}

QCheckBox* makeCheckBox(SceneFxWidget* card, const QString& text, bool checked) {
    auto* box = new QCheckBox(text, card);
    box->setChecked(checked);
    QObject::connect(box, &QCheckBox::toggled, card, &FxCard::changed);
    return box;
}

ParticleCurveEdit* makeCurveEdit(SceneFxWidget* card) {
    auto* curve = new ParticleCurveEdit(card);
    QObject::connect(curve, &ParticleCurveEdit::curveChanged, card, &FxCard::changed);
    return curve;
}

// The pad's y runs opposite to the y passed in, so it is negated: (0.05, 0.5) becomes (0.05, -0.5)
// on the pad. Changes are not connected here.
XYPadWidget* makeLocationPad(SceneFxWidget* card, double x, double y) {
    auto* pad = new XYPadWidget(card);
    pad->setXRange(-2, 2);
    pad->setYRange(-2, 2);
    pad->setDefaultValue(x, -y);
    pad->setValue(x, -y);
    return pad;
}

QPushButton* makePickButton(SceneFxWidget* card, const QString& tooltip) {
    QPixmap icon(14, 14);
    icon.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is copied into an icon. The drawing is a
        // crosshair: a circle centred on (7, 7) with four ticks across its edge.
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(230, 230, 230, 255), 1.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawEllipse(QRectF(3, 3, 8, 8));
        painter.drawLine(QPointF(7, 1), QPointF(7, 4));
        painter.drawLine(QPointF(7, 10), QPointF(7, 13));
        painter.drawLine(QPointF(1, 7), QPointF(4, 7));
        painter.drawLine(QPointF(10, 7), QPointF(13, 7));
    }
    auto* button = new QPushButton(card);
    button->setFlat(true);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(22, 22);
    button->setToolTip(tooltip);
    // The button shows an icon and no text, so screen readers need a name.
    button->setAccessibleName(QObject::tr("Pick on canvas"));
    button->setStyleSheet(QStringLiteral(
        "QPushButton { padding: 0px; margin: 0px; background: transparent; border: none; }"
        "QPushButton:hover { background: rgba(255,255,255,24); border-radius: 4px; }"
        "QPushButton:checked { background: rgba(0,200,240,60); border-radius: 4px; }"));
    return button;
}

// Climbs from the card's parent to the top window and looks at the scene cards placed directly in
// each ancestor's layout. The result is one above the highest emitter id found, so ids 0 and 3
// give 4 and gaps are not reused. With no other emitter, or a null card, it is 0.
int nextEmitterId(const SceneFxWidget* card) {
    int highest = -1;
    for (QWidget* ancestor = card ? card->parentWidget() : nullptr; ancestor;
         ancestor = ancestor->parentWidget()) {
        QLayout* layout = ancestor->layout();
        for (int i = 0; layout && i < layout->count(); ++i) {
            // Spacers and nested layouts have no widget; the cast passes the null on and the check
            // below skips them, along with the card itself.
            auto* other = qobject_cast<SceneFxWidget*>(layout->itemAt(i)->widget());
            if (!other || other == card)
                continue;
            // Asks the other card for its present value; cards that are not emitters do not count.
            const SceneFx fx = other->toSceneFx();
            if (isEmitterFx(fx))
                highest = std::max(highest, fx.particleEmitterId);
        }
    }
    return highest + 1;
}
