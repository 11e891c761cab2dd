/*
 * Builds the group box that edits one explosion and translates between the stored record and what
 * its controls show. setExplosion fills the controls with their signals held back, and explosion()
 * reads them into a new record. The two must mirror each other: y changes sign and the frame
 * shifts by one. An edit of the pad or a field goes out as a changed signal that carries no
 * values, so a listener calls explosion() to get them.
 */
#include "physics/PhysicsExplosionWidget.h"

#include "core/Hub.h"
#include "physics/ExplosionImpulses.h"
#include "physics/PhysicsService.h"
#include "widgets/SliderEdit.h"
#include "widgets/XYPadWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Each row has a layout of its own, so this shared width is what lines the fields up in a column.
constexpr int labelWidth = 64;

// Adding the field to the row's layout moves it under the row, which owns it from then on,
// whatever parent it was made with. The field takes the spare width.
QWidget* fieldRow(QWidget* parent, const QString& label, const QString& tooltip, QWidget* field,
                  Qt::Alignment alignment) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* text = new QLabel(label, row);
    text->setFixedWidth(labelWidth);
    text->setAlignment(alignment);
    if (!tooltip.isEmpty())
        text->setToolTip(tooltip);
    layout->addWidget(text);
    layout->addWidget(field, 1);
    return row;
}

// The value serves both as the starting value and as the field's default.
SliderEdit* makeField(QWidget* parent, double min, double max, double step, double value,
                      bool integer) {
    auto* field = new SliderEdit(parent);
    if (integer)
        field->useIntegerInput();
    field->setRange(min, max);
    field->setStep(step);
    field->setDefaultValue(value);
    field->setValue(value);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    field->setMinimumWidth(80);
    return field;
}

} // namespace

// The glyph is drawn once, in the palette the button has at the time of the call; a later palette
// change needs another call to recolour it.
void makeGlyphButton(QPushButton* button, bool cross, const QString& tooltip) {
    QPixmap glyph(12, 12);
    glyph.fill(Qt::transparent);
    {
        // The painter has a scope of its own so that it has finished with the pixmap before the
        // icon is made from it.
        QPainter painter(&glyph);
        painter.setRenderHint(QPainter::Antialiasing);
        // The button is flat: the glyph takes the text colour of what lies behind it.
        painter.setPen(QPen(button->palette().color(QPalette::WindowText), 1.8, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        // Both glyphs run from 3 to 9 and meet at (6, 6), the centre of the 12 px square.
        if (cross) {
            painter.drawLine(QPointF(3, 3), QPointF(9, 9));
            painter.drawLine(QPointF(9, 3), QPointF(3, 9));
        } else {
            painter.drawLine(QPointF(6, 3), QPointF(6, 9));
            painter.drawLine(QPointF(3, 6), QPointF(9, 6));
        }
    }
    button->setText(QString());
    button->setIcon(QIcon(glyph));
    button->setIconSize(QSize(12, 12));
    button->setFlat(true);
    button->setContentsMargins(0, 0, 0, 0);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { padding: 0px; margin: 0px; background: transparent; border: none; }"
        "QPushButton:hover { background: palette(midlight); border: none; "
        "border-radius: 3px; }"
        "QPushButton:pressed { background: palette(mid); border: none; "
        "border-radius: 3px; }"));
    button->setToolTip(tooltip);
}

