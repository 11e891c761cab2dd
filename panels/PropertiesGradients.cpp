/*
 * Builds the gradient groups for text, figures and segments and turns preset rows into paint. One
 * list of preset values feeds both the combo names and presetPaint, so a combo row and the paint
 * it stands for are matched by position. buildGradientControls creates the widgets, and
 * connectGradientControls ties them to signals later, so it must run second. The segment group
 * works apart from the combos: toggling it rewrites the stored segment paint and then announces
 * it.
 */
#include "panels/Properties.h"

#include "panels/PropertiesBuilders.h"

#include <QComboBox>
#include <QGradient>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMetaEnum>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Rows 0 to 5 of the combos are the plain directions, so the first preset sits at row 6. Change
// this together with the six literal names in gradientDirectionNames, or each preset row will
// paint its neighbour's colours.
constexpr int firstPresetIndex = 6;

// Qt's preset values in list order: every value from 1 to 180 that Qt defines.
const QList<int>& presetValues() {
    // Built on the first call and shared afterwards, so names and paints index the same list.
    static const QList<int> values = [] {
        QList<int> list;
        const QMetaEnum presets = QMetaEnum::fromType<QGradient::Preset>();
        for (int value = 1; value <= 180; ++value) {
            // valueToKey gives null for a number without an enumerator, so a gap in Qt's numbering
            // takes no row.
            if (presets.valueToKey(value))
                list.append(value);
        }
        return list;
    }();
    return values;
}

} // namespace

// Row order is a contract with presetPaint: six directions, then one name per entry of
// presetValues in the same order.
QStringList Properties::gradientDirectionNames() {
    // Maps Qt's enumerator name to the label shown. Changing a label here does not affect which
    // preset is painted, since the lookup goes by row.
    static const QHash<QString, QString> shownAs = {
        {QStringLiteral("YoungPassion"), QStringLiteral("Youth")},
        {QStringLiteral("LadyLips"), QStringLiteral("Boca")},
        {QStringLiteral("TemptingAzure"), QStringLiteral("Azure")},
        {QStringLiteral("HappyAcid"), QStringLiteral("HappyDays")},
        {QStringLiteral("DirtyBeauty"), QStringLiteral("MixedEmotion")},
        {QStringLiteral("TeenNotebook"), QStringLiteral("Notebook")},
        {QStringLiteral("SweetPeriod"), QStringLiteral("SweetMoment")},
        {QStringLiteral("LoveKiss"), QStringLiteral("Sentiment")},
        {QStringLiteral("PassionateBed"), QStringLiteral("Intense")},
        {QStringLiteral("DesertHump"), QStringLiteral("HomeForCamels")},
        {QStringLiteral("AmourAmour"), QStringLiteral("AndItsRed")},
        {QStringLiteral("YoungGrass"), QStringLiteral("EarlyField")},
        {QStringLiteral("SoftLipstick"), QStringLiteral("OceanEvening")},
        {QStringLiteral("TeenParty"), QStringLiteral("EightyFour")},
    };
    QStringList names = {QStringLiteral("Vertical"),   QStringLiteral("Vertical Flipped"),
                         QStringLiteral("Horizontal"), QStringLiteral("Horizontal Flipped"),
                         QStringLiteral("Radial"),     QStringLiteral("Radial Flipped")};
    const QMetaEnum presets = QMetaEnum::fromType<QGradient::Preset>();
    for (const int value : presetValues()) {
        const QString key = QString::fromLatin1(presets.valueToKey(value));
        // A key without an entry is shown as Qt spells it: WarmFlame stays WarmFlame, while
        // YoungPassion becomes Youth.
        names.append(shownAs.value(key, key));
    }
    return names;
}

// Empty for a row that is not a preset: row 2 gives -4, and the -1 of a combo without a selection
// gives -7. Row 6 gives 0, the first preset.
std::optional<GradientData> Properties::presetPaint(int index) {
    const int preset = index - firstPresetIndex;
    if (preset < 0 || preset >= presetValues().size())
        return std::nullopt;
    const QGradient gradient(static_cast<QGradient::Preset>(presetValues()[preset]));
    std::vector<GradientStop> stops;
    for (const QGradientStop& stop : gradient.stops())
        stops.push_back({stop.first, stop.second});
    if (stops.empty())
        return std::nullopt;
    GradientData paint;
    paint.setStops(std::move(stops));
    // Just the colour stops are taken from Qt's preset; its own start and end points are dropped
    // in favour of this fixed direction.
    paint.setDirection(GradientData::TopToBottom);
    return paint;
}

