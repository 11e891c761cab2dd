// The sections of the particle and light cards: which rows each setting
// shows, what they store, keyed locations and areas, and the shared rows.
#include "core/Director.h"
#include "core/frames/PlaybackService.h"
#include "fx/FxFieldRow.h"
#include "fx/LightSceneFxWidget.h"
#include "fx/ParticleSceneFxWidget.h"
#include "particles/EmitterMotionRow.h"
#include "particles/ParticleSpriteCombo.h"
#include "particles/ParticleSprites.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SliderEdit.h"
#include "widgets/XYPadWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Matches the whole text, colon included, and searches nested widgets too. Returns the first
// match, or null if no label has that text.
QLabel* labelOf(QWidget* card, const QString& text) {
    for (QLabel* label : card->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// The control on the label's row of a section grid.
QWidget* controlOf(QWidget* card, const QString& text) {
    // Goes from the label to its parent's grid and takes the widget in column 1 of the same row.
    // It returns null if the label is absent or its parent has no grid, so a wrong label text
    // shows up as a null control.
    QLabel* label = labelOf(card, text);
    if (!label || !label->parentWidget())
        return nullptr;
    auto* grid = qobject_cast<QGridLayout*>(label->parentWidget()->layout());
    if (!grid)
        return nullptr;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rowSpan, &columnSpan);
    QLayoutItem* item = grid->itemAtPosition(row, 1);
    return item ? item->widget() : nullptr;
}

bool rowShown(QWidget* card, const QString& text) {
    QLabel* label = labelOf(card, text);
    // The cards are never shown on screen, so isVisible() would be false for each row.
    // isVisibleTo(card) asks whether the row would appear if the card did, which takes in a
    // collapsed section around it.
    return label && label->isVisibleTo(card);
}

QPushButton* sectionHeader(QWidget* card, const QString& title) {
    // Matches the end of the text because the header begins with an arrow that changes as the
    // section opens. Only checkable buttons count, which leaves out ordinary ones with the same
    // ending.
    for (QPushButton* button : card->findChildren<QPushButton*>())
        if (button->text().endsWith(title) && button->isCheckable())
            return button;
    return nullptr;
}

void openEverySection(QWidget* card) {
    // The arrow marks a closed section. Clicking only those keeps sections that are already open
    // from being closed.
    for (QPushButton* button : card->findChildren<QPushButton*>())
        if (button->text().startsWith(QStringLiteral("▸  ")))
            button->click();
}

// Null both when the row is missing and when its control is of another class, so a test can check
// the control's type through it.
template <typename Edit> Edit* editOf(QWidget* card, const QString& label) {
    QWidget* control = controlOf(card, label);
    return control ? qobject_cast<Edit*>(control) : nullptr;
}

// The two fields of a paired row, in order.
std::vector<NumericLineEdit*> fieldsOf(QWidget* card, const QString& label) {
    // Takes direct children only, so fields nested deeper in the control are left out. The order
    // is that of the child list, which the tests rely on for the first field of a pair.
    QWidget* control = controlOf(card, label);
    std::vector<NumericLineEdit*> fields;
    if (control)
        for (NumericLineEdit* field :
             control->findChildren<NumericLineEdit*>(Qt::FindDirectChildrenOnly))
            fields.push_back(field);
    return fields;
}

// The edit frame is the playhead; the cards read it on every load.
struct PlayheadAt {
    // Sets the shared playhead for one test and puts it back to 0 on every way out, a failed
    // ASSERT included. Create it before loading a card, because a frame set later does not reach
    // values already loaded.
    explicit PlayheadAt(int frame) { Director::instance()->playback().playhead = frame; }
    ~PlayheadAt() { Director::instance()->playback().playhead = 0; }
};

} // namespace

