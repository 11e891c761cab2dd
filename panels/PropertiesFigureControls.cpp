/*
 * Builds the controls for a figure's color, opacity, thickness, scale, position, ordering and
 * fill, and routes their changes. Sliders and the fill group emit panel signals, the position
 * fields call the figure edit service directly, and the row of tool buttons runs shared command
 * actions. In drawingStrokeMode the thickness slider, the fill group and the fill popup act on the
 * stroke about to be drawn instead of the figure, and the mode is read when a change happens, so
 * no reconnecting is needed. buildFigureControls has to run before connectFigureControls.
 */
#include "panels/Properties.h"

#include "core/Commands.h"
#include "core/Hub.h"
#include "core/figures/FigureEditService.h"
#include "panels/PropertiesBuilders.h"
#include "widgets/DeferredIcon.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SliderEdit.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace {

// Common setup for the four number fields. The range limits come from the caller, and one decimal
// place is shown for positions, lengths and angles alike.
NumericLineEdit* makePositionField(QWidget* parent, double min, double max, const QString& toolTip,
                                   const QString& accessibleName) {
    auto* field = new NumericLineEdit(parent);
    field->setFixedWidth(50);
    field->setRange(min, max);
    field->setDecimals(1);
    field->setToolTip(toolTip);
    field->setAccessibleName(accessibleName);
    // StrongFocus accepts focus by click as well as by Tab.
    field->setFocusPolicy(Qt::StrongFocus);
    field->tabNavigation = true;
    return field;
}

} // namespace

