/*
 * Checks how motion bindings are migrated, edited, mirrored and filled in from a figure's shape or
 * clip names. The fixture tests share one hub: they put figures, groups or bindings into it, call
 * the motion service or its binding editor, and read the stored data back. Editor calls act on the
 * selected figure, so those tests select figure 2 before they expect a change. The key and limb
 * mapping tests need no hub and work on local bindings and figures.
 */
#include "core/HubTestSupport.h"

#include "core/DefaultMouthLook.h"
#include "core/figures/SelectionService.h"
#include "geometry/FigureFixtures.h"
#include "model/MouthSetupLookup.h"
#include "motion/LimbMapping.h"
#include "motion/MotionKeys.h"
#include "motion/MotionService.h"

namespace {

// A figure whose mouth segment 5 shows image group 7 and, in a later key, a
// copy whose segment shows clip 9 instead.
class MotionBindingsTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        Segment mouth;
        mouth.id = 5;
        mouth.imageGroupId = 7;
        Figure figure;
        figure.id = 2;
        figure.segments = {mouth};
        hub->layers.assign(1, Layer());
        hub->layers[0].frames[0].figures = {figure};
        // Key 0 already holds its own copy of the figure, so changing the local one here affects
        // only key 4.
        figure.segments[0].imageGroupId = -1;
        figure.segments[0].segGroupId = 9;
        hub->layers[0].frames[4].figures = {figure};
        ImageGroup group;
        group.groupId = 7;
        hub->imageGroups = {group};
        Group clip;
        clip.id = 9;
        hub->groups = {clip};
    }

    // Creates the entry for figure 2 on first use. Each call also sets the mouth back to segment
    // 5, so a test that wants another mouth must set it after its last call here.
    MotionBinding& binding() {
        MotionBinding& b = hub->motion().motionBindings[2];
        b.figureId = 2;
        b.mouth = 5;
        return b;
    }
    // Returns a reference into the hub, so a call after a migration sees the migrated data. Index
    // 0 is image group 7, the only one in the fixture.
    const MouthSetup& groupSetup() const { return hub->imageGroups[0].mouthSetup; }
};

TEST_F(MotionBindingsTest, OlderMouthFramesBecomeRolesOfTheFirstOccurrence) {
    binding().mouthFrames = {3, -1, 5, -1, -1};
    hub->motion().migrateBindingMouthSetups();
    ASSERT_TRUE(groupSetup().present);
    EXPECT_EQ(groupSetup().kind, MouthSetup::RoleDrawings);
    // The list is indexed by drawing and turns the old one around. Slot 0 held 3, so entry 3 is
    // the rest role; slot 2 held 5, so entry 5 is the smile role. Slots with -1 add nothing, and
    // the list ends at the highest drawing used, giving six entries.
    EXPECT_EQ(groupSetup().roles, (std::vector<int>{0, 0, 0, RestMouthRole, 0, SmileMouthRole}));
    EXPECT_FALSE(hub->groups[0].mouthSetup.present) << "the later key's clip is not looked at";
    EXPECT_EQ(binding().mouthFrames, (std::array{3, -1, 5, -1, -1}))
        << "the binding keeps its data";
}

TEST_F(MotionBindingsTest, OlderMorphBecomesAChannelSetUp) {
    binding().mouthClip = false;
    // Only the last entry has both a name and a value other than 0, so "open" is the channel
    // taken. The first has no name and "jaw" has 0.
    binding().morphs = {{QString(), 3}, {QStringLiteral("jaw"), 0}, {QStringLiteral("open"), 4}};
    hub->motion().migrateBindingMouthSetups();
    EXPECT_EQ(groupSetup().kind, MouthSetup::MorphChannelStops);
    EXPECT_EQ(groupSetup().morphChannel, QStringLiteral("open"));
}

