/*
 * Checks the effect cards by loading a value, reading it back and comparing the two, without
 * showing a window. Two table-driven tests send their cases through the card factory: the loop
 * builds a value, the case's load fills it, readBack passes it through a fresh card, and check
 * compares the result with what the controls can hold. The remaining tests keep one card alive and
 * work its child widgets, to see which rows show, which preset is named and how often changed is
 * emitted. Their signal spies are attached after the card is built, so set-up emissions do not
 * count.
 */
#include "fx/BlurFxWidget.h"
#include "fx/ColorAdjustSceneFxWidget.h"
#include "fx/FxCardFactory.h"
#include "fx/FxWidget.h"
#include "fx/GlowFxWidget.h"
#include "fx/SceneFxWidget.h"
#include "fx/SegmentAuraFxWidget.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One loaded value and what reading the card back must give.
struct FigureCase {
    // Printed through SCOPED_TRACE, so a failed expectation inside the shared loop can be traced
    // to its case.
    const char* name;
    int kind;
    // Runs after the loop has set kind and clipId, so a case states only the fields it cares about
    // and could override the loop's values.
    std::function<void(FigureFx&)> load;
    std::function<void(const FigureFx&)> check;
};

// Null is reported with EXPECT rather than ASSERT, because gtest's fatal assertions need a
// function returning void. The default value returned then lets the remaining checks run instead
// of dereferencing null. With a null parent, the unique_ptr is the card's only owner.
FigureFx readBack(const FigureFx& fx) {
    std::unique_ptr<FxWidget> card(createFigureFxWidget(fx, nullptr));
    EXPECT_NE(card, nullptr);
    return card ? card->toFigureFx() : FigureFx();
}

struct SceneCase {
    const char* name;
    int kind;
    std::function<void(SceneFx&)> load;
    std::function<void(const SceneFx&)> check;
};

SceneFx readBack(const SceneFx& fx) {
    std::unique_ptr<SceneFxWidget> card(createSceneFxWidget(fx, nullptr));
    EXPECT_NE(card, nullptr);
    return card ? card->toSceneFx() : SceneFx();
}

} // namespace

