#include "fx/FxCardFactory.h"
#include "particles/LightSceneFxWidget.h"
#include "particles/ParticlePreset.h"
#include "particles/ParticlePresetCombo.h"
#include "particles/ParticlePresetStore.h"
#include "particles/ParticleSceneFxWidget.h"
#include "widgets/SliderEdit.h"

#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

int indexOfData(const QComboBox& box, const QString& data) {
    return box.findData(data);
}

// Answers the preset dialogs as a user would, and records the messages.
struct ScriptedDialogs {
    QString name;
    QStringList messages;

    ParticlePresetDialogs dialogs() {
        ParticlePresetDialogs d;
        d.askPresetName = [this](QWidget*) { return name; };
        d.askImportPath = [](QWidget*) { return QString(); };
        d.askExportPath = [](QWidget*, const QString&) { return QString(); };
        d.askPresetToDelete = [this](QWidget*, const QStringList& names) {
            return names.contains(name) ? name : QString();
        };
        d.warn = [this](QWidget*, const QString&, const QString& text) { messages << text; };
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
    current.particleEmitterId = 7;
    current.particleStartFrame = 12;
    card.setFromSceneFx(current);
    ParticlePresetCombo* presets = card.presetCombo();
    EXPECT_EQ(presets->currentText(), QStringLiteral("(Custom)"));
    QSignalSpy changed(&card, &FxCard::changed);

    const ParticlePreset* snow = nullptr;
    for (const ParticlePreset& preset : builtInParticlePresets(SceneFx::Particles))
        if (preset.name == QStringLiteral("Snow"))
            snow = &preset;
    ASSERT_NE(snow, nullptr);
    const int index = indexOfData(*presets, snow->id);
    ASSERT_GE(index, 0);
    emit presets->activated(index);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(presets->currentIndex(), index);
    const SceneFx applied = card.toSceneFx();
    EXPECT_EQ(applied.particleEmitterId, 7) << "the emitter keeps its identity";
    EXPECT_EQ(applied.particleStartFrame, 12);
    EXPECT_DOUBLE_EQ(applied.particleOpacityStart, snow->fx.particleOpacityStart);

    card.findChildren<SliderEdit*>().front()->setValueAndNotify(3.0);
    EXPECT_EQ(presets->currentText(), QStringLiteral("(Custom)"));
}

TEST(EmitterCards, PresetActionsSaveAndDeleteOwnPresets) {
    ParticleSceneFxWidget card;
    ParticlePresetCombo* presets = card.presetCombo();
    ScriptedDialogs script;
    presets->setDialogs(script.dialogs());
    QSignalSpy chosen(presets, &ParticlePresetCombo::presetChosen);
    EXPECT_LT(presets->findData(QStringLiteral("act:delete")), 0) << "no own presets yet";

    script.name = QStringLiteral("  ");
    emit presets->activated(presets->findData(QStringLiteral("act:save")));
    EXPECT_TRUE(listUserParticlePresets(SceneFx::Particles).isEmpty())
        << "a blank name saves nothing";
    EXPECT_EQ(presets->currentText(), QStringLiteral("(Custom)"));

    script.name = QStringLiteral("Embers");
    emit presets->activated(presets->findData(QStringLiteral("act:save")));
    ASSERT_EQ(listUserParticlePresets(SceneFx::Particles).size(), 1);
    EXPECT_EQ(presets->currentText().trimmed(), QStringLiteral("Embers"));
    EXPECT_EQ(chosen.count(), 0) << "the effect already is the preset";
    ASSERT_GE(presets->findData(QStringLiteral("act:delete")), 0);

    emit presets->activated(presets->findData(QStringLiteral("act:delete")));
    EXPECT_TRUE(listUserParticlePresets(SceneFx::Particles).isEmpty());
    EXPECT_EQ(presets->currentText(), QStringLiteral("(Custom)"));
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST(EmitterCards, NewParticleCardsTakeTheNextFreeEmitterId) {
    QWidget stack;
    auto* layout = new QVBoxLayout(&stack);
    auto* first = new ParticleSceneFxWidget(&stack);
    layout->addWidget(first);
    EXPECT_EQ(first->emitterId(), 0);
    SceneFx light;
    light.kind = SceneFx::Light;
    light.particleEmitterId = 4;
    layout->addWidget(createSceneFxWidget(light, &stack));
    auto* next = new ParticleSceneFxWidget(&stack);
    EXPECT_EQ(next->emitterId(), 5);
    EXPECT_EQ(nextEmitterId(nullptr), 0);
}