TEST_F(MotionBindingsTest, APresentSetUpOrAMissingMouthIsLeftAlone) {
    binding().mouthFrames = {1, -1, -1, -1, -1};
    MouthSetup own;
    own.present = true;
    own.kind = MouthSetup::PhonemeDrawings;
    hub->imageGroups[0].mouthSetup = own;
    hub->motion().migrateBindingMouthSetups();
    EXPECT_EQ(groupSetup(), own);

    // The set-up is cleared again so that only the missing segment 6 can keep the migration from
    // writing one.
    hub->imageGroups[0].mouthSetup = MouthSetup();
    binding().mouth = 6;
    hub->motion().migrateBindingMouthSetups();
    EXPECT_FALSE(groupSetup().present);
}

TEST_F(MotionBindingsTest, SetUpsAreFoundByImageGroupBeforeClip) {
    MouthSetup own;
    own.present = true;
    own.morphChannel = QStringLiteral("g");
    hub->imageGroups[0].mouthSetup = own;
    // This copy shows image group 7 and clip 9 at once. Only the group was given the channel "g",
    // so reading "g" back proves which of the two is asked first.
    Figure both = hub->layers[0].frames[0].figures[0];
    both.segments[0].segGroupId = 9;
    EXPECT_EQ(hub->motion().mouthSetupForSegment(both, 5).morphChannel, QStringLiteral("g"));
    // An unknown id gives a set-up that is not present, so callers can test that flag.
    EXPECT_FALSE(hub->motion().mouthSetupOf(false, 99).present);
    hub->selection().selectedFigureIds.clear();
    EXPECT_FALSE(hub->motion().selectedMotionBinding()) << "nothing selected";
}

} // namespace

namespace {

// Which keys a binding claims, field by field.
TEST(MotionKeysTest, ClaimedKeysByInput) {
    // Codes -10 to -15 each stand for a set of keys, a Qt key code stands for itself, and 9, 1, 0
    // and -1 claim nothing. The lists are compared in order, so the order of the keys within a row
    // counts too.
    const struct {
        int code;
        QList<int> keys;
    } rows[] = {
        {-10, {Qt::Key_W, Qt::Key_A, Qt::Key_S, Qt::Key_D}},
        {-11, {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}},
        {-12, {Qt::Key_W, Qt::Key_S}},
        {-13, {Qt::Key_Up, Qt::Key_Down}},
        {-14, {Qt::Key_A, Qt::Key_D}},
        {-15, {Qt::Key_Left, Qt::Key_Right}},
        {Qt::Key_K, {Qt::Key_K}},
        {9, {}},
        {1, {}},
        {0, {}},
        {-1, {}},
    };
    for (const auto& row : rows) {
        // The function appends, so each row needs a fresh list or it would also hold the keys of
        // the rows before.
        QList<int> keys;
        appendKeysOfInput(keys, row.code);
        EXPECT_EQ(keys, row.keys) << row.code;
    }
    MotionBinding binding;
    binding.nodPad = -13;
    binding.partPad[2] = -10; // body parts take no keys
    binding.mouthOpenButton = Qt::Key_M;
    binding.mouthKeys = {{0.5, Qt::Key_O}};
    binding.frameKeys = {{1, Qt::Key_P}};
    binding.expressions = {{3, QStringLiteral("Brow"), Qt::Key_E, 90}};
    // The order follows the fields: nod, mouth keys, frame keys, expressions. Neither the W, A, S
    // and D of the body part nor the M set as the mouth button appears.
    EXPECT_EQ(claimedKeys(binding),
              (QList<int>{Qt::Key_Up, Qt::Key_Down, Qt::Key_O, Qt::Key_P, Qt::Key_E}));
}

TEST(MotionBindingTest, UsesControllerForAnyPadInputOrMouthButton) {
    EXPECT_FALSE(MotionBinding().usesController());
    // Each of these inputs is a key set, 0, -1 or a Qt key, and none of them counts as a
    // controller. It is the base for the cases below.
    MotionBinding keysOnly;
    keysOnly.leftEyePad = -10;
    keysOnly.blinkPad = 0;
    keysOnly.partPad[2] = -1;
    keysOnly.expressions = {{3, QStringLiteral("Brow"), Qt::Key_E, 90}};
    EXPECT_FALSE(keysOnly.usesController());

    // Each case changes one field of a fresh copy of the keys-only binding, so a true result can
    // only come from that field.
    const std::function<void(MotionBinding&)> uses[] = {
        [](MotionBinding& b) { b.nodPad = 9; },
        [](MotionBinding& b) { b.partPad[14] = 2; },
        [](MotionBinding& b) {
            b.expressions = {{3, QStringLiteral("Brow"), 7, 90}};
        },
        [](MotionBinding& b) {
            b.mouthButtons = {{0.5, 12}};
        },
        [](MotionBinding& b) { b.mouthOpenButton = 10; },
    };
    for (std::size_t i = 0; i < std::size(uses); ++i) {
        MotionBinding binding = keysOnly;
        uses[i](binding);
        EXPECT_TRUE(binding.usesController()) << i;
    }
}

} // namespace

