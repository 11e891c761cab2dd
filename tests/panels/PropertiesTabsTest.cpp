/*
 * Exercises the Sound, Physics and FX tabs of the properties panel against a wired hub. Two
 * directions are checked: a refresh from the hub loads the controls without emitting, and a user's
 * edit leaves the panel as a signal, clamped, rounded or scaled on the way. Tests open the tab
 * first, because rows on a page that is not current count as hidden. Where the hub's answer would
 * disturb the check, the signal is disconnected before a spy is attached to it.
 */
#include "panels/PropertiesWiring.h"

#include "../core/HubTestSupport.h"
#include "SoundTracks.h"
#include "audio/ProjectSoundAssets.h"
#include "audio/TSoundTrackWriterWav.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "fx/FxPropertyKeyBar.h"
#include "panels/Properties.h"
#include "panels/SoundFadeWidget.h"
#include "physics/PhysicsExplosionWidget.h"
#include "physics/PhysicsService.h"
#include "sound/SoundService.h"
#include "widgets/AngleWheelWidget.h"
#include "widgets/IconicTabBar.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class PropertiesTabsTest : public HubTest {
protected:
    // Sounds, explosions and wind keys are emptied before each test so that its counts start from
    // nothing. The figure's ragdoll amount of 0.5 and body type 2 are the values the physics test
    // expects to find loaded.
    void SetUp() override {
        HubTest::SetUp();
        hub->soundClips = {};
        hub->explosions.clear();
        hub->propKeyframes.windKeys.clear();
        Figure figure = makeFigure(1, {{1, -1}});
        figure.setPhysicsRagdollAmount(0.5);
        figure.setPhysicsBodyType(2);
        hub->layers.front().frames[0].figures = {figure};
        setProperties(*hub, &panel);
    }
    void TearDown() override {
        hub->explosions.clear();
        hub->propKeyframes.windKeys.clear();
        HubTest::TearDown();
    }
    // Writes a track of three samples into the temporary folder and returns its path. The check is
    // an EXPECT because ASSERT can be used only in functions that return nothing.
    QString writeWav(const QString& name) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(TSoundTrackWriterWav(path).save(*makeSoundTrack16(22050, 1, {0, 100, -100})));
        return path;
    }
    // Rows of a page the stack does not show are hidden with it: a test
    // opens the page's tab as the user does before it looks at a row.
    void openTab(Properties::Page page) {
        panel.tabBar->setCurrentIndex(page);
        ASSERT_EQ(panel.currentPage(), page);
    }
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(&panel); }

    QTemporaryDir folder;
    Properties panel;
};

// The volume, the effects and the fades of the Sound tab.
class SoundTabTest : public PropertiesTabsTest {
protected:
    // The disconnects drop every receiver of the two signals, spies included, so each test creates
    // its spies afterwards. Other signals stay connected to the hub until a test cuts them itself.
    void SetUp() override {
        PropertiesTabsTest::SetUp();
        // Only the panel's own signals are watched here.
        QObject::disconnect(&panel, &Properties::soundChangedSignal, nullptr, nullptr);
        QObject::disconnect(&panel, &Properties::volumeChangedSignal, nullptr, nullptr);
        openTab(Properties::SoundPage);
    }
};

TEST_F(SoundTabTest, AChosenWavInAnyCaseIsUsedAndAnythingElseChangesNothing) {
    QSignalSpy spy(&panel, &Properties::soundChangedSignal);
    // The extension is in capitals on purpose: the type check must ignore case, and the emitted
    // path must keep the spelling as it is on disk.
    const QString upper = writeWav(QStringLiteral("Voice.WAV"));
    EXPECT_TRUE(panel.soundChanged(upper));
    ASSERT_EQ(spy.count(), 1);
    // Taking the entry out empties the spy, so the count of 0 after the refused files speaks for
    // them alone.
    EXPECT_EQ(spy.takeFirst().at(0).toString(), upper);
    EXPECT_EQ(panel.soundNameLabel->text(), QStringLiteral("Voice"));
    EXPECT_TRUE(shown(panel.volumeRow));
    EXPECT_TRUE(shown(panel.pitchRow));
    EXPECT_FALSE(shown(panel.soundEmptyLabel));

    // Refused files never reach the Director as a clear.
    QFile text(folder.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    // One path that does not exist, one existing file of another type and one folder. Each must
    // give false without a signal, because an empty path sent on would mean clearing the sound.
    for (const QString& refused :
         {folder.filePath(QStringLiteral("absent.wav")), text.fileName(), folder.path()})
        EXPECT_FALSE(panel.soundChanged(refused)) << refused.toStdString();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(shown(panel.volumeRow)) << "the chosen sound stays shown";

    // Clearing is the case that does send an empty path, and it swaps the sound rows for the empty
    // label.
    panel.clearSoundButton->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.front().at(0).toString().isEmpty());
    EXPECT_TRUE(shown(panel.soundEmptyLabel));
    EXPECT_FALSE(shown(panel.volumeRow));
}