void Properties::buildFigureControls() {
    QWidget* content = m_pageContents[PropertiesPage];
    figureColorButton =
        makeSwatchButton(content, tr("Open the figure color popup."), tr("Figure color"));
    figureColorButton->hide();
    // Fields not named in these lists keep their defaults. The names must follow the order in
    // which the struct declares them, or the code does not compile.
    opacitySlider = makeSlider(
        content,
        {.width = 150, .min = 0, .max = 255, .value = 255, .defaultValue = 255, .input = 2});
    thicknessSlider = makeSlider(content, {.width = 150,
                                           .min = 1,
                                           .max = 1000,
                                           .value = 1,
                                           .defaultValue = 1,
                                           .step = 1,
                                           .input = 2});
    scaleSlider = makeSlider(content, {.width = 150,
                                       .min = 0.1,
                                       .max = 20,
                                       .value = 1,
                                       .defaultValue = 1,
                                       .step = 0.01,
                                       .decimals = 2});

    positionPanel = new QWidget(content);
    auto* grid = new QGridLayout(positionPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    xEdit = makePositionField(positionPanel, -4000, 4000, tr("Set selected figure X position"),
                              tr("X position"));
    yEdit = makePositionField(positionPanel, -4000, 4000, tr("Set selected figure Y position"),
                              tr("Y position"));
    lengthEdit =
        makePositionField(positionPanel, 1, 10000, tr("Set selected segment length"), tr("Length"));
    angleEdit =
        makePositionField(positionPanel, -360, 360, tr("Set selected segment angle"), tr("Angle"));
    angleEdit->wrapAngle = true;
    // Puts a label and its field side by side in row 0. The label comes in as a reference to the
    // member pointer, so the new label is stored in the member itself.
    const auto pair = [this, grid](QLabel*& label, const QString& text, NumericLineEdit* field,
                                   int column) {
        label = new QLabel(text, positionPanel);
        label->setBuddy(field);
        grid->addWidget(label, 0, column, Qt::AlignRight);
        grid->addWidget(field, 0, column + 1);
    };
    // Both pairs of fields use the same cells: X and Length sit in columns 0 and 1, Y and Angle in
    // 2 and 3. Position and length fields therefore must not be visible together, or they would
    // overlap.
    pair(xLabel, tr("X:"), xEdit, 0);
    pair(yLabel, tr("Y:"), yEdit, 2);
    pair(lengthLabel, tr("Length:"), lengthEdit, 0);
    pair(angleLabel, tr("Angle:"), angleEdit, 2);
    positionPanel->hide();

    figureButtonsRow = new QWidget(content);
    auto* buttons = new QHBoxLayout(figureButtonsRow);
    buttons->setContentsMargins(0, 6, 0, 0);
    buttons->setSpacing(16);
    // This stretch and the one after the buttons share the spare width equally, which centers the
    // row.
    buttons->addStretch(1);
    const auto commandButton = [this](const char* id) {
        auto* button = new QToolButton(figureButtonsRow);
        button->setFixedSize(28, 28);
        button->setStyleSheet(QStringLiteral("padding: 3 0 3 0;"));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (QString::fromLatin1(id) == QLatin1String("flip_v")) {
            button->setIcon(deferredIcon(QStringLiteral(":/Resources/flip_vertical.png")));
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        // With a default action the button takes its text, tool tip and enabled state from the
        // command and triggers it when clicked, so connectFigureControls has no connection for
        // these buttons. An unknown id leaves a button that does nothing.
        if (QAction* action = Commands::instance()->find(QString::fromLatin1(id)))
            button->setDefaultAction(action);
        return button;
    };
    centerFigureButton = commandButton("center_figure");
    flipHButton = commandButton("flip_h");
    flipVButton = commandButton("flip_v");
    moveBackButton = commandButton("move_back");
    bringFrontButton = commandButton("bring_front");
    for (QToolButton* button :
         {centerFigureButton, flipHButton, flipVButton, moveBackButton, bringFrontButton})
        buttons->addWidget(button, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    figureButtonsRow->hide();

    filledGroup = new QGroupBox(tr("Filled"), content);
    filledGroup->setToolTip(tr("Filled (P)"));
    filledGroup->setCheckable(true);
    filledGroup->setChecked(true);
    filledGroup->setContentsMargins(4, 5, 4, 2);
    auto* fillGrid = new QGridLayout(filledGroup);
    // The checkable title runs below the frame's top: the first row starts under it.
    fillGrid->setContentsMargins(4, 10, 4, 2);
    fillGrid->setSpacing(5);
    auto* fillRow = new QHBoxLayout;
    fillRow->setSpacing(5);
    fillColorLabel = new QLabel(tr("Fill Color: "), filledGroup);
    fillColorButton =
        makeSwatchButton(filledGroup, tr("Open the fill color popup."), tr("Fill color"));
    fillRow->addWidget(fillColorLabel);
    fillRow->addWidget(fillColorButton);
    fillRow->addStretch(1);
    fillGrid->addLayout(fillRow, 0, 0);
    filledGroup->hide();
}

void Properties::connectFigureControls() {
    connect(figureColorButton, &QPushButton::clicked, this, &Properties::showFigureColorPopup);
    // The slider reports a double, and int() cuts off the fraction: 127.6 is sent as 127.
    connect(opacitySlider, &SliderEdit::valueChanged, this, [this](double value, bool dragging) {
        emit opacityChangedSignal(int(value), dragging);
    });
    // The slider is shared, so the mode at the moment of the change decides whether the figure or
    // the drawing stroke gets the new thickness.
    connect(thicknessSlider, &SliderEdit::valueChanged, this, [this](double value, bool dragging) {
        if (drawingStrokeMode)
            emit drawingStrokeThicknessChangedSignal(value, dragging);
        else
            emit thicknessChanged(value, dragging);
    });
    connect(scaleSlider, &SliderEdit::valueChanged, this, &Properties::scaleChanged);
    // Same split as for the thickness. The group's title check box is the fill switch itself.
    connect(filledGroup, &QGroupBox::toggled, this, [this](bool filled) {
        if (drawingStrokeMode)
            emit drawingStrokeFilledChangedSignal(filled);
        else
            emit toggleFill(filled);
    });
    connect(fillColorButton, &QPushButton::clicked, this, &Properties::showFigureFillColorPopup);
    // The position fields go straight to the figure commands.
    FigureEditService& figures = Hub::instance()->figures();
    // The service is the receiver here, so these edits pass through no panel signal, and Qt drops
    // the connections when either the field or the service is destroyed.
    connect(xEdit, &NumericLineEdit::valueChanged, &figures, &FigureEditService::xChanged);
    connect(yEdit, &NumericLineEdit::valueChanged, &figures, &FigureEditService::yChanged);
    connect(lengthEdit, &NumericLineEdit::valueChanged, &figures,
            &FigureEditService::lengthChanged);
    connect(angleEdit, &NumericLineEdit::valueChanged, &figures, &FigureEditService::angleChanged);
}

void Properties::figureFillPaintEdited(const FillPaintData& paint, bool dragging) {
    // Handles an edit from the fill popup, with the modes tested in the same order as in
    // updateFigureFillColorPreview, so the value stored is the one the swatch shows. Each branch
    // stores first, then redraws, then emits.
    if (drawingStrokeMode) {
        drawingStrokeFillPaint = paint;
        updateFigureFillColorPreview();
        emit drawingStrokeFillPaintChangedSignal(paint, dragging);
        return;
    }
    // This mode knows a single color, so the first stop is all that is kept. A paint without stops
    // counts as white, and an invalid color ends the edit with nothing stored or sent.
    if (fillColorOnlyMode) {
        const QColor color =
            paint.paint.stops.empty() ? QColor(Qt::white) : paint.paint.firstColor();
        if (!color.isValid())
            return;
        fillColor = color;
        updateFigureFillColorPreview();
        emit fillColorChanged(color, dragging);
        return;
    }
    // Stored first and repaired after, so the field has at least one stop. If the popup sends no
    // stops while fillColor is red, a solid red is stored, shown and sent.
    figureFillPaint = paint;
    if (figureFillPaint.paint.stops.empty())
        figureFillPaint.paint =
            GradientData::fromColor(fillColor.isValid() ? fillColor : QColor(Qt::black));
    updateFigureFillColorPreview();
    // Sends the stored fill, not the argument, so listeners get the repaired paint as well.
    emit fillPaintChangedSignal(figureFillPaint, dragging);
}