// Input the controls cannot hold is settled in different ways. Numbers clamp (blur radius 500
// becomes 128), angles wrap (400 becomes 40, and -90 becomes 270), and an unknown choice falls
// back to 0 (outline position 7). A new case should state which of these it expects.
TEST(FigureFxCards, EveryKindReadsBackWhatItLoadedClampedToItsControls) {
    const FigureCase cases[] = {
        {"blur spin wins", FigureFx::Blur,
         [](FigureFx& fx) {
             // Both flags are set on purpose: the type toggle can show one type at a time, so the
             // card has to pick, and spin comes back while zoom is dropped.
             fx.blurSpin = fx.blurZoom = true;
             fx.blurRadius = 500;
             fx.blurCenterX = 30;
         },
         [](const FigureFx& fx) {
             EXPECT_TRUE(fx.blurSpin);
             EXPECT_FALSE(fx.blurZoom);
             EXPECT_FALSE(fx.blurDirectional);
             EXPECT_EQ(fx.blurRadius, 128);
             EXPECT_EQ(fx.blurCenterX, 30);
         }},
        {"glow", FigureFx::Glow,
         [](FigureFx& fx) {
             fx.glowColor = QColor(10, 20, 30);
             // The gradient is built from the same colour, so this case does not depend on which
             // of the two takes precedence. The shadow case covers a mismatch.
             fx.glowGradient = GradientData::fromColor(QColor(10, 20, 30));
             fx.glowBlurRadius = 33;
             fx.glowStrength = 2.37;
         },
         [](const FigureFx& fx) {
             EXPECT_EQ(fx.glowColor, QColor(10, 20, 30));
             EXPECT_EQ(fx.glowBlurRadius, 33);
             EXPECT_DOUBLE_EQ(fx.glowStrength, 2.37);
         }},
        {"outline position falls back", FigureFx::Outline,
         [](FigureFx& fx) { fx.outlinePosition = 7; },
         [](const FigureFx& fx) { EXPECT_EQ(fx.outlinePosition, 0); }},
        {"shadow: a solid colour wins over a stale gradient", FigureFx::DropShadow,
         [](FigureFx& fx) {
             fx.dropColor = Qt::red;
             // The gradient disagrees with the solid red. The card must return red in both places,
             // so code reading only the gradient cannot bring the old blue back.
             fx.dropGradient = GradientData::fromColor(Qt::blue);
             fx.dropInner = true;
             fx.dropXOffset = -300;
         },
         [](const FigureFx& fx) {
             EXPECT_EQ(fx.dropColor, QColor(Qt::red));
             EXPECT_EQ(fx.dropGradient.firstColor(), QColor(Qt::red));
             EXPECT_TRUE(fx.dropInner);
             // Offsets clamp on the negative side too: -300 stops at -255.
             EXPECT_EQ(fx.dropXOffset, -255);
         }},
        {"colorize", FigureFx::Colorize, [](FigureFx& fx) { fx.colorizeStrength = 0.37; },
         [](const FigureFx& fx) { EXPECT_DOUBLE_EQ(fx.colorizeStrength, 0.37); }},
        {"directional blur angle mod 360", FigureFx::DirectionalBlur,
         [](FigureFx& fx) { fx.motionBlurAngle = 400; },
         [](const FigureFx& fx) { EXPECT_DOUBLE_EQ(fx.motionBlurAngle, 40); }},
        {"light highlight keeps two decimals and its hidden fields", FigureFx::LightHighlight,
         [](FigureFx& fx) {
             fx.lightHeight = 0.85;
             // Above the range, so it returns as 1, while the 0.85 and 0.55 around it must survive
             // without being rounded to one decimal.
             fx.ambientStrength = 1.5;
             fx.specularStrength = 0.55;
             fx.lightPosX = 2;
             fx.lightPosY = -3;
         },
         [](const FigureFx& fx) {
             EXPECT_DOUBLE_EQ(fx.lightHeight, 0.85);
             EXPECT_DOUBLE_EQ(fx.ambientStrength, 1);
             EXPECT_DOUBLE_EQ(fx.specularStrength, 0.55);
             // Both light coordinates clamp to a range of -1.5 to 1.5: 2 becomes 1.5 and -3
             // becomes -1.5.
             EXPECT_DOUBLE_EQ(fx.lightPosX, 1.5);
             EXPECT_DOUBLE_EQ(fx.lightPosY, -1.5);
         }},
        {"chroma key forces an opaque key", FigureFx::ChromaKey,
         [](FigureFx& fx) {
             // Alpha 100 must come back as 255 with red, green and blue untouched.
             fx.chromaKeyColor = QColor(1, 2, 3, 100);
             fx.chromaKeySoftness = 0.08;
         },
         [](const FigureFx& fx) {
             EXPECT_EQ(fx.chromaKeyColor, QColor(1, 2, 3, 255));
             EXPECT_DOUBLE_EQ(fx.chromaKeySoftness, 0.08);
         }},
        {"turbulence type falls back and the seed is whole", FigureFx::TurbulentDisplace,
         [](FigureFx& fx) {
             // An unknown type does not go to the nearest valid entry but to 0, whereas the seed
             // below is a number and clamps from 20000 to 9999.
             fx.turbType = 9;
             fx.turbSeed = 20000;
             fx.turbPinEdges = false;
             fx.turbEvolutionSpeed = -1.25;
         },
         [](const FigureFx& fx) {
             EXPECT_EQ(fx.turbType, 0);
             EXPECT_EQ(fx.turbSeed, 9999);
             EXPECT_FALSE(fx.turbPinEdges);
             EXPECT_DOUBLE_EQ(fx.turbEvolutionSpeed, -1.25);
         }},
        {"pixelate rounds to its half step", FigureFx::Pixelate,
         [](FigureFx& fx) {
             // The control moves in steps of 0.5, and 7.3 / 0.5 = 14.6 rounds to 15 steps, which
             // is 7.5.
             fx.pixelateSize = 7.3;
             fx.pixelateHardAlpha = true;
         },
         [](const FigureFx& fx) {
             EXPECT_DOUBLE_EQ(fx.pixelateSize, 7.5);
             EXPECT_TRUE(fx.pixelateHardAlpha);
         }},
        {"bloom", FigureFx::Bloom,
         [](FigureFx& fx) {
             fx.bloomThreshold = 0.42;
             fx.bloomLimitOverflow = true;
         },
         [](const FigureFx& fx) {
             EXPECT_DOUBLE_EQ(fx.bloomThreshold, 0.42);
             EXPECT_TRUE(fx.bloomLimitOverflow);
         }},
        {"energy keeps its shot and angle", FigureFx::Energy,
         [](FigureFx& fx) {
             fx.auraMode = 2;
             fx.auraSegmentId = 42;
             fx.auraBranches = 11;
             fx.auraAngle = 33;
             // The coordinates clamp separately: 120.5 is in range and keeps its fraction, while
             // -5000 stops at -4000.
             fx.auraTarget = QPointF(120.5, -5000);
             fx.auraTargetSet = true;
             fx.auraChargeSprite = 40;
         },
         [](const FigureFx& fx) {
             EXPECT_EQ(fx.auraMode, 2);
             EXPECT_EQ(fx.auraSegmentId, 42) << "a segment the figure lacks stays selectable";
             EXPECT_EQ(fx.auraBranches, 8);
             EXPECT_DOUBLE_EQ(fx.auraAngle, 33);
             EXPECT_EQ(fx.auraTarget, QPointF(120.5, -4000));
             EXPECT_TRUE(fx.auraTargetSet);
             // Sprite 40 falls back to 0, unlike the segment id 42 above, which is kept although
             // no figure is there to supply it.
             EXPECT_EQ(fx.auraChargeSprite, 0);
         }},
        {"wave angle -90 is 270", FigureFx::Wave, [](FigureFx& fx) { fx.waveAngle = -90; },
         [](const FigureFx& fx) { EXPECT_DOUBLE_EQ(fx.waveAngle, 270); }},
    };
    for (const FigureCase& c : cases) {
        SCOPED_TRACE(c.name);
        FigureFx fx;
        fx.kind = c.kind;
        // A card describes an effect, not a particular clip, so the 12 must not leak through: the
        // value read back carries -1.
        fx.clipId = 12;
        c.load(fx);
        const FigureFx back = readBack(fx);
        EXPECT_EQ(back.kind, c.kind);
        EXPECT_EQ(back.clipId, -1);
        c.check(back);
    }
}

