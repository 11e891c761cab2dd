/*
 * Runs two sets of sound controls, a compact group for the frame and a fuller Sound page, and
 * keeps their volume, fades and name in step. User edits leave as signals, mostly once a drag has
 * ended, while the update methods write values back into the widgets. The page may be built later
 * than the frame group, so shared code checks soundPageBuilt() or a null pointer before touching
 * page widgets. Picking and clearing a sound both go through soundChanged(), and playback and
 * playhead positions come from the SoundService of the Hub.
 */
#include "panels/Properties.h"

#include "audio/AudioInput.h"
#include "audio/ProjectSoundAssets.h"
#include "core/Hub.h"
#include "library/AudioLibrary.h"
#include "panels/PropertiesBuilders.h"
#include "panels/SoundFadeWidget.h"
#include "sound/SoundService.h"
#include "widgets/DeferredIcon.h"
#include "widgets/QuietSetters.h"
#include "widgets/SliderEdit.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Rounds to the nearest integer, with halves going away from zero: 84.6 gives 85 and -2.5 gives
// -3, where a plain cast would cut them to 84 and -2.
int rounded(double value) {
    return int(std::lround(value));
}

// A row of a label and an integer slider; hiding the row hides both.
QWidget* makeSoundSliderRow(QWidget* parent, const QString& text, int labelWidth,
                            SliderEdit*& slider, int min, int max, int value) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* label = new QLabel(text, row);
    label->setFixedWidth(labelWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Written through the reference parameter, so callers pass the member itself and it is set
    // once the call returns. The starting value doubles as the default: volume runs from 0 to 120
    // and defaults to 85.
    slider = makeSlider(row, {.min = double(min),
                              .max = double(max),
                              .value = double(value),
                              .defaultValue = double(value),
                              .input = 2});
    slider->setSizePolicy(QSizePolicy::Expanding, slider->sizePolicy().verticalPolicy());
    slider->setMinimumWidth(80);
    {
        // Keeps setting the start value from counting as an edit.
        const QSignalBlocker blocker(slider);
        slider->setValue(value);
    }
    layout->addWidget(label);
    // The label has a fixed width, so the stretch gives the slider whatever width remains. Rows
    // with equal label widths line up.
    layout->addWidget(slider, 1);
    return row;
}

// Comes back with an empty vertical layout; callers append rows through group->layout().
QGroupBox* makeSoundGroup(QWidget* parent, const QString& title) {
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 8, 6, 6);
    layout->setSpacing(4);
    return group;
}

QPushButton* makePlayButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setIcon(deferredIcon(QStringLiteral(":/Resources/play.svg")));
    button->setIconSize(QSize(14, 14));
    button->setMaximumSize(18, 18);
    button->setContentsMargins(2, 2, 2, 2);
    // A free function has no tr() of its own; borrowing the one of Properties keeps the text in
    // that translation context.
    button->setToolTip(Properties::tr("Play or stop the sound"));
    return button;
}

QPushButton* makeTextButton(QWidget* parent, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setStyleSheet(QStringLiteral("padding: 4;"));
    button->setContentsMargins(0, 0, 0, 0);
    return button;
}

} // namespace

