/*
 * Drives the effect cards and their pickers the way a user would, then checks what they hand back.
 * An effect goes in through createSceneFxWidget or setFromSceneFx and comes out through toSceneFx,
 * with a QSignalSpy counting the change signals raised on the way. Combo choices are simulated by
 * emitting activated with the index of an entry's data string, and dialogs are replaced by
 * callbacks so that the tests run without a user. Saved presets and sprites go to stores shared
 * outside the widgets, so the tests that add one through a combo also delete it.
 */
#include "TestPaths.h"
#include "fx/FxCardFactory.h"
#include "fx/LightSceneFxWidget.h"
#include "fx/ParticleSceneFxWidget.h"
#include "particles/EmitterMotionRow.h"
#include "particles/ParticlePreset.h"
#include "particles/ParticlePresetCombo.h"
#include "particles/ParticlePresetStore.h"
#include "particles/ParticleSpriteCombo.h"
#include "particles/ParticleSpriteImportDialog.h"
#include "particles/ParticleSprites.h"
#include "widgets/SliderEdit.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives -1 when no entry carries the data, so callers check the index before activating it.
int indexOfData(const QComboBox& box, const QString& data) {
    return box.findData(data);
}

// Answers the preset dialogs as a user would, and records the messages.
struct ScriptedDialogs {
    // Answers both the save prompt and the delete prompt; the callbacks read it when they run, so
    // a test can change it between two actions.
    QString name;
    QStringList messages;

    // The callbacks capture this object by address, so it has to stay alive and in place for as
    // long as the combo may call them.
    ParticlePresetDialogs dialogs() {
        ParticlePresetDialogs d;
        d.askPresetName = [this](QWidget*) { return name; };
        d.askImportPath = [](QWidget*) { return QString(); };
        d.askExportPath = [](QWidget*, const QString&) { return QString(); };
        // Picks the scripted name only if the combo really offers it; otherwise the answer is an
        // empty string.
        d.askPresetToDelete = [this](QWidget*, const QStringList& names) {
            return names.contains(name) ? name : QString();
        };
        d.warn = [this](QWidget*, const QString&, const QString& text) { messages << text; };
        // Information goes into the same list as warnings, so an empty list proves that neither
        // kind was shown.
        d.inform = d.warn;
        return d;
    }
};

} // namespace

TEST(EmitterCards, EveryBuiltInPresetLoadsAndReadsBackUnchanged) {
    for (int kind : {SceneFx::Particles, SceneFx::Light}) {
        ASSERT_FALSE(builtInParticlePresets(kind).isEmpty());
        for (const ParticlePreset& preset : builtInParticlePresets(kind)) {
            SCOPED_TRACE(preset.name.toStdString());
            SceneFx fx = preset.fx;
            // These three fields are set by the test and not taken from the preset. The id of 3
            // differs from the 0 a first card gives itself, so a card that replaced the loaded id
            // would be caught.
            fx.kind = kind;
            fx.tweenType = 0;
            fx.particleEmitterId = 3;
            std::unique_ptr<SceneFxWidget> card(createSceneFxWidget(fx, nullptr));
            ASSERT_NE(card, nullptr);
            const SceneFx back = card->toSceneFx();
            EXPECT_TRUE(back == fx);
            EXPECT_EQ(back.particleEmitterId, 3);
        }
    }
}

TEST(EmitterCards, ChoosingAPresetChangesOnceAndAHandEditMakesItCustom) {
    ParticleSceneFxWidget card;
    SceneFx current = card.toSceneFx();
    // An id and a start frame that the preset must leave alone; both are checked again after Snow
    // has been applied.
    current.particleEmitterId = 7;
    current.particleStartFrame = 12;
    card.setFromSceneFx(current);
    ParticlePresetCombo* presets = card.presetCombo();
    EXPECT_EQ(presets->currentText(), QStringLiteral("(Custom)"));
    // The spy is attached after the initial load, so the count covers the preset choice alone.
    QSignalSpy changed(&card, &FxCard::changed);

    const ParticlePreset* snow = nullptr;
    // The pointer is used after the loop, so this relies on the list of built-in presets outliving
    // it.
    for (const ParticlePreset& preset : builtInParticlePresets(SceneFx::Particles))
        if (preset.name == QStringLiteral("Snow"))
            snow = &preset;
    ASSERT_NE(snow, nullptr);
    const int index = indexOfData(*presets, snow->id);
    ASSERT_GE(index, 0);
    // Emitting the signal by hand does not move the combo's own index, so the index check below
    // shows that the handling code selected the entry itself.
    emit presets->activated(index);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(presets->currentIndex(), index);
    const SceneFx applied = card.toSceneFx();
    EXPECT_EQ(applied.particleEmitterId, 7) << "the emitter keeps its identity";
    EXPECT_EQ(applied.particleStartFrame, 12);
    EXPECT_DOUBLE_EQ(applied.particleOpacityStart, snow->fx.particleOpacityStart);

    // Changes one slider with notification, as a hand edit would; the effect then no longer
    // matches Snow and the combo has to drop the name.
    card.findChildren<SliderEdit*>().front()->setValueAndNotify(3.0);
    EXPECT_EQ(presets->currentText(), QStringLiteral("(Custom)"));
}