// The flag at the end of a slider's signal is true while dragging. A drag updates the twin control
// on the other page but sends nothing; the release sends one rounded value.
TEST_F(SoundTabTest, SlidersEmitOnReleaseRoundedAndMirrorTheirTwin) {
    QObject::disconnect(&panel, &Properties::pitchChangedSignal, nullptr, nullptr);
    QObject::disconnect(&panel, &Properties::delayChangedSignal, nullptr, nullptr);
    QObject::disconnect(&panel, &Properties::soundFadesChangedSignal, nullptr, nullptr);
    QSignalSpy volume(&panel, &Properties::volumeChangedSignal);
    QSignalSpy pitch(&panel, &Properties::pitchChangedSignal);
    QSignalSpy delay(&panel, &Properties::delayChangedSignal);
    QSignalSpy fades(&panel, &Properties::soundFadesChangedSignal);
    // A clip long enough for both fades, as the refresh loads it.
    panel.updateSoundFades(0, 0, 10000, nullptr, 0, 0);

    // 60.4 is a drag, so just the twin moves, to 60. The release at 70.6 is rounded to 71 both in
    // the signal and in the twin.
    emit panel.volumeSlider->valueChanged(60.4, true);
    EXPECT_EQ(volume.count(), 0);
    EXPECT_DOUBLE_EQ(panel.frameVolumeSlider->editValue(), 60);
    emit panel.volumeSlider->valueChanged(70.6, false);
    ASSERT_EQ(volume.count(), 1);
    EXPECT_EQ(volume.front().at(0).toInt(), 71);
    EXPECT_DOUBLE_EQ(panel.frameVolumeSlider->editValue(), 71);

    emit panel.pitchSlider->valueChanged(3.6, true);
    EXPECT_EQ(pitch.count(), 0);
    // Sets the slider and reports it as a finished edit, so 3.6 leaves as the whole number 4.
    panel.pitchSlider->setValueAndNotify(3.6);
    ASSERT_EQ(pitch.count(), 1);
    EXPECT_EQ(pitch.front().at(0).toInt(), 4);

    // Loads three delay values quietly. Changing the mix alone then sends all three, with 200 and
    // 30 unchanged, so the receiver needs no earlier state.
    panel.updateSoundDelay(200, 30, 35);
    panel.delayMixSlider->setValueAndNotify(50);
    ASSERT_EQ(delay.count(), 1);
    EXPECT_EQ(delay.front(), (QVariantList{200, 30, 50}));

    emit panel.soundFadeWidget->fadesChanged(100, 200, 10, 20, true);
    EXPECT_EQ(panel.frameSoundFadeWidget->fadeOutMs(), 200);
    EXPECT_EQ(fades.count(), 0);
    // Mirroring works in both directions: the drag above went from the sound page's widget to the
    // frame page's, and this release goes back the other way.
    emit panel.frameSoundFadeWidget->fadesChanged(150, 200, 10, 20, false);
    EXPECT_EQ(panel.soundFadeWidget->fadeInMs(), 150);
    ASSERT_EQ(fades.count(), 1);
    EXPECT_EQ(fades.front(), (QVariantList{150, 200, 10, 20}));
}

// Loads a clip through the hub instead of a file, and expects both volume sliders, the pitch and
// the name to follow. The label shows a file name and not the asset reference stored in the key.
TEST_F(PropertiesTabsTest, TheRefreshShowsTheCurrentClipAndPlaysWithoutADevice) {
    SoundKey key;
    key.soundFile = projectAssetRef(QStringLiteral("abc"));
    key.volume = 40;
    key.pitch = -3;
    openTab(Properties::SoundPage);
    // The clip starting at the playhead is the current one.
    hub->soundClips.addClip(0, key);
    // The spy is attached after the clip is added, so it covers the refresh alone; a volume signal
    // here would turn a mere refresh into an edit.
    QSignalSpy spy(&panel, &Properties::volumeChangedSignal);
    hub->updateProperties();
    EXPECT_EQ(panel.soundNameLabel->text(), QStringLiteral("audio.wav"));
    EXPECT_TRUE(shown(panel.volumeRow));
    EXPECT_DOUBLE_EQ(panel.volumeSlider->editValue(), 40);
    EXPECT_DOUBLE_EQ(panel.frameVolumeSlider->editValue(), 40);
    EXPECT_DOUBLE_EQ(panel.pitchSlider->editValue(), -3);
    EXPECT_EQ(spy.count(), 0);
    // Without a sound card pressing play twice neither crashes nor hangs.
    panel.soundPlayButton->click();
    panel.soundPlayButton->click();
}