namespace {

TEST_F(MotionBindingsTest, AddExpressionArmsTheNewRowForThePick) {
    MotionService& motion = hub->motion();
    motion.bindingEditor().addExpression();
    // Either no entry or an entry without rows is accepted. The count is tested first because at()
    // throws for a missing key.
    EXPECT_TRUE(motion.motionBindings.count(2) == 0 ||
                motion.motionBindings.at(2).expressions.empty())
        << "nothing selected";
    hub->selection().selectedFigureIds = {2};
    motion.bindingEditor().addExpression();
    ASSERT_EQ(motion.motionBindings.at(2).expressions.size(), 1u);
    const MotionBinding::Expression& row = motion.motionBindings.at(2).expressions[0];
    // A new row has no segment and no source yet, and starts at speed 90.
    EXPECT_EQ(std::tie(row.segment, row.source, row.speed), std::tuple(-1, -1, 90));
    EXPECT_EQ(motion.bindingEditor().motionPickExpression(), 0);
    // The picked segment goes to the row armed by the add, and the pick then returns to -1,
    // meaning no row is waiting.
    motion.bindingEditor().assignPickedSegment(5);
    EXPECT_EQ(motion.motionBindings.at(2).expressions[0].segment, 5);
    EXPECT_EQ(motion.bindingEditor().motionPickExpression(), -1);
}

} // namespace

namespace {

TEST_F(MotionBindingsTest, MouthLooksAreStoredPerStyle) {
    MotionService& motion = hub->motion();
    hub->selection().selectedFigureIds = {2};
    EXPECT_EQ(motion.bindingEditor().mouthLookForStyle(4), defaultMouthLook(4)) << "no binding yet";
    MouthLook look = defaultMouthLook(4);
    // Both values are out of bounds on purpose: the thickness comes back as 40, and the invalid
    // colour is replaced by the style's default.
    look.thickness = 100;
    look.teethColor = QColor();
    motion.bindingEditor().setMouthLook(4, look);
    const MouthLook stored = motion.bindingEditor().mouthLookForStyle(4);
    EXPECT_EQ(stored.thickness, 40.0);
    EXPECT_EQ(stored.teethColor, defaultMouthLook(4).teethColor);
    EXPECT_EQ(motion.motionBindings.at(2).mouthLipStyle, 4);
    // Storing a changed look made style 4 the current one. The style is moved to 1 so the next
    // call, which passes the look already stored, would show an unwanted switch back to 4.
    motion.motionBindings.at(2).mouthLipStyle = 1;
    motion.bindingEditor().setMouthLook(4, stored);
    EXPECT_EQ(motion.motionBindings.at(2).mouthLipStyle, 1) << "an equal look switches nothing";
}

} // namespace