// Also wires the sound service, which serves both sets of controls. Those connections are made
// here, once, and their slots skip a fade widget that does not exist yet, so they work before and
// after the page is built.
void Properties::buildFrameSoundGroup() {
    // The clip preview's playhead on both fade widgets, as the sound service says.
    SoundService& sound = Hub::instance()->sound();
    connect(&sound, &SoundService::previewPositionChanged, this, &Properties::setSoundPlayPosition);
    connect(&sound, &SoundService::previewEnded, this, &Properties::clearSoundPlayPosition);
    connect(&sound, &SoundService::allSoundsStopped, this, &Properties::stopSoundPreviews);

    // The compact group under the pages: the frame's sound.
    frameSoundGroup = new QGroupBox(tr("Sound"), this);
    auto* frameLayout = new QVBoxLayout(frameSoundGroup);
    frameSoundNameLabel = new QLabel(tr("Custom Label"), frameSoundGroup);
    auto* frameFileRow = new QHBoxLayout;
    frameFileRow->setContentsMargins(0, 0, 0, 0);
    frameChooseSoundButton = makeTextButton(frameSoundGroup, tr("Choose"));
    frameClearSoundButton = makeTextButton(frameSoundGroup, tr("Clear"));
    frameFileRow->addWidget(frameChooseSoundButton);
    frameFileRow->addWidget(frameClearSoundButton);
    frameVolumeRow =
        makeSoundSliderRow(frameSoundGroup, tr("Volume"), 64, frameVolumeSlider, 0, 120, 85);
    auto* framePlayRow = new QHBoxLayout;
    framePlayRow->setContentsMargins(0, 0, 0, 0);
    frameSoundPlayButton = makePlayButton(frameSoundGroup);
    frameSoundFadeWidget = new SoundFadeWidget(frameSoundGroup);
    framePlayRow->addWidget(frameSoundPlayButton, 0, Qt::AlignVCenter);
    framePlayRow->addWidget(frameSoundFadeWidget, 1);
    frameLayout->addWidget(frameSoundNameLabel);
    frameLayout->addLayout(frameFileRow);
    frameLayout->addWidget(frameVolumeRow);
    frameLayout->addLayout(framePlayRow);
    // The placeholder text is not meant to be seen; soundChanged() and updateSound() set the real
    // text and then show the label.
    frameSoundNameLabel->hide();

    connectSoundFileControls(frameSoundPlayButton, frameChooseSoundButton, frameClearSoundButton,
                             frameVolumeSlider, frameSoundFadeWidget);
    // Choose is not among the controls hidden here, so a sound can still be picked while there is
    // none.
    setSoundControlsVisible(false);
}

// Called once for each set of controls, with both sets sharing the same slots. The widgets must
// already exist.
void Properties::connectSoundFileControls(QPushButton* play, QPushButton* choose,
                                          QPushButton* clear, SliderEdit* volume,
                                          SoundFadeWidget* fades) {
    connect(play, &QPushButton::clicked, this, &Properties::playSoundPressed);
    connect(choose, &QPushButton::released, this, &Properties::showAudioLibrary);
    connect(clear, &QPushButton::released, this, &Properties::clearAudio);
    connect(volume, &SliderEdit::valueChanged, this, &Properties::volumeControlChanged);
    // The page's fades and the frame group's mirror each other.
    connect(fades, &SoundFadeWidget::fadesChanged, this,
            [this, fades](int fadeIn, int fadeOut, int rampIn, int rampOut, bool dragging) {
                // The members are read when the signal arrives, not when it is connected. A frame
                // widget connected before the page exists therefore finds the page's widget once
                // it has been built, and until then other is null and the mirroring is skipped.
                if (SoundFadeWidget* other =
                        fades == soundFadeWidget ? frameSoundFadeWidget : soundFadeWidget) {
                    // Without the blocker the mirrored widget would emit fadesChanged itself and
                    // send the change back.
                    const QSignalBlocker blocker(other);
                    other->setFades(fadeIn, fadeOut, rampIn, rampOut);
                }
                // The mirror follows during the drag, but the clip hears of the fades only when
                // the drag is over.
                if (!dragging)
                    emit soundFadesChangedSignal(fadeIn, fadeOut, rampIn, rampOut);
            });
}