TEST(PanelRows, SectionsOpenAndCloseAndCompactFieldsResetOnADoubleClick) {
    ParticleSceneFxWidget card;
    QPushButton* timing = sectionHeader(&card, QStringLiteral("Timing && Rendering"));
    ASSERT_NE(timing, nullptr);
    EXPECT_EQ(timing->text(), QStringLiteral("▸  Timing && Rendering"));
    EXPECT_FALSE(rowShown(&card, QStringLiteral("Emit Rate:")));
    timing->click();
    EXPECT_EQ(timing->text(), QStringLiteral("▾  Timing && Rendering"));
    EXPECT_TRUE(rowShown(&card, QStringLiteral("Emit Rate:")));
    // The section is open here, so this row is hidden by the render placement and not by the
    // collapse.
    EXPECT_FALSE(rowShown(&card, QStringLiteral("Layer #:"))) << "only between layers";
    timing->click();
    EXPECT_FALSE(rowShown(&card, QStringLiteral("Emit Rate:")));

    std::vector<NumericLineEdit*> life = fieldsOf(&card, QStringLiteral("Life:"));
    ASSERT_EQ(life.size(), 2u);
    // Moves the field off its default before the spies exist, so they count only what the double
    // click does.
    life[0]->setValue(90);
    QSignalSpy reported(life[0], &NumericLineEdit::valueChanged);
    QSignalSpy changed(&card, &FxCard::changed);
    QTest::mouseDClick(life[0], Qt::LeftButton);
    // The reset gives one report with the default of 18 and a false flag, and the card passes it
    // on as one change.
    ASSERT_EQ(reported.count(), 1);
    EXPECT_DOUBLE_EQ(reported.front().at(0).toDouble(), 18.0);
    EXPECT_FALSE(reported.front().at(1).toBool());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(card.toSceneFx().particleLifeMin, 18.0);

    QLabel* label = labelOf(&card, QStringLiteral("Emit Rate:"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("Particles per frame"));
    EXPECT_TRUE(labelOf(&card, QStringLiteral("Max Alive:"))->toolTip().isEmpty());
}

TEST(PanelRows, CardLabelsTakeThePalettesTextColour) {
    // The palette belongs to the whole application, so it is saved here and put back for later
    // tests. The inner block destroys the card before that happens.
    const QPalette saved = QApplication::palette();
    QPalette light = saved;
    light.setColor(QPalette::WindowText, QColor(20, 20, 20));
    light.setColor(QPalette::Window, QColor(245, 245, 245));
    QApplication::setPalette(light);
    {
        ParticleSceneFxWidget card;
        card.ensurePolished();
        for (const QString& text : {QStringLiteral("Preset"), QStringLiteral("Sprite:")}) {
            QLabel* label = labelOf(&card, text);
            ASSERT_NE(label, nullptr) << text.toStdString();
            // Polishing normally happens when a widget is first shown. These never are, so it is
            // forced before the colour is read.
            label->ensurePolished();
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(20, 20, 20))
                << text.toStdString();
        }
    }
    QApplication::setPalette(saved);
}