namespace {

TEST_F(MotionBindingsTest, PanelSettersClampAndCountAsEdits) {
    MotionService& motion = hub->motion();
    // The panel counts frames from 1 and the option from 0, so 1 is kept as 0. A panel value of 0
    // is kept as -1, meaning no stop frame.
    motion.setMotionStopFrame(1);
    EXPECT_EQ(motion.motionOptions.stopFrame, 0);
    EXPECT_EQ(motion.motionStopFrame(), 1);
    motion.setMotionStopFrame(0);
    EXPECT_EQ(motion.motionOptions.stopFrame, -1);

    hub->modified = false;
    // Button 5 is refused: the setting still reads 0 and the scene is not marked as modified.
    motion.setMotionRecordButton(5);
    EXPECT_EQ(motion.motionRecordButton(), 0);
    EXPECT_FALSE(hub->modified);
    motion.setMotionRecordButton(9);
    EXPECT_EQ(motion.motionRecordButton(), 9);
    EXPECT_TRUE(hub->modified);

    hub->selection().selectedFigureIds = {2};
    hub->modified = false;
    motion.bindingEditor().setMotionBlinkSkew(150);
    EXPECT_EQ(motion.motionBindings.at(2).blinkSkew, 100);
    // The flag is cleared again because the value is already 100, so only a setter that marks
    // equal values as edits can raise it.
    hub->modified = false;
    motion.bindingEditor().setMotionBlinkSkew(100);
    EXPECT_TRUE(hub->modified) << "always an edit";
    motion.bindingEditor().setMotionTurnSpeed(-5);
    EXPECT_EQ(motion.motionBindings.at(2).turnSpeed, 0);

    // Every add arms its own row, so after four adds the pick is on the last one, row 3. Removing
    // row 1 below moves that row, and the pick, to 2.
    for (int i = 0; i < 4; ++i)
        motion.bindingEditor().addExpression();
    EXPECT_EQ(motion.bindingEditor().motionPickExpression(), 3);
    motion.bindingEditor().setMotionExpressionChannel(0, QString());
    motion.bindingEditor().setMotionExpressionChannel(0, QStringLiteral("Brow"));
    EXPECT_EQ(motion.motionBindings.at(2).expressions[0].channel, QStringLiteral("Brow"));
    motion.bindingEditor().removeMotionExpression(1);
    EXPECT_EQ(motion.motionBindings.at(2).expressions.size(), 3u);
    EXPECT_EQ(motion.bindingEditor().motionPickExpression(), 2) << "the pick moves with its row";
    motion.motionOptions = MotionOptions();
}

TEST_F(MotionBindingsTest, MirroringTwiceRestoresTheBinding) {
    MotionService& motion = hub->motion();
    hub->selection().selectedFigureIds = {2};
    MotionBinding& b = motion.motionBindings[2];
    b.figureId = 2;
    b.partSegment[2] = 7;
    b.partPad[3] = 1;
    b.leftEye = 4;
    b.rightEyePad = -10;
    b.limbEnabled[4] = false;
    // A copy, not a reference, because mirroring changes the stored binding that b refers to.
    const MotionBinding before = b;
    motion.bindingEditor().mirrorMotionBinding();
    const MotionBinding& mirrored = motion.motionBindings.at(2);
    // Left and right limb parts lie three apart, so 2 swaps with 5 and 3 with 6, while limbs 4 and
    // 5 and the two eyes swap with each other.
    EXPECT_EQ(mirrored.partSegment[5], 7);
    EXPECT_EQ(mirrored.partPad[6], 1);
    EXPECT_EQ(std::tie(mirrored.rightEye, mirrored.leftEyePad), std::tuple(4, -10));
    EXPECT_FALSE(mirrored.limbEnabled[5]);
    EXPECT_FALSE(motion.bindingEditor().motionLimbEnabled(5));
    motion.bindingEditor().mirrorMotionBinding();
    const MotionBinding& back = motion.motionBindings.at(2);
    EXPECT_EQ(back.partSegment, before.partSegment);
    EXPECT_EQ(back.partPad, before.partPad);
    EXPECT_EQ(back.limbEnabled, before.limbEnabled);
    EXPECT_EQ(std::tie(back.leftEye, back.rightEyePad), std::tuple(4, -10));
}

} // namespace