void Properties::buildSoundPage() {
    QWidget* content = m_pageContents[SoundPage];
    // Valid only as long as the page's content widget is set up with a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(content->layout());
    soundEmptyLabel = new QLabel(tr("No sound selected"), content);
    soundEmptyLabel->setWordWrap(true);
    soundNameLabel = new QLabel(tr("Custom Label"), content);
    auto* fileRow = new QHBoxLayout;
    fileRow->setContentsMargins(0, 0, 0, 0);
    chooseSoundButton = makeTextButton(content, tr("Choose"));
    clearSoundButton = makeTextButton(content, tr("Clear"));
    fileRow->addWidget(chooseSoundButton);
    fileRow->addWidget(clearSoundButton);
    volumeRow = makeSoundSliderRow(content, tr("Volume"), 64, volumeSlider, 0, 120, 85);
    auto* playRow = new QHBoxLayout;
    playRow->setContentsMargins(0, 0, 0, 0);
    soundPlayButton = makePlayButton(content);
    soundFadeWidget = new SoundFadeWidget(content);
    playRow->addWidget(soundPlayButton, 0, Qt::AlignVCenter);
    playRow->addWidget(soundFadeWidget, 1);
    pitchRow = makeSoundSliderRow(content, tr("Pitch"), 76, pitchSlider, -12, 12, 0);
    speedRow = makeSoundSliderRow(content, tr("Speed"), 76, speedSlider, 50, 200, 100);
    toneRow = makeSoundSliderRow(content, tr("Tone"), 76, toneSlider, -12, 12, 0);
    delayGroup = makeSoundGroup(content, tr("Delay"));
    delayGroup->layout()->addWidget(
        makeSoundSliderRow(delayGroup, tr("Time"), 64, delayTimeSlider, 0, 1500, 0));
    delayGroup->layout()->addWidget(
        makeSoundSliderRow(delayGroup, tr("Feedback"), 64, delayFeedbackSlider, 0, 90, 45));
    delayGroup->layout()->addWidget(
        makeSoundSliderRow(delayGroup, tr("Mix"), 64, delayMixSlider, 0, 100, 35));
    reverbGroup = makeSoundGroup(content, tr("Reverb"));
    reverbGroup->layout()->addWidget(
        makeSoundSliderRow(reverbGroup, tr("Amount"), 64, reverbAmountSlider, 0, 100, 0));
    reverbGroup->layout()->addWidget(
        makeSoundSliderRow(reverbGroup, tr("Decay"), 64, reverbDecaySlider, 0, 100, 50));
    reverbGroup->layout()->addWidget(
        makeSoundSliderRow(reverbGroup, tr("Size"), 64, reverbSizeSlider, 50, 150, 100));
    panGroup = makeSoundGroup(content, tr("Pan"));
    panGroup->layout()->addWidget(
        makeSoundSliderRow(panGroup, tr("Start"), 64, panStartSlider, -100, 100, 0));
    panGroup->layout()->addWidget(
        makeSoundSliderRow(panGroup, tr("End"), 64, panEndSlider, -100, 100, 0));
    layout->addWidget(soundEmptyLabel);
    layout->addWidget(soundNameLabel);
    layout->addLayout(fileRow);
    layout->addWidget(volumeRow);
    layout->addLayout(playRow);
    for (QWidget* widget : {pitchRow, speedRow, toneRow})
        layout->addWidget(widget);
    for (QGroupBox* group : {delayGroup, reverbGroup, panGroup})
        layout->addWidget(group);
    // Takes up the spare height, so the rows stay packed at the top.
    layout->addStretch(1);

    connectSoundFileControls(soundPlayButton, chooseSoundButton, clearSoundButton, volumeSlider,
                             soundFadeWidget);
    // The effects go to the clip once, on release.
    const auto onRelease = [this](SliderEdit* slider, auto emitValue) {
        // The reported value is ignored: emitValue reads the sliders itself, which lets one
        // callback serve a whole group. It is captured by copy because the connection outlives
        // this function.
        connect(slider, &SliderEdit::valueChanged, this, [emitValue](double, bool dragging) {
            if (!dragging)
                emitValue();
        });
    };
    onRelease(pitchSlider, [this] { emit pitchChangedSignal(rounded(pitchSlider->editValue())); });
    onRelease(speedSlider, [this] { emit speedChangedSignal(rounded(speedSlider->editValue())); });
    onRelease(toneSlider, [this] { emit toneChangedSignal(rounded(toneSlider->editValue())); });
    // Sends the three values together even when one slider moved, so the receiver gets a complete
    // setting. Releasing Time at 300 with the others at their defaults sends 300, 45, 35.
    const auto emitDelay = [this] {
        emit delayChangedSignal(rounded(delayTimeSlider->editValue()),
                                rounded(delayFeedbackSlider->editValue()),
                                rounded(delayMixSlider->editValue()));
    };
    const auto emitReverb = [this] {
        emit reverbChangedSignal(rounded(reverbAmountSlider->editValue()),
                                 rounded(reverbDecaySlider->editValue()),
                                 rounded(reverbSizeSlider->editValue()));
    };
    // Start and End travel as a pair: moving Start to -100 while End rests at 0 sends -100, 0.
    const auto emitPan = [this] {
        emit panChangedSignal(rounded(panStartSlider->editValue()),
                              rounded(panEndSlider->editValue()));
    };
    // The list copies the pointers as they are now, so the loops must come after the rows that
    // create these sliders.
    for (SliderEdit* slider : {delayTimeSlider, delayFeedbackSlider, delayMixSlider})
        onRelease(slider, emitDelay);
    for (SliderEdit* slider : {reverbAmountSlider, reverbDecaySlider, reverbSizeSlider})
        onRelease(slider, emitReverb);
    for (SliderEdit* slider : {panStartSlider, panEndSlider})
        onRelease(slider, emitPan);
    // The refresh that follows the first show fills the page.
    setAllVisible({soundPlayButton, volumeRow, soundFadeWidget, clearSoundButton, soundNameLabel},
                  false);
    setSoundEffectControlsVisible(false);
}