TEST(ParticleCard, RowsFollowTheSpriteFrameModeAndSwitches) {
    ParticleSceneFxWidget card;
    openEverySection(&card);
    for (const char* hidden : {"Frames:", "Anim FPS:", "Frame #:", "Streak Len:", "Layer #:"})
        EXPECT_FALSE(rowShown(&card, QString::fromUtf8(hidden))) << hidden;
    EXPECT_TRUE(rowShown(&card, QStringLiteral("Spawn Area:")));
    // Some rows are greyed out rather than hidden: these two stay in the grid and wait for their
    // switch to be turned on.
    EXPECT_FALSE(editOf<SliderEdit>(&card, QStringLiteral("Ground Y:"))->isEnabled());
    EXPECT_FALSE(editOf<SliderEdit>(&card, QStringLiteral("Threshold:"))->isEnabled());
    auto* variance = editOf<SliderEdit>(&card, QStringLiteral("Rotation Var:"));
    ASSERT_NE(variance, nullptr);
    EXPECT_TRUE(variance->isEnabled());

    auto* sprites = card.findChild<ParticleSpriteCombo*>();
    // Setting the index from code does not emit activated(), which Qt keeps for a user's choice,
    // so the test sends it by hand.
    emit sprites->activated(sprites->findData(QStringLiteral("builtin:line")));
    EXPECT_TRUE(rowShown(&card, QStringLiteral("Streak Len:")));
    // A streak takes its angle from its motion, so rotation and spin are disabled, and picking the
    // circle must enable them again.
    EXPECT_FALSE(variance->isEnabled());
    EXPECT_FALSE(fieldsOf(&card, QStringLiteral("Spin:")).front()->isEnabled());
    emit sprites->activated(sprites->findData(QStringLiteral("builtin:circle")));
    EXPECT_TRUE(variance->isEnabled());
    for (QCheckBox* box : card.findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("Point along direction of travel"))
            box->setChecked(true);
    EXPECT_FALSE(variance->isEnabled()) << "aligned particles take no rotation";

    ParticleSprite flipbook =
        makeParticleSprite(QStringLiteral("user:flipbook8"), QStringLiteral("Flip"),
                           QImage(64, 32, QImage::Format_ARGB32), 4, 2, 8);
    flipbook.animated = true;
    // The sprite has to be registered before its reference is set, so that the card can look up
    // its frames: 4 columns by 2 rows, 8 in all.
    registerParticleSprite(flipbook);
    sprites->setRef(QStringLiteral("user:flipbook8"));
    // The card is told of the new sprite by this signal, sent here in place of a user's pick.
    emit sprites->refChanged(QStringLiteral("user:flipbook8"));
    auto* frameMode = editOf<QComboBox>(&card, QStringLiteral("Frames:"));
    ASSERT_NE(frameMode, nullptr);
    EXPECT_EQ(frameMode->currentIndex(), 1) << "a flipbook plays over each life";
    EXPECT_TRUE(rowShown(&card, QStringLiteral("Frames:")));
    frameMode->setCurrentIndex(3);
    EXPECT_TRUE(rowShown(&card, QStringLiteral("Frame #:")));
    double low = 0, high = 0;
    editOf<SliderEdit>(&card, QStringLiteral("Frame #:"))->range(low, high);
    // Frames count from 0, so the last of 8 is 7. The range has to follow the sprite chosen.
    EXPECT_DOUBLE_EQ(high, 7.0);

    for (QCheckBox* box : card.findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("Merge into one shape with outline"))
            box->setChecked(true);
    // Turning on merging enables the threshold that was greyed out at the start, and the setting
    // is stored as well.
    EXPECT_TRUE(editOf<SliderEdit>(&card, QStringLiteral("Threshold:"))->isEnabled());
    EXPECT_TRUE(card.toSceneFx().particleMergeEnabled);
}