TEST(FigureFxCards, BlurRowsFollowTheTypeAndKeepHiddenValues) {
    BlurFxWidget card;
    FigureFx fx;
    fx.blurCenterX = 20;
    card.setFromFigureFx(fx);
    // Key bars are switched on first, so that a hidden centre bar can only be due to the blur
    // type.
    card.setKeyBarsVisible(true);
    auto* toggle = card.findChild<SegmentedToggle*>();
    auto* centerBar = card.findChild<QWidget*>(QStringLiteral("blurCenterX"));
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(centerBar, nullptr);
    // isHidden reports the widget's own hidden state. isVisible would be false for every child
    // here, since the card itself is never shown.
    EXPECT_TRUE(centerBar->isHidden()) << "a Gaussian blur hides its centre row's key bar";
    QSignalSpy changed(&card, &FxCard::changed);
    toggle->setCurrentIndex(3);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(centerBar->isHidden());
    // Going back to type 0 hides the centre row again, and its 20 must still be in the value read
    // back.
    toggle->setCurrentIndex(0);
    EXPECT_EQ(card.toFigureFx().blurCenterX, 20) << "the hidden centre is handed back";
}

TEST(FigureFxCards, EnergyShowsTheRowsOfItsStyle) {
    SegmentAuraFxWidget card;
    // Collects the text of labels whose grandparent is named fxFieldRow, which leaves out other
    // labels on the card. isVisibleTo asks whether a label would show if the card did, so the card
    // need not be on screen.
    const auto shownRows = [&card] {
        QStringList labels;
        for (QLabel* label : card.findChildren<QLabel*>())
            if (label->parentWidget() && label->parentWidget()->parentWidget() &&
                label->parentWidget()->parentWidget()->objectName() == "fxFieldRow" &&
                label->isVisibleTo(&card))
                labels << label->text();
        return labels;
    };
    QStringList charge = shownRows();
    EXPECT_TRUE(charge.contains("Charge Color"));
    EXPECT_FALSE(charge.contains("Target"));
    EXPECT_FALSE(charge.contains("Branches"));
    // The style is looked up by its stored data, 2, and not by position, so reordering the combo
    // entries does not disturb the test.
    card.styleCombo()->setCurrentIndex(card.styleCombo()->findData(2));
    const QStringList shoot = shownRows();
    EXPECT_TRUE(shoot.contains("Target"));
    EXPECT_TRUE(shoot.contains("Origin"));
    EXPECT_TRUE(shoot.contains("Branches"));
    EXPECT_FALSE(shoot.contains("Speed"));
}