// The panel follows the refresh notice, the hub holding no link to it; while
// the ruler holds the playhead the refresh is owed and comes once it lets go.
TEST_F(PropertiesTabsTest, ARefreshHeldByTheRulerIsOwedUntilItLetsGo) {
    SoundKey key;
    key.soundFile = projectAssetRef(QStringLiteral("abc"));
    openTab(Properties::SoundPage);
    hub->soundClips.addClip(0, key);
    // While the flag is set, updateProperties leaves the panel as it is and marks a refresh as
    // owed. The next call after the flag is cleared does the work and removes the mark.
    hub->playback().propertiesHeld = true;
    hub->updateProperties();
    EXPECT_NE(panel.soundNameLabel->text(), QStringLiteral("audio.wav"));
    EXPECT_TRUE(hub->playback().propertiesOwed);

    hub->playback().propertiesHeld = false;
    hub->updateProperties();
    EXPECT_EQ(panel.soundNameLabel->text(), QStringLiteral("audio.wav"));
    EXPECT_FALSE(hub->playback().propertiesOwed);
}

// Frame counts are held between 1 and 2000, and text that is no number or is empty counts as 1.
// The ragdoll slider shows percent while the signal and the figure use a fraction, so 35 leaves as
// 0.35 and a stored 0.5 loads as 50.
TEST_F(PropertiesTabsTest, PhysicsFramesAndRagdollAreClampedAndScaled) {
    QObject::disconnect(&panel, &Properties::physicsPreviewRequestedSignal, nullptr, nullptr);
    QObject::disconnect(&panel, &Properties::physicsRagdollAmountChanged, nullptr, nullptr);
    QSignalSpy preview(&panel, &Properties::physicsPreviewRequestedSignal);
    openTab(Properties::PhysicsPage);
    const struct {
        QString text;
        int frames;
    } cases[] = {{"0", 1}, {"1", 1}, {"junk", 1}, {"2000", 2000}, {"5000", 2000}, {"", 1}};
    for (const auto& c : cases) {
        // The spy is emptied for each case, so the count of 1 proves that this click sent one
        // request.
        preview.clear();
        panel.physicsFramesEdit->setText(c.text);
        panel.physicsPreviewButton->click();
        ASSERT_EQ(preview.count(), 1);
        EXPECT_EQ(preview.front().at(0).toInt(), c.frames) << c.text.toStdString();
    }

    QSignalSpy ragdoll(&panel, &Properties::physicsRagdollAmountChanged);
    panel.ragdollSlider->setValueAndNotify(35);
    ASSERT_EQ(ragdoll.count(), 1);
    EXPECT_DOUBLE_EQ(ragdoll.front().at(0).toDouble(), 0.35);

    // Selecting the figure replaces the scene's physics section by the figure's. The ragdoll
    // signal was cut from the hub above, so the figure still holds 0.5 and not the 0.35 just sent.
    hub->selection().selectedFigureIds = {1};
    hub->updateProperties();
    EXPECT_TRUE(shown(panel.figurePhysicsSection));
    EXPECT_FALSE(shown(panel.scenePhysicsSection));
    EXPECT_DOUBLE_EQ(panel.ragdollSlider->editValue(), 50);
    EXPECT_EQ(panel.bodyTypeCombo->currentText(), QStringLiteral("Kinematic"));
    EXPECT_EQ(ragdoll.count(), 1) << "a refresh emits nothing";
}

// Index 0 is the live mode and index 1 the insert mode; the window row belongs to the live one.
// Going there and back shows that rows hidden by one mode return with the other.
TEST_F(PropertiesTabsTest, ThePhysicsModeSwitchesItsRows) {
    openTab(Properties::PhysicsPage);
    ASSERT_TRUE(shown(panel.physicsLiveRow));
    EXPECT_FALSE(shown(panel.physicsInsertRow));
    panel.physicsModeToggle->setCurrentIndex(1);
    EXPECT_TRUE(shown(panel.physicsInsertRow));
    EXPECT_FALSE(shown(panel.physicsLiveRow));
    EXPECT_FALSE(shown(panel.physicsWindowRow));
    panel.physicsModeToggle->setCurrentIndex(0);
    EXPECT_FALSE(shown(panel.physicsInsertRow));
    EXPECT_TRUE(shown(panel.physicsWindowRow));

    // The box is cleared first so that setting it is a real change. Checked, it greys out the
    // start frame and also writes simulateEntireScene in the hub.
    panel.physicsEntireSceneCheck->setChecked(false);
    EXPECT_TRUE(panel.physicsStartEdit->isEnabled());
    panel.physicsEntireSceneCheck->setChecked(true);
    EXPECT_FALSE(panel.physicsStartEdit->isEnabled());
    EXPECT_TRUE(hub->simulateEntireScene);
}