TEST(ParticleCard, DrawOrderStoresTheLayerBelowTheNumberShown) {
    ParticleSceneFxWidget card;
    auto* placement = editOf<QComboBox>(&card, QStringLiteral("Render:"));
    auto* layer = editOf<SliderEdit>(&card, QStringLiteral("Layer #:"));
    ASSERT_NE(placement, nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(placement->currentText(), QStringLiteral("Above All Layers"));
    // Index 1 is the placement between layers, the one that uses the layer number.
    placement->setCurrentIndex(1);
    // The card shows layers from 1 and stores them from 0, so 1 becomes 0 and 5 becomes 4.
    for (const auto& [shown, stored] : {std::pair{1, 0}, std::pair{5, 4}}) {
        layer->setValueAndNotify(shown);
        const SceneFx fx = card.toSceneFx();
        EXPECT_EQ(fx.particleRenderPlacement, 1);
        EXPECT_EQ(fx.particleRenderLayer, stored);
    }
    SceneFx below = card.toSceneFx();
    below.particleRenderLayer = -3;
    card.setFromSceneFx(below);
    // A stored -3 would be shown as -2; the field stops at 1, its lowest layer.
    EXPECT_DOUBLE_EQ(layer->editValue(), 1.0);
    openEverySection(&card);
    EXPECT_TRUE(rowShown(&card, QStringLiteral("Layer #:")));
}

TEST(ParticleCard, KeyedPositionAndAreaKeyTheEditFrameOnlyWhenMoved) {
    const PlayheadAt frame(5);
    ParticleSceneFxWidget card;
    SceneFx fx = card.toSceneFx();
    // Each key is a frame followed by x, y and the end point's x and y. Frame 5 lies halfway
    // between the two keys, so the position there is x = 0.5.
    fx.emitterMotion = {{0, 0.0, 0.0, 0, 0}, {10, 1.0, 0.0, 0, 0}};
    fx.emitterArea = {{0, 0.2, 0.2}};
    fx.particleAreaWidth = 0.7;
    card.setFromSceneFx(fx);
    EXPECT_DOUBLE_EQ(card.positionPad()->x(), 0.5) << "the pad shows the edit frame";
    // Reading the card back must not add a key at the playhead just because the pad shows a value
    // worked out between keys.
    const SceneFx untouched = card.toSceneFx();
    EXPECT_EQ(untouched.emitterMotion, fx.emitterMotion) << "no edit, no key";
    EXPECT_EQ(untouched.emitterArea, fx.emitterArea);

    std::vector<NumericLineEdit*> area = fieldsOf(&card, QStringLiteral("Spawn Area:"));
    ASSERT_EQ(area.size(), 2u);
    area[0]->setValue(0.5);
    const SceneFx wider = card.toSceneFx();
    // Only frame 0 had an area key, so the edit at frame 5 adds a second one, and the key at frame
    // 0 is left alone.
    ASSERT_EQ(wider.emitterArea.size(), 2u);
    EXPECT_EQ(wider.emitterArea.back().frame, 5);
    EXPECT_DOUBLE_EQ(wider.emitterArea.back().width, 0.5);
    EXPECT_DOUBLE_EQ(wider.particleAreaWidth, 0.7) << "the stored width stays";

    // The pad's y has the opposite sign to the stored one: -0.5 here is kept as 0.5. The new key
    // is sorted in between frames 0 and 10, at index 1.
    card.positionPad()->setValue(0.25, -0.5);
    const SceneFx moved = card.toSceneFx();
    ASSERT_EQ(moved.emitterMotion.size(), 3u);
    EXPECT_EQ(moved.emitterMotion[1].frame, 5);
    EXPECT_DOUBLE_EQ(moved.emitterMotion[1].y, 0.5) << "the pad's y is up";

    // The location row: its key pins the value between keys, off keeps it.
    card.setFromSceneFx(fx);
    const QList<EmitterMotionRow*> rows = card.findChildren<EmitterMotionRow*>();
    EmitterMotionRow* location = nullptr;
    // The card has more than one motion row, so the location row is picked by its button's text.
    for (EmitterMotionRow* row : rows)
        if (row->animateButton()->text() == QStringLiteral("Animate location"))
            location = row;
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->statusLabel()->text(), QStringLiteral("2 keys"));
    location->keyButton()->click();
    ASSERT_EQ(card.toSceneFx().emitterMotion.size(), 3u);
    EXPECT_DOUBLE_EQ(card.toSceneFx().emitterMotion[1].x, 0.5);
    // Frame 5 is shown as 6 because frames are displayed from 1. On a key the label names that
    // key; between keys it gives their number.
    EXPECT_EQ(location->statusLabel()->text(), QStringLiteral("Key 6"));
    // Switching animation off drops the keys but stores the value at the edit frame as the fixed
    // position, so the emitter does not jump. Switching it on again starts with a single key at
    // the edit frame.
    location->animateButton()->click();
    EXPECT_TRUE(card.toSceneFx().emitterMotion.empty());
    EXPECT_DOUBLE_EQ(card.toSceneFx().particlePosX, 0.5);
    location->animateButton()->click();
    ASSERT_EQ(card.toSceneFx().emitterMotion.size(), 1u);
    EXPECT_EQ(card.toSceneFx().emitterMotion.front().frame, 5);
}