TEST(SceneFxCards, EveryKindReadsBackWhatItLoadedClampedToItsControls) {
    const SceneCase cases[] = {
        {"invert is always held", SceneFx::Invert, [](SceneFx& fx) { fx.tweenType = 3; },
         [](const SceneFx& fx) { EXPECT_EQ(fx.tweenType, 0); }},
        {"grain keeps its second decimal", SceneFx::Grain,
         [](SceneFx& fx) { fx.grainStrength = 0.25; },
         [](const SceneFx& fx) { EXPECT_DOUBLE_EQ(fx.grainStrength, 0.25); }},
        {"noise evolution clamps", SceneFx::Noise, [](SceneFx& fx) { fx.noiseEvolution = -4000; },
         [](const SceneFx& fx) { EXPECT_DOUBLE_EQ(fx.noiseEvolution, -3600); }},
        {"pixelate", SceneFx::Pixelate,
         [](SceneFx& fx) {
             fx.pixelSize = 9.5;
             fx.pixelateHardAlpha = true;
         },
         [](const SceneFx& fx) {
             EXPECT_DOUBLE_EQ(fx.pixelSize, 9.5);
             EXPECT_TRUE(fx.pixelateHardAlpha);
         }},
        {"old tv keeps its phase and an opaque line", SceneFx::Crt,
         [](SceneFx& fx) {
             fx.crtPhase = 2.5;
             // The line colour goes in fully transparent and must come back with alpha 255 and the
             // same red, green and blue.
             fx.crtLineColor = QColor(5, 6, 7, 0);
             fx.crtCurvature = 0.125;
         },
         [](const SceneFx& fx) {
             EXPECT_DOUBLE_EQ(fx.crtPhase, 2.5);
             EXPECT_EQ(fx.crtLineColor, QColor(5, 6, 7, 255));
             EXPECT_DOUBLE_EQ(fx.crtCurvature, 0.125);
         }},
        {"chromatic aberration", SceneFx::ChromaticAberration,
         [](SceneFx& fx) { fx.chromaAmount = 31; },
         [](const SceneFx& fx) { EXPECT_DOUBLE_EQ(fx.chromaAmount, 30); }},
        {"vhs band clamps", SceneFx::Vhs,
         [](SceneFx& fx) {
             fx.vhsBand = 500;
             fx.vhsSpeed = -1.35;
         },
         [](const SceneFx& fx) {
             EXPECT_DOUBLE_EQ(fx.vhsBand, 400);
             EXPECT_DOUBLE_EQ(fx.vhsSpeed, -1.35);
         }},
        {"color adjust", SceneFx::ColorAdjust,
         [](SceneFx& fx) {
             fx.colorHue = -6;
             fx.colorFade = 0.4;
             // Tween types clamp to the highest value, 16, instead of falling back to 0 as unknown
             // choices do elsewhere.
             fx.tweenType = 40;
         },
         [](const SceneFx& fx) {
             EXPECT_DOUBLE_EQ(fx.colorHue, -6);
             EXPECT_DOUBLE_EQ(fx.colorFade, 0.4);
             EXPECT_EQ(fx.tweenType, 16) << "tween types clamp";
         }},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFx fx;
        fx.kind = c.kind;
        // Gives each case a non-zero tween type to start from. Invert and color adjust replace it
        // in load, and Invert must still read back 0.
        fx.tweenType = 1;
        fx.clipId = 4;
        c.load(fx);
        const SceneFx back = readBack(fx);
        EXPECT_EQ(back.kind, c.kind);
        EXPECT_EQ(back.clipId, -1);
        c.check(back);
    }
}