void Properties::buildGradientControls() {
    QWidget* content = m_pageContents[PropertiesPage];
    const QStringList directions = gradientDirectionNames();

    textGradientGroup = new QGroupBox(tr("Gradient"), content);
    textGradientGroup->setCheckable(true);
    auto* textGrid = new QGridLayout(textGradientGroup);
    textGradientColorButton = makeSmallSwatchButton(textGradientGroup);
    textGradientCombo = new QComboBox(textGradientGroup);
    textGradientCombo->addItems(directions);
    textGrid->addWidget(new QLabel(tr("Color: "), textGradientGroup), 0, 0, Qt::AlignLeft);
    textGrid->addWidget(textGradientColorButton, 0, 1, 1, 2, Qt::AlignLeft);
    textGrid->addWidget(textGradientCombo, 1, 0, 1, 2, Qt::AlignLeft);
    textGrid->setColumnStretch(0, 200);

    gradientGroup = new QGroupBox(tr("Gradient"), content);
    gradientGroup->setToolTip(tr("Set Gradient Color (Shift+E)"));
    gradientGroup->setCheckable(true);
    // A checkable group box starts out checked, so it has to be unchecked explicitly.
    gradientGroup->setChecked(false);
    auto* grid = new QGridLayout(gradientGroup);
    gradientColorButton = makeSmallSwatchButton(gradientGroup);
    gradientCombo = new QComboBox(gradientGroup);
    gradientCombo->addItems(directions);
    grid->addWidget(new QLabel(tr("Color: "), gradientGroup), 0, 0, Qt::AlignRight);
    grid->addWidget(gradientColorButton, 0, 1, Qt::AlignLeft);
    grid->addWidget(gradientCombo, 0, 2, Qt::AlignRight);
    gradientGroup->hide();

    segmentGradientGroup = new QGroupBox(tr("Gradient"), this);
    segmentGradientGroup->setToolTip(tr("Set Gradient Color (Shift+E)"));
    segmentGradientGroup->setCheckable(true);
    segmentGradientGroup->setChecked(false);
    auto* segmentGrid = new QGridLayout(segmentGradientGroup);
    segmentGradientColorButton =
        makeSwatchButton(segmentGradientGroup, tr("Set Gradient Color (Shift+E)"), QString());
    segmentGradientColorButton->setFixedSize(22, 22);
    segmentGradientColorButton->setIconSize(QSize(30, 20));
    segmentGrid->addWidget(new QLabel(tr("Color: "), segmentGradientGroup), 0, 0, Qt::AlignRight);
    segmentGrid->addWidget(segmentGradientColorButton, 0, 1, 1, 2, Qt::AlignLeft);
    segmentGradientGroup->hide();
}

void Properties::connectGradientControls() {
    for (QGroupBox* group : {textGradientGroup, gradientGroup})
        connect(group, &QGroupBox::toggled, this, &Properties::useGradientChangedSignal);
    for (QPushButton* button : {textGradientColorButton, gradientColorButton})
        connect(button, &QPushButton::released, this, &Properties::setGradientColor);
    for (QComboBox* combo : {textGradientCombo, gradientCombo}) {
        connect(combo, &QComboBox::currentTextChanged, this, [this] {
            // Both combos share one signal, so the index is read from the combo whose section is
            // in use. isVisibleTo ignores whether the panel itself is on screen, so the choice
            // also holds while the panel is hidden.
            const QComboBox* shown =
                textGroup->isVisibleTo(this) ? textGradientCombo : gradientCombo;
            emit gradientDirectionChangedSignal(shown->currentIndex());
        });
    }
    connect(segmentGradientGroup, &QGroupBox::toggled, this, &Properties::segmentGradientChanged);
    connect(segmentGradientColorButton, &QPushButton::clicked, this,
            &Properties::showSegmentGradientColorPopup);
}

// Off reduces the paint to its first colour. On keeps a paint that already has two or more stops,
// and otherwise builds one from the first colour and the remembered end colour.
void Properties::segmentGradientChanged(bool on) {
    GradientData paint = segmentPaint;
    // Saved up front because fromColor and fromColors replace the whole paint, and the type and
    // angle should survive a toggle.
    const int type = paint.type;
    const double angle = paint.angle;
    bool restore = false;
    if (!on) {
        paint = GradientData::fromColor(paint.firstColor());
        restore = true;
    } else if (paint.stops.size() < 2) {
        const QColor first = paint.firstColor();
        // Without a valid end colour both ends get the first colour, so the segment looks
        // unchanged until an end is picked.
        paint = GradientData::fromColors(first, segmentEndColor.isValid() ? segmentEndColor : first,
                                         paint.direction);
        restore = true;
    }
    if (restore) {
        paint.setType(type);
        paint.setAngle(angle);
    }
    // Store before emitting: the signal carries the member, not the local copy.
    storeSegmentPaint(paint);
    emit segmentGradientChangedSignal(segmentPaint, false);
}
