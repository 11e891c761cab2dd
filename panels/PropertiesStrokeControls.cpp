/*
 * Creates the stroke and polyfill widgets of the Properties page and forwards their changes as
 * signals. As with the segment controls, the widgets are built first, hidden and unconnected, and
 * wired afterwards through the same members. The closed box and the join toggle report only in
 * drawing stroke mode, while the polyfill controls report regardless of it.
 */
#include "panels/Properties.h"

#include "panels/PropertiesBuilders.h"
#include "widgets/DeferredIcon.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

void Properties::buildStrokeControls() {
    QWidget* content = m_pageContents[PropertiesPage];
    closedCheck = new QCheckBox(tr("Closed"), content);
    closedCheck->setToolTip(tr("Close stroke along the ink ribbon"));
    closedCheck->hide();
    joinStyleRow = new QWidget(content);
    auto* joinRow = new QHBoxLayout(joinStyleRow);
    joinRow->setContentsMargins(4, 0, 4, 0);
    joinRow->setSpacing(0);
    joinRow->setAlignment(Qt::AlignVCenter);
    joinStyleToggle = new SegmentedToggle(joinStyleRow);
    joinStyleToggle->setSegmentCount(3);
    const char* icons[3] = {":/Resources/roundjoin.svg", ":/Resources/miterjoin.svg",
                            ":/Resources/beveljoin.svg"};
    // Position in the array is the join style number sent later: 0 round, 1 miter, 2 bevel.
    for (int i = 0; i < 3; ++i)
        joinStyleToggle->setSegmentIcon(i, deferredIcon(QString::fromLatin1(icons[i])));
    joinStyleToggle->setIconSize(QSize(22, 22));
    joinStyleToggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    joinStyleToggle->setToolTip(tr("Stroke corner join style"));
    joinStyleToggle->setAccessibleName(tr("Stroke corner join"));
    joinRow->addWidget(joinStyleToggle, 0, Qt::AlignVCenter);
    joinStyleRow->hide();

    polyfillColorButton =
        makeSwatchButton(content, tr("Open the polyfill color popup."), tr("Polyfill color"));
    polyfillColorButton->hide();
    drawOrderCombo = new QComboBox(content);
    // The order matters more than the text, since the index is what gets sent: 0 for Beneath, 1
    // for Above. Filling an empty combo box selects its first item, which goes unnoticed because
    // nothing is connected yet.
    drawOrderCombo->addItems({QStringLiteral("Beneath"), QStringLiteral("Above")});
    drawOrderCombo->hide();

    polyfillOutlineGroup = new QGroupBox(tr("Outline"), content);
    polyfillOutlineGroup->setCheckable(true);
    // While the group is unticked, Qt keeps the color button and width slider inside it disabled.
    polyfillOutlineGroup->setChecked(false);
    polyfillOutlineGroup->setContentsMargins(3, 5, 3, 3);
    auto* grid = new QGridLayout(polyfillOutlineGroup);
    // The checkable title runs below the frame's top: the first row starts under it.
    grid->setContentsMargins(4, 10, 4, 4);
    grid->setSpacing(5);
    polyfillOutlineColorButton =
        makeSwatchButton(polyfillOutlineGroup, tr("Open the polyfill outline color popup."),
                         tr("Polyfill outline color"));
    polyfillOutlineWidthSlider = makeSlider(
        polyfillOutlineGroup, {.width = 128, .min = 0, .max = 100, .value = 3, .defaultValue = 3});
    grid->addWidget(new QLabel(tr("Color: "), polyfillOutlineGroup), 0, 0);
    grid->addWidget(polyfillOutlineColorButton, 0, 1);
    grid->addWidget(new QLabel(tr("Width: "), polyfillOutlineGroup), 1, 0, Qt::AlignLeft);
    grid->addWidget(polyfillOutlineWidthSlider, 1, 1);
    polyfillOutlineGroup->hide();
}

void Properties::connectStrokeControls() {
    // The mode is tested when the box changes, not when connecting, so one connection serves as
    // the mode switches on and off. Outside that mode a change sends nothing.
    connect(closedCheck, &QCheckBox::toggled, this, [this](bool closed) {
        if (drawingStrokeMode)
            emit drawingStrokeClosedChangedSignal(closed);
    });
    connect(joinStyleToggle, &SegmentedToggle::currentIndexChanged, this, [this](int index) {
        if (drawingStrokeMode)
            emit drawingStrokeJoinStyleChangedSignal(index);
    });
    connect(polyfillColorButton, &QPushButton::clicked, this, &Properties::showPolyfillColorPopup);
    // The signal's text argument is dropped and the index read instead. The two entries have
    // different texts, so switching between them always triggers this.
    connect(drawOrderCombo, &QComboBox::currentTextChanged, this,
            [this] { emit polyfillOrderChangedSignal(drawOrderCombo->currentIndex()); });
    connect(polyfillOutlineGroup, &QGroupBox::toggled, this,
            &Properties::polyfillStrokeChangedSignal);
    connect(polyfillOutlineColorButton, &QPushButton::clicked, this,
            &Properties::showPolyfillStrokeColorPopup);
    connect(polyfillOutlineWidthSlider, &SliderEdit::valueChanged, this,
            &Properties::polyfillStrokeWidthChangedSignal);
}