// Loads lists of different lengths and expects one widget per entry and no signal. Then one click
// on the add button must send the complete list with the new explosion at its end.
TEST_F(PropertiesTabsTest, ExplosionsLoadQuietlyAndNewOnesTakeTheShownFrame) {
    openTab(Properties::PhysicsPage);
    std::vector<PhysicsExplosion> received;
    int emissions = 0;
    QObject::disconnect(&panel, &Properties::physicsExplosionsChanged, nullptr, nullptr);
    // A plain connection is used to keep the last list as typed data. It is made after the
    // disconnect, which would otherwise remove it too.
    QObject::connect(&panel, &Properties::physicsExplosionsChanged,
                     [&](std::vector<PhysicsExplosion> explosions) {
                         received = std::move(explosions);
                         ++emissions;
                     });
    PhysicsExplosion first;
    first.id = 4;
    first.power = 2;
    PhysicsExplosion second = first;
    second.id = 6;
    // The first list repeats id 4, so there must be a widget for each entry and not for each id.
    // The shorter list that follows checks that the surplus widget goes away.
    hub->explosions = {first, second, first};
    hub->nextExplosionId = 9;
    hub->updateProperties();
    ASSERT_EQ(panel.explosionWidgets().size(), 3);
    hub->explosions = {first, second};
    hub->updateProperties();
    ASSERT_EQ(panel.explosionWidgets().size(), 2);
    // Titles count positions, not ids: the second entry has id 6 and is still called "Explosion
    // 2".
    EXPECT_EQ(panel.explosionWidgets()[1]->title(), QStringLiteral("Explosion 2"));
    hub->updateProperties();
    EXPECT_EQ(emissions, 0) << "loading never emits";

    // The new explosion takes its frame from the playhead, 7, and its id from nextExplosionId, 9.
    // Its frameSet flag marks the frame as given.
    hub->playback().playhead = 7;
    panel.addExplosionButton->click();
    ASSERT_EQ(emissions, 1);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received.back().id, 9);
    EXPECT_EQ(received.back().frame, 7);
    EXPECT_TRUE(received.back().frameSet);
    hub->playback().playhead = 0;
}

// Covers two things on the FX tab: the dragging flag the wind dial sends with its angle, and the
// single key shared by the wind's key bars.
TEST_F(PropertiesTabsTest, TheWindDialReportsItsDragAndTheKeyBarsShareOneKey) {
    QObject::disconnect(&panel, &Properties::windAngleChanged, nullptr, nullptr);
    QSignalSpy angle(&panel, &Properties::windAngleChanged);
    openTab(Properties::FxPage);
    AngleWheelWidget* dial = panel.windDial;
    // A fixed size puts the centre at (30, 30), so the press lies 25 to the right of it and the
    // move 25 below it.
    dial->resize(60, 60);
    const auto mouse = [dial](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, dial->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(dial, &event);
    };
    mouse(QEvent::MouseButtonPress, {55, 30}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {30, 55}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {30, 55}, Qt::NoButton);
    ASSERT_GE(angle.count(), 2);
    // Each report but the last carries true for a drag still going on. The release sends the
    // closing one with false, the sign that the edit is complete.
    for (int i = 0; i + 1 < angle.count(); ++i)
        EXPECT_TRUE(angle.at(i).at(1).toBool());
    EXPECT_FALSE(angle.last().at(1).toBool());

    // Animated, then each bar's key button toggles the one key at the playhead.
    ASSERT_EQ(panel.windKeyBars().size(), 3u);
    hub->playback().playhead = 4;
    // Animating has to come first, as it creates the wind keys the bars then toggle.
    panel.windKeyBars()[0]->animateButton->click();
    hub->updateProperties();
    const std::size_t keys = hub->propKeyframes.windKeys.size();
    ASSERT_GE(keys, 1u);
    for (FxPropertyKeyBar* bar : panel.windKeyBars()) {
        // The state is read again before each click, so each bar must flip what the previous one
        // left. With a key of its own, a bar's click would not change the answer every time.
        const bool had = hub->propKeyframes.hasWindKey(4);
        bar->keyButton->click();
        EXPECT_NE(hub->propKeyframes.hasWindKey(4), had);
    }
    angle.clear();
    QSignalSpy strength(&panel, &Properties::windStrengthChanged);
    hub->updateProperties();
    EXPECT_EQ(angle.count() + strength.count(), 0) << "a refresh emits nothing";
    hub->playback().playhead = 0;
}

} // namespace