TEST(SceneFxCards, ColorAdjustPresetsFollowTheSliders) {
    ColorAdjustSceneFxWidget card;
    QComboBox* presets = card.presetCombo();
    EXPECT_EQ(presets->currentText(), QStringLiteral("Neutral"));
    QSignalSpy changed(&card, &FxCard::changed);

    presets->setCurrentIndex(presets->findText(QStringLiteral("Vintage")));
    // Choosing a preset counts as one change, however many values it sets.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(presets->currentText(), QStringLiteral("Vintage"));
    EXPECT_DOUBLE_EQ(card.toSceneFx().colorHue, -6);

    auto sliders = card.findChildren<SliderEdit*>();
    // The slider is recognised by the start of its tooltip, so rewording that tooltip makes the
    // search fail at the ASSERT below.
    auto strength = std::find_if(sliders.begin(), sliders.end(), [](SliderEdit* s) {
        return s->toolTip().startsWith(QStringLiteral("How strongly"));
    });
    ASSERT_NE(strength, sliders.end());
    (*strength)->setValueAndNotify(0.5);
    EXPECT_EQ(presets->currentText(), QStringLiteral("Custom"));

    // Only numbers are set here. The combo must name the preset by comparing them, so these
    // figures have to stay equal to the Cinematic preset's own.
    SceneFx cinematic;
    cinematic.kind = SceneFx::ColorAdjust;
    cinematic.colorContrast = 0.22;
    cinematic.colorShadows = -0.08;
    cinematic.colorTemperature = 0.1;
    cinematic.colorSaturation = -0.08;
    cinematic.colorVibrance = 0.06;
    cinematic.colorFade = 0.1;
    cinematic.colorSplit = 0.72;
    // Earlier steps have already emitted, so silence is checked against this count and not against
    // zero.
    const int before = changed.count();
    card.setFromSceneFx(cinematic);
    EXPECT_EQ(presets->currentText(), QStringLiteral("Cinematic"));
    // The strength is part of the comparison: with every other value still matching, 0.8 alone
    // turns the name into Custom.
    cinematic.colorStrength = 0.8;
    card.setFromSceneFx(cinematic);
    EXPECT_EQ(presets->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(changed.count(), before) << "loading is silent";
}

TEST(SceneFxCards, DraggingASliderEmitsOnEveryStep) {
    SceneFx noise;
    noise.kind = SceneFx::Noise;
    std::unique_ptr<SceneFxWidget> card(createSceneFxWidget(noise, nullptr));
    QSignalSpy changed(card.get(), &FxCard::changed);
    auto* slider = card->findChild<SliderEdit*>();
    ASSERT_NE(slider, nullptr);
    emit slider->valueChanged(0.5, true);
    emit slider->valueChanged(0.6, true);
    // The value repeats 0.6 and only the flag differs, as at the end of a drag. It still has to be
    // passed on, which makes three emissions.
    emit slider->valueChanged(0.6, false);
    EXPECT_EQ(changed.count(), 3);
}