namespace {

// The default jointed figure: torso 1, neck 2, head 3; arms 4 (right on the
// stage) and 6 (left) with forearms 5 and 7; legs 8 (right) and 10 (left)
// with shins 9 and 11.
Figure jointedFigure() {
    const auto segment = fixtures::limb;
    Figure figure;
    figure.id = 3;
    // The first two arguments are the segment's id and its parent's id. Torso and both upper legs
    // have parent -1; the head and both arms hang from neck 2.
    figure.segments = {segment(1, -1, 0, -40),   segment(2, 1, 0, -20),  segment(3, 2, 0, -10),
                       segment(4, 2, 30, 0),     segment(5, 4, 20, 0),   segment(6, 2, -30, 0),
                       segment(7, 6, -20, 0),    segment(8, -1, 10, 40), segment(9, 8, 0, 30),
                       segment(10, -1, -10, 40), segment(11, 10, 0, 30)};
    // Index 2 is segment 3, the head. It must be the body's only ellipse for the shape to be
    // recognised.
    figure.segments[2].type = Segment::Ellipse;
    return figure;
}

TEST(LimbMapping, TheDefaultFigureIsMappedByItsShape) {
    MotionBinding binding;
    binding.partSegment[8] = 99; // a part the user mapped stays
    const Figure figure = jointedFigure();
    ASSERT_TRUE(mapLimbsByName(binding, figure, [](int) { return QString(); }));
    // Indexed by body part: head 3, torso 1, left arm 6 and 7, right arm 4 and 5, left shin 11,
    // right leg 8 and 9, neck 2. Entry 8 keeps 99 instead of taking thigh 10, and parts with no
    // segment stay -1.
    const std::array<int, motionBodyPartCount> expected{3,  1,  6,  7, -1, 4,  5, -1,
                                                        99, 11, -1, 8, 9,  -1, 2};
    EXPECT_EQ(binding.partSegment, expected);
    EXPECT_EQ(binding.partPad[2], -1) << "a found limb starts still";
    EXPECT_EQ(binding.partPad[0], 0) << "the head keeps its input";

    Figure twelve = figure;
    // The copy keeps parent 10, so the left thigh now has two children and the shape no longer
    // matches.
    twelve.segments.push_back(twelve.segments.back());
    twelve.segments.back().id = 12;
    MotionBinding untouched;
    EXPECT_FALSE(mapDefaultFigure(untouched, twelve));
    Figure twoHeads = figure;
    twoHeads.segments[4].type = Segment::Ellipse;
    EXPECT_FALSE(hasDefaultFigureShape(twoHeads));
    // A mouth grown on the head, and an eye on that, leave the body's shape.
    Figure withMouth = figure;
    for (const auto& [id, parent] : {std::pair{12, 3}, std::pair{13, 12}}) {
        Segment part = figure.segments[2];
        part.id = id;
        part.parent = parent;
        withMouth.segments.push_back(part);
    }
    // Index 11 is segment 12, the mouth. As a line carrying an ellipse, it shows that parts grown
    // on the head are ignored whatever their type.
    withMouth.segments[11].type = Segment::Line;
    MotionBinding mouthed;
    ASSERT_TRUE(mapDefaultFigure(mouthed, withMouth));
    EXPECT_EQ(mouthed.partSegment[0], 3);
    EXPECT_EQ(mouthed.partSegment[2], 6);
}

TEST(LimbMapping, ClipNamesMapLimbsInAnyCase) {
    Figure figure = jointedFigure();
    figure.segments.push_back(figure.segments.back()); // no longer the default shape
    figure.segments.back().id = 12;
    figure.segments[4].segGroupId = 40;
    figure.segments[8].segGroupId = 41;
    MotionBinding binding;
    mapLimbsByName(binding, figure, [](int clip) {
        return clip == 40 ? QStringLiteral(" left forearm ") : QStringLiteral("LEFT THIGH");
    });
    // The name wins over the position: segment 5 is the right forearm by shape but is mapped as
    // the left one. The spaces around the name and its case do not matter.
    EXPECT_EQ(binding.partSegment[3], 5);
    EXPECT_EQ(binding.partSegment[8], 9);
    // No clip names a head and the shape is no longer the default, so the head stays unmapped.
    EXPECT_EQ(binding.partSegment[0], -1);
}

} // namespace