PhysicsExplosionWidget::PhysicsExplosionWidget(Hub& hub, int displayNumber, QWidget* parent)
    : QGroupBox(parent)
    , m_hub(hub) {
    // The fields below start from the same power, radius and cutoff, so change both places
    // together.
    m_explosion.power = 1.0;
    m_explosion.radius = 0.35;
    m_explosion.cutoff = 0.25;
    m_explosion.frameSet = true;
    setDisplayNumber(displayNumber);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    header->addStretch();
    removeButton = new QPushButton(this);
    removeButton->setFixedSize(20, 20);
    makeGlyphButton(removeButton, true, tr("Remove explosion"));
    header->addWidget(removeButton);
    layout->addLayout(header);

    positionPad = new XYPadWidget(this);
    positionPad->setXRange(-2.0, 2.0);
    positionPad->setYRange(-2.0, 2.0);
    positionPad->setDefaultValue(0.0, 0.0);
    positionPad->setValue(0.0, 0.0);
    auto* position = fieldRow(this, tr("Position"), tr("Blast position on the scene"), positionPad,
                              Qt::AlignRight | Qt::AlignTop);
    // Relies on fieldRow laying its row out with a QHBoxLayout; with another kind of layout the
    // cast would give null.
    qobject_cast<QHBoxLayout*>(position->layout())->addStretch();
    layout->addWidget(position);

    powerField = makeField(this, 0.0, 10.0, 0.05, 1.0, false);
    radiusField = makeField(this, 0.0, 2.0, 0.05, 0.35, false);
    cutoffField = makeField(this, 0.0, 2.0, 0.05, 0.25, false);
    // The field counts frames from 1 while the record counts from 0, so the lower limit 1 stands
    // for frame 0.
    frameField = makeField(this, 1.0, 999999.0, 1.0, 1.0, true);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    layout->addWidget(fieldRow(this, tr("Power"), QString(), powerField, right));
    layout->addWidget(fieldRow(this, tr("Radius"),
                               tr("Full-strength blast radius relative to scene size."),
                               radiusField, right));
    layout->addWidget(fieldRow(this, tr("Cutoff"), tr("Soft falloff distance beyond the radius."),
                               cutoffField, right));
    layout->addWidget(fieldRow(this, tr("Frame"), tr("Timeline frame when the explosion triggers"),
                               frameField, right));

    connect(removeButton, &QPushButton::clicked, this, &PhysicsExplosionWidget::removeRequested);
    // Connected after the controls have their starting values, so filling them above emits no
    // changed signal.
    connect(positionPad, &XYPadWidget::valueChanged, this, &PhysicsExplosionWidget::changed);
    for (SliderEdit* field : {powerField, radiusField, cutoffField, frameField})
        connect(field, &SliderEdit::valueChanged, this, &PhysicsExplosionWidget::changed);
}

void PhysicsExplosionWidget::setDisplayNumber(int number) {
    setTitle(tr("Explosion %1").arg(number));
}

void PhysicsExplosionWidget::setExplosion(const PhysicsExplosion& explosion) {
    m_explosion = explosion;
    // The call's result is not checked: start is 0 unless the call writes another value, and it is
    // the base for working out the explosion's effective frame.
    int start = 0;
    int end = -1;
    m_hub.physics().resolveSimWindow(start, end);
    const QList<QObject*> controls{positionPad, powerField, radiusField, cutoffField, frameField};
    // Without the blocking, the first setValue could emit changed while the other controls still
    // hold the old record. The earlier state of each control is kept, so one that was already
    // blocked stays blocked.
    std::vector<bool> blocked;
    for (QObject* control : controls)
        blocked.push_back(control->blockSignals(true));
    // The pad shows y growing upwards.
    positionPad->setValue(explosion.x, -explosion.y);
    powerField->setValue(explosion.power);
    radiusField->setValue(explosion.radius);
    cutoffField->setValue(explosion.cutoff);
    frameField->setValue(explosionEffectiveFrame(explosion, start) + 1);
    for (int i = 0; i < controls.size(); ++i)
        controls[i]->blockSignals(blocked[size_t(i)]);
}

PhysicsExplosion PhysicsExplosionWidget::explosion() const {
    PhysicsExplosion e;
    // The id has no control, so it comes from the record last shown.
    e.id = m_explosion.id;
    e.x = positionPad->x();
    e.y = -positionPad->y();
    e.power = powerField->editValue();
    e.radius = radiusField->editValue();
    e.cutoff = cutoffField->editValue();
    // Undoes the shift made in setExplosion: a shown 12 becomes frame 11, and a value below 1 ends
    // at 0.
    e.frame = std::max(int(std::trunc(frameField->editValue())) - 1, 0);
    e.frameSet = true;
    return e;
}