TEST(LightCard, RowsFollowTheKindAndItsSwitches) {
    LightSceneFxWidget card;
    openEverySection(&card);
    // Takes plain string literals so that the lists of labels below stay short.
    const auto shown = [&card](const char* label) {
        return rowShown(&card, QString::fromUtf8(label));
    };
    // The rows of the first kind in the list, which a new card starts with.
    for (const char* label :
         {"Start:", "End:", "Detail:", "Jaggedness:", "Branches:", "Branch Length:", "Glow Width:",
          "Flicker:", "Strike Frames:", "Gap Frames:", "Reshape Every:"})
        EXPECT_TRUE(shown(label)) << label;
    for (const char* label : {"Ring Radius:", "Max Radius:", "Orb Radius:", "Period:"})
        EXPECT_FALSE(shown(label)) << label;

    QCheckBox* ring = nullptr;
    QCheckBox* flash = nullptr;
    for (QCheckBox* box : card.findChildren<QCheckBox*>()) {
        if (box->text() == QStringLiteral("Ring around the start point"))
            ring = box;
        if (box->text() == QStringLiteral("Light up the whole scene on each strike"))
            flash = box;
    }
    ASSERT_TRUE(ring && flash);
    card.typeCombo()->setCurrentIndex(1);
    // The ring has no end point: that row goes away and the start row is relabelled as the centre.
    // Branches are disabled but keep their row.
    ring->setChecked(true);
    EXPECT_FALSE(shown("End:"));
    EXPECT_TRUE(shown("Center:"));
    EXPECT_TRUE(editOf<SliderEdit>(&card, QStringLiteral("Ring Radius:"))->isEnabled());
    EXPECT_FALSE(editOf<SliderEdit>(&card, QStringLiteral("Branches:"))->isEnabled());
    EXPECT_TRUE(shown("Branches:"));

    card.typeCombo()->setCurrentIndex(2);
    EXPECT_TRUE(shown("Max Radius:"));
    EXPECT_TRUE(shown("Period:"));
    EXPECT_FALSE(shown("End:"));

    card.typeCombo()->setCurrentIndex(3);
    EXPECT_TRUE(shown("Orb Radius:"));
    EXPECT_TRUE(shown("Flicker:"));
    // The flash switch works for one kind only. It is greyed out with a tooltip that gives the
    // reason instead of being hidden.
    EXPECT_FALSE(flash->isEnabled());
    EXPECT_EQ(flash->toolTip(), QStringLiteral("Scene flash is available for Lightning"));
    const SceneFx orb = card.toSceneFx();
    EXPECT_EQ(orb.lightMode, 3);
    // The ring switch was set under another kind and is still stored, so changing the kind does
    // not lose settings it does not use.
    EXPECT_TRUE(orb.lightArcCircle);
}

TEST(LightCard, LoadingIsSilentAndTheEndPointKeysWithTheStart) {
    const PlayheadAt frame(4);
    LightSceneFxWidget card;
    SceneFx fx = card.toSceneFx();
    // 9 lies past the four kinds, whose indexes run from 0 to 3, so loading has to settle on 3.
    fx.lightMode = 9;
    fx.particleRenderLayer = 0;
    fx.emitterMotion = {{0, 0.0, -0.9, 0.1, 0.5}};
    // The spy is in place before the load, so a signal sent while the fields are being filled
    // would be counted.
    QSignalSpy changed(&card, &FxCard::changed);
    card.setFromSceneFx(fx);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(card.typeCombo()->currentIndex(), 3) << "a kind past the list is the last";
    EXPECT_DOUBLE_EQ(editOf<SliderEdit>(&card, QStringLiteral("Layer #:"))->editValue(), 1.0);
    // The single key at frame 0 holds for later frames, so at frame 4 its end y of 0.5 applies and
    // the pad shows it with the sign turned.
    EXPECT_DOUBLE_EQ(card.endPad()->y(), -0.5);
    card.endPad()->setValue(0.3, 0.2);
    const SceneFx moved = card.toSceneFx();
    // Start and end share one key. Moving only the end at frame 4 therefore adds a whole key, and
    // its start has to be filled in from the value in force there, -0.9.
    ASSERT_EQ(moved.emitterMotion.size(), 2u);
    EXPECT_EQ(moved.emitterMotion.back().frame, 4);
    EXPECT_DOUBLE_EQ(moved.emitterMotion.back().y2, -0.2);
    EXPECT_DOUBLE_EQ(moved.emitterMotion.back().y, -0.9) << "the start stays where it was";
    EXPECT_DOUBLE_EQ(moved.lightEndX, fx.lightEndX) << "keyed: the stored end stays";
}