TEST(EmitterCards, PresetActionsSaveAndDeleteOwnPresets) {
    ParticleSceneFxWidget card;
    ParticlePresetCombo* presets = card.presetCombo();
    ScriptedDialogs script;
    presets->setDialogs(script.dialogs());
    QSignalSpy chosen(presets, &ParticlePresetCombo::presetChosen);
    // findData gives -1 for a missing entry: the delete action is listed only while there is a
    // preset to delete. This also needs the user store to be empty when the test starts.
    EXPECT_LT(presets->findData(QStringLiteral("act:delete")), 0) << "no own presets yet";

    script.name = QStringLiteral("  ");
    emit presets->activated(presets->findData(QStringLiteral("act:save")));
    EXPECT_TRUE(listUserParticlePresets(SceneFx::Particles).isEmpty())
        << "a blank name saves nothing";
    // The action entry does not stay selected after an aborted save; the combo goes back to
    // describing the effect.
    EXPECT_EQ(presets->currentText(), QStringLiteral("(Custom)"));

    script.name = QStringLiteral("Embers");
    emit presets->activated(presets->findData(QStringLiteral("act:save")));
    ASSERT_EQ(listUserParticlePresets(SceneFx::Particles).size(), 1);
    // Trimmed because the assertion concerns the name and not any padding around it in the list.
    EXPECT_EQ(presets->currentText().trimmed(), QStringLiteral("Embers"));
    EXPECT_EQ(chosen.count(), 0) << "the effect already is the preset";
    ASSERT_GE(presets->findData(QStringLiteral("act:delete")), 0);

    // The script still answers "Embers", which is now among the offered names, so the deletion
    // goes ahead. The effect itself stays, but with no matching preset left it reads as custom.
    emit presets->activated(presets->findData(QStringLiteral("act:delete")));
    EXPECT_TRUE(listUserParticlePresets(SceneFx::Particles).isEmpty());
    EXPECT_EQ(presets->currentText(), QStringLiteral("(Custom)"));
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST(EmitterCards, NewParticleCardsTakeTheNextFreeEmitterId) {
    QWidget stack;
    auto* layout = new QVBoxLayout(&stack);
    // The parent is passed to the constructor because the id is chosen there, from the cards
    // already under that parent.
    auto* first = new ParticleSceneFxWidget(&stack);
    layout->addWidget(first);
    EXPECT_EQ(first->emitterId(), 0);
    SceneFx light;
    light.kind = SceneFx::Light;
    // Light and particle cards share one range of ids. With 0 and 4 taken the next is 5, one above
    // the highest, and the gap at 1 to 3 is not filled.
    light.particleEmitterId = 4;
    layout->addWidget(createSceneFxWidget(light, &stack));
    auto* next = new ParticleSceneFxWidget(&stack);
    EXPECT_EQ(next->emitterId(), 5);
    EXPECT_EQ(nextEmitterId(nullptr), 0);
}

TEST(SpritePickers, ImportRefusesUnreadableAndOversizedPicturesAndKeepsAGoodOne) {
    ParticleSpriteImportDialog dialog;
    QStringList warnings;
    // Collects the warning texts, so that a refused picture is reported here and not in a message
    // box.
    dialog.warn = [&warnings](QWidget*, const QString& text) { warnings << text; };
    const QString huge =
        QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/image/too-large-9000x9000.png");
    EXPECT_FALSE(dialog.loadImage(huge)) << "a picture declaring 9000 × 9000 pixels";
    EXPECT_FALSE(dialog.loadImage(QStringLiteral("/no/such/picture.png")));
    // Two copies of the same text: each refused file warns exactly once, whatever the reason for
    // refusing it.
    EXPECT_EQ(warnings, QStringList(2, QStringLiteral("That image could not be opened.")));

    QTemporaryDir dir;
    QImage sheet(64, 64, QImage::Format_ARGB32);
    sheet.fill(QColor(200, 40, 40));
    const QString good = dir.filePath(QStringLiteral("embers.png"));
    ASSERT_TRUE(sheet.save(good));
    ASSERT_TRUE(dialog.loadImage(good));
    // Four columns by four rows make 16 cells, and the frame count grows along with them as long
    // as it equals the full grid.
    dialog.columnsBox()->setValue(4);
    dialog.rowsBox()->setValue(4);
    EXPECT_EQ(dialog.framesBox()->value(), 16) << "frames follow a grid they filled";
    // With 13 frames the grid is no longer full, so the count is now the user's own: five columns
    // give 20 cells, yet 13 stays.
    dialog.framesBox()->setValue(13);
    dialog.columnsBox()->setValue(5);
    EXPECT_EQ(dialog.framesBox()->value(), 13);
    dialog.accept();
    ASSERT_TRUE(dialog.resultRef().startsWith(QLatin1String("user:")));
    const ParticleSprite* sprite = findParticleSprite(dialog.resultRef());
    ASSERT_NE(sprite, nullptr);
    // The sprite is named after the file, without its folder or extension.
    EXPECT_EQ(sprite->name, QStringLiteral("embers"));
    EXPECT_EQ(sprite->frameCount, 13);
}

TEST(SpritePickers, SpriteMenuPicksImportsAndFallsBackAfterADelete) {
    ParticleSpriteCombo combo;
    QSignalSpy picked(&combo, &ParticleSpriteCombo::refChanged);
    EXPECT_EQ(combo.ref(), QStringLiteral("builtin:circle"));
    emit combo.activated(combo.findData(QStringLiteral("builtin:star")));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(combo.ref(), QStringLiteral("builtin:star"));

    // An unknown reference is kept and shown as missing instead of being replaced by a default.
    combo.setRef(QStringLiteral("project:0000"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("(Missing sprite)"));

    ParticleSprite own =
        buildParticleSpriteSheet(QImage(8, 8, QImage::Format_ARGB32), 1, 1, 1, 128);
    own.name = QStringLiteral("Dot");
    const QString ref = saveUserParticleSprite(own);
    // Stands in for the import dialog: the sprite is already stored, and the callback returns its
    // reference as a finished import would.
    combo.runImport = [ref](QWidget*) { return ref; };
    emit combo.activated(combo.findData(QStringLiteral("__import__")));
    EXPECT_EQ(combo.ref(), ref);
    // Agrees to the deletion. The deleted sprite is the selected one, so the combo has to fall
    // back to the circle it started with.
    combo.confirmDelete = [](QWidget*, const QString&) { return true; };
    emit combo.activated(combo.findData(QStringLiteral("__delete__")));
    EXPECT_EQ(combo.ref(), QStringLiteral("builtin:circle"));
    // One signal each for the star, the import and the fallback after the deletion; the setRef
    // call in between raised none.
    EXPECT_EQ(picked.count(), 3);
    EXPECT_EQ(findParticleSprite(ref), nullptr);
}

TEST(SpritePickers, ParticleCardKeepsAnEmptyReferenceAndFollowsTheSprite) {
    SceneFx diamond;
    diamond.kind = SceneFx::Particles;
    // An effect that names its sprite by shape number alone, with no reference.
    diamond.particleShape = 2;
    diamond.particleSpriteRef.clear();
    ParticleSceneFxWidget card;
    card.setFromSceneFx(diamond);
    auto* sprites = card.findChild<ParticleSpriteCombo*>();
    ASSERT_NE(sprites, nullptr);
    EXPECT_EQ(sprites->ref(), QStringLiteral("builtin:diamond"));
    // The combo shows the diamond, but reading back must not write that reference into the effect,
    // or merely opening a card would alter it.
    EXPECT_TRUE(card.toSceneFx().particleSpriteRef.isEmpty());
    EXPECT_EQ(card.toSceneFx().particleShape, 2);
    // A real choice writes both fields: the reference, and the shape number that belongs to it, 1
    // for the square.
    emit sprites->activated(sprites->findData(QStringLiteral("builtin:square")));
    EXPECT_EQ(card.toSceneFx().particleSpriteRef, QStringLiteral("builtin:square"));
    EXPECT_EQ(card.toSceneFx().particleShape, 1);
}

TEST(EmitterMotion, RowShowsTheKeysAtTheEditFrame) {
    EmitterMotionRow row(nullptr);
    struct Case {
        std::vector<int> keys;
        int frame;
        bool animated, keyHere, previous, next;
        const char* status;
    };
    // Labels count frames from one, so a key at frame 5 reads "Key 6"; off a key the label gives
    // the number of keys. In the last case the key at -4 counts towards the "2 keys" but does not
    // enable the previous button, whereas the key at 0 in the second case does.
    const Case cases[] = {
        {{}, 3, false, false, false, false, ""},
        {{0, 10}, 3, true, false, true, true, "2 keys"},
        {{5}, 5, true, true, false, false, "Key 6"},
        {{-4, 8}, 2, true, false, false, true, "2 keys"},
    };
    for (const Case& c : cases) {
        row.setKeys(c.keys, c.frame);
        EXPECT_EQ(row.animateButton()->isChecked(), c.animated);
        EXPECT_EQ(row.keyButton()->isEnabled(), c.animated);
        EXPECT_EQ(row.keyButton()->text(), c.keyHere ? QStringLiteral("◆") : QStringLiteral("◇"));
        EXPECT_EQ(row.previousButton()->isEnabled(), c.previous);
        EXPECT_EQ(row.nextButton()->isEnabled(), c.next);
        EXPECT_EQ(row.statusLabel()->text(), QString::fromUtf8(c.status));
    }
}

TEST(EmitterMotion, SizeKeysPinTheShownValueAndAnUnchangedSizeAddsNone) {
    ParticleSceneFxWidget card;
    SceneFx fx = card.toSceneFx();
    // Each key holds its frame first and then two sizes, so frame 0 shows 2.0 and frame 10 shows
    // 12.0.
    fx.emitterSize = {{0, 2.0, 0.0}, {10, 12.0, 4.0}};
    // The edit frame is the playhead, 0 here: show the sizes of frame 0.
    card.setFromSceneFx(fx);
    EmitterMotionRow* row = nullptr;
    for (EmitterMotionRow* candidate : card.findChildren<EmitterMotionRow*>())
        if (candidate->animateButton()->text() == QStringLiteral("Animate size"))
            row = candidate;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->statusLabel()->text(), QStringLiteral("Key 1"));
    EXPECT_EQ(card.toSceneFx().emitterSize, fx.emitterSize) << "no edit, no key";

    QSignalSpy changed(&card, &FxCard::changed);
    // Frame 0 has a key, so the key button removes it. The key at 10 is left, and its size now
    // holds at frame 0 as well.
    row->keyButton()->click();
    const SceneFx removed = card.toSceneFx();
    ASSERT_EQ(removed.emitterSize.size(), 1u);
    EXPECT_EQ(removed.emitterSize.front().frame, 10);
    EXPECT_EQ(changed.count(), 1);

    // Switching animation off drops the last key and writes the size shown at frame 0 into the
    // plain setting: 12.0 from the key at 10, no longer the 2.0 of the removed key.
    row->animateButton()->click();
    const SceneFx stopped = card.toSceneFx();
    EXPECT_TRUE(stopped.emitterSize.empty());
    EXPECT_DOUBLE_EQ(stopped.particleSizeStart, 12.0) << "off keeps what the frame showed";
    EXPECT_FALSE(row->animateButton()->isChecked());

    // Switching it on again puts one key at the edit frame with the size shown there, so the
    // picture does not jump.
    row->animateButton()->click();
    const SceneFx started = card.toSceneFx();
    ASSERT_EQ(started.emitterSize.size(), 1u);
    EXPECT_EQ(started.emitterSize.front().frame, 0);
    EXPECT_DOUBLE_EQ(started.emitterSize.front().a, 12.0);
}