// The frame's name label is left out on purpose of this list: it also carries the "No sound
// selected" text, so callers show it themselves. On the page soundEmptyLabel has that role, and
// the name label can be hidden with the rest.
void Properties::setSoundControlsVisible(bool visible) {
    setAllVisible(
        {frameSoundPlayButton, frameVolumeRow, frameSoundFadeWidget, frameClearSoundButton},
        visible);
    if (soundPageBuilt())
        setAllVisible(
            {soundPlayButton, volumeRow, soundFadeWidget, clearSoundButton, soundNameLabel},
            visible);
}

void Properties::setSoundEffectControlsVisible(bool visible) {
    if (!soundPageBuilt())
        return;
    setAllVisible({pitchRow, speedRow, toneRow, delayGroup, reverbGroup, panGroup}, visible);
    // The empty notice is the inverse of the effects: exactly one of the two is asked to show.
    soundEmptyLabel->setVisible(!visible);
}

// Takes a newly picked path, or an empty one to clear. Returns true when the sound was set or
// cleared and false when the file was refused, in which case labels, controls and clip stay as
// they were.
bool Properties::soundChanged(const QString& path) {
    Hub* hub = Hub::instance();
    // Happens before the path is checked, so a refused file stops playback too.
    hub->sound().stopAllSounds();
    if (path.isEmpty()) {
        // Clearing: the empty state, and the clip goes.
        frameSoundNameLabel->setText(tr("No sound selected"));
        frameSoundNameLabel->show();
        setSoundControlsVisible(false);
        setSoundEffectControlsVisible(false);
        emit soundChangedSignal(QString());
        return true;
    }
    const QFileInfo file(path);
    // Anything but an existing WAV is refused here, never taken for a
    // clear: the selected clip stays.
    if (!file.isFile() || file.suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) != 0)
        return false;
    // baseName() ends at the first dot: "door.wav" shows as "door", and so does "door.take2.wav".
    const QString name = file.baseName();
    frameSoundNameLabel->setText(name);
    frameSoundNameLabel->show();
    if (soundPageBuilt())
        soundNameLabel->setText(name);
    setSoundControlsVisible(true);
    setSoundEffectControlsVisible(true);
    // Emitted last, so a directly connected slot finds the panel already showing the new sound.
    emit soundChangedSignal(path);
    return true;
}

void Properties::clearAudio() {
    soundChanged(QString());
}

void Properties::showAudioLibrary() {
    // The dialog is made when the user first asks for it.
    if (!m_audioLibrary) {
        m_audioLibrary = new AudioLibrary(createDefaultAudioInput, this);
        // Connected in the same branch that creates the dialog. Doing it on each show would add a
        // connection every time, and one pick would then run soundChanged() repeatedly.
        connect(m_audioLibrary, &AudioLibrary::useSound, this,
                [this](const QString& path) { soundChanged(path); });
    }
    m_audioLibrary->show();
}

// Acts as a toggle. A preview that is still starting counts as playing, so a quick second press
// cancels it instead of asking for another.
void Properties::playSoundPressed() {
    Hub* hub = Hub::instance();
    SoundService& sound = hub->sound();
    if (sound.isFrameSoundPreviewPlaying() || sound.isFrameSoundPreviewStarting())
        sound.stopFrameSoundPreview();
    else
        sound.previewSoundClip(sound.currentSoundClipId());
}

// Serves both volume sliders. sender() names the one being moved, so only the other is rewritten:
// dragging the frame slider to 84.6 puts 85 in the page slider and leaves the dragged one alone.
// The volume signal waits for the end of the drag.
void Properties::volumeControlChanged(double value, bool dragging) {
    const int volume = rounded(value);
    syncVolumeSliders(volume, sender());
    if (!dragging)
        emit volumeChangedSignal(volume);
}

void Properties::syncVolumeSliders(int value, QObject* source) {
    for (SliderEdit* slider : {volumeSlider, frameVolumeSlider}) {
        // The page's slider is null until the page is built. A null source matches no existing
        // slider, so both get the value.
        if (!slider || slider == source)
            continue;
        // The earlier blocking state is restored instead of being set to false, so a slider that
        // was already blocked stays blocked.
        const bool wasBlocked = slider->blockSignals(true);
        slider->setValue(value);
        slider->blockSignals(wasBlocked);
    }
}

void Properties::updateVolume(int value) {
    syncVolumeSliders(value, nullptr);
}

// Shows the state of a clip without emitting a change. The displayed name is the label if there is
// one, then "audio.wav" for a project asset, then the file name with its extension.
void Properties::updateSound(const QString& path, const QString& label) {
    const bool asset = isProjectAssetRef(path);
    const QString resolved = asset ? QString() : resolveSoundPath(path);
    // A project asset counts as present without a file lookup. Any other path must resolve to
    // something; if it does not, the panel shows the same empty state as for an empty path.
    const bool present = !path.isEmpty() && (asset || !resolved.isEmpty());
    if (present) {
        const QString name = !label.isEmpty() ? label
                             : asset          ? QStringLiteral("audio.wav")
                                              : QFileInfo(resolved).fileName();
        if (soundPageBuilt())
            soundNameLabel->setText(name);
        frameSoundNameLabel->setText(name);
        frameSoundNameLabel->show();
    } else {
        // The page's name label keeps its old text, which does not show because
        // setSoundControlsVisible(false) hides it below.
        frameSoundNameLabel->setText(tr("No sound selected"));
        frameSoundNameLabel->show();
    }
    setSoundControlsVisible(present);
    setSoundEffectControlsVisible(present);
}

// Before the page exists the value is dropped, not stored, so the page depends on a refresh after
// it is built. The same holds for the other effect updates below.
void Properties::updateSoundPitch(int value) {
    if (!soundPageBuilt())
        return;
    setValueQuietly(pitchSlider, value);
}

void Properties::updateSoundSpeed(int value) {
    if (!soundPageBuilt())
        return;
    setValueQuietly(speedSlider, value);
}

void Properties::updateSoundTone(int value) {
    if (!soundPageBuilt())
        return;
    setValueQuietly(toneSlider, value);
}

// Takes the values in the order in which delayChangedSignal sends them.
void Properties::updateSoundDelay(int time, int feedback, int mix) {
    if (!soundPageBuilt())
        return;
    setValueQuietly(delayTimeSlider, time);
    setValueQuietly(delayFeedbackSlider, feedback);
    setValueQuietly(delayMixSlider, mix);
}

void Properties::updateSoundReverb(int amount, int decay, int size) {
    if (!soundPageBuilt())
        return;
    setValueQuietly(reverbAmountSlider, amount);
    setValueQuietly(reverbDecaySlider, decay);
    setValueQuietly(reverbSizeSlider, size);
}

void Properties::updateSoundPan(int start, int end) {
    if (!soundPageBuilt())
        return;
    setValueQuietly(panStartSlider, start);
    setValueQuietly(panEndSlider, end);
}

void Properties::updateSoundFades(int fadeInMs, int fadeOutMs, int durationMs,
                                  const TSoundTrack* track, int fadeInRampMs, int fadeOutRampMs) {
    for (SoundFadeWidget* fades : {soundFadeWidget, frameSoundFadeWidget}) {
        if (!fades)
            continue;
        // An unblocked fadesChanged would be treated as a user edit: mirrored to the other widget
        // and sent on as soundFadesChangedSignal.
        const QSignalBlocker blocker(fades);
        fades->setDurationMs(durationMs);
        fades->setSoundTrack(track);
        fades->setFades(fadeInMs, fadeOutMs, fadeInRampMs, fadeOutRampMs);
    }
}

void Properties::setSoundPlayPosition(int ms) {
    for (SoundFadeWidget* fades : {soundFadeWidget, frameSoundFadeWidget})
        if (fades)
            fades->setPlayheadMs(ms);
}

void Properties::clearSoundPlayPosition() {
    for (SoundFadeWidget* fades : {soundFadeWidget, frameSoundFadeWidget})
        if (fades)
            fades->clearPlayhead();
}

// Bound to the service's allSoundsStopped. The library dialog is created on first use, so there
// may be no preview of its own to stop.
void Properties::stopSoundPreviews() {
    clearSoundPlayPosition();
    if (m_audioLibrary)
        m_audioLibrary->stopPreview();
}
