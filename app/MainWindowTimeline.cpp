/*
 * Switches between the classic and advanced timelines and manages the height of the timeline pane
 * in the main splitter. The advanced and character workspaces (mode 2) each have a remembered
 * height, while clip editing and workspace switches hold a height in a member with a pending flag.
 * timelineLimitsChanged places such a held height once the timeline's limits have changed. Classic
 * mode uses the minimum height and locks the splitter handle.
 */
#include "app/MainWindow.h"

#include "app/ClipEditActions.h"
#include "core/Commands.h"
#include "core/Hub.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "panels/Controls.h"
#include "panels/Properties.h"
#include "panels/Toolbar.h"
#include "project/ProjectFileService.h"
#include "timeline/Timeline.h"
#include "widgets/ProjectPrompt.h"

#include <QAction>
#include <QSignalBlocker>
#include <QSplitter>

#include <cstdlib>
#include <set>

namespace {

const QString advancedHeightKey = QStringLiteral("timeline/advancedheight");
const QString characterHeightKey = QStringLiteral("timeline/characterheight");

// A background key that only repeats the plain white page.
bool isPlainBackgroundKey(const BackgroundKey& key) {
    const QColor first =
        key.paint.stops.empty() ? QColor(255, 255, 255, 255) : key.paint.firstColor();
    // A gradient with two or more stops counts as a real background even when its first colour is
    // white.
    return key.backgroundId == -1 && key.paint.stops.size() <= 1 &&
           first == QColor(255, 255, 255, 255);
}

} // namespace

// Returns the reason why classic mode is impossible, or an empty string when it is possible. The
// first failing check decides the message.
QString MainWindow::classicTimelineRefusal() const {
    const Hub* hub = Hub::instance();
    if (hub->layers.size() >= 2)
        return tr("The classic timeline does not support multiple layers.\n"
                  "Remove all layers except one before switching.");
    if (hub->frames().hasClipOnlyChangeKeys())
        return tr("This scene has clip changes placed between keyframes (shown as diamonds on "
                  "the advanced timeline).\n\nThe classic timeline can't display those. Remove "
                  "them, or turn them into full keyframes, before switching.");
    // Property keys must fall on frames that hold a key of the current layer. With keys at 5 and
    // 10, a camera key at 7 refuses the switch, while a plain white background key at 7 does not.
    std::set<int> keyFrames;
    const int keyCount = hub->frames().getMaxKeyCount();
    for (int i = 0; i < keyCount; ++i)
        keyFrames.insert(hub->frames().keyAtIndex(hub->currentLayer, i));
    const PropKeyframes& props = hub->propKeyframes;
    for (const int frame : props.keyedFrames()) {
        const auto background = props.backgroundKeys.find(frame);
        const bool counts =
            props.hasCameraKey(frame) || props.soundKeys.count(frame) > 0 ||
            props.hasFxKey(frame) || props.hasWindKey(frame) ||
            (background != props.backgroundKeys.end() && !isPlainBackgroundKey(background->second));
        if (counts && keyFrames.count(frame) == 0)
            return tr("One or more camera, sound, background, FX, or wind properties are set on "
                      "frames that don't align with a keyframe.\n\nMove or remove those "
                      "properties before switching to the classic timeline.");
    }
    return {};
}

// Returns whether the requested mode took effect. Only a validated request for classic can be
// turned down; it then shows the reason and applies advanced instead. Without validation neither
// the check nor the playhead snap takes place.
bool MainWindow::setAdvancedTimeline(bool advanced, bool validate) {
    bool mode = advanced;
    if (validate && !advanced) {
        const QString refusal = classicTimelineRefusal();
        if (refusal.isEmpty()) {
            snapPlayheadToKey();
        } else {
            mode = true;
            ProjectPrompt warning;
            warning.kind = ProjectPrompt::Warning;
            warning.title = tr("Cannot switch to Classic Timeline");
            warning.text = refusal;
            Hub::instance()->projectFiles().runProjectPrompt(warning);
        }
    }
    if (QAction* timelineSwitch = Commands::instance()->find(QStringLiteral("advanced_timeline"))) {
        // The check mark must follow the mode in force, also after a refusal, without emitting a
        // signal that could start another switch.
        const QSignalBlocker blocker(timelineSwitch);
        timelineSwitch->setChecked(mode);
    }
    m_timeline->setAdvanced(mode);
    Hub::instance()->playback().timelineMode =
        mode ? PlaybackService::TimelineMode::Advanced : PlaybackService::TimelineMode::Classic;
    if (m_controls)
        m_controls->setAdvancedTimelineMode(mode);
    if (m_properties)
        m_properties->setAdvancedMode(mode);
    applyTimelineHeight();
    // The mode in force is stored, so a refused request for classic saves advanced.
    updateSettingBool(QStringLiteral("timeline/advancedmode"), mode);
    return mode == advanced;
}

void MainWindow::toggleAdvancedTimeline() {
    if (QAction* timelineSwitch = Commands::instance()->find(QStringLiteral("advanced_timeline")))
        setAdvancedTimeline(timelineSwitch->isChecked(), true);
}

// Moves a playhead that stands between keys, or after the last one, onto a key. What setFrame
// receives here is the index of the key, not its frame number.
void MainWindow::snapPlayheadToKey() {
    Hub* hub = Hub::instance();
    const int keyCount = hub->frames().getMaxKeyCount();
    if (keyCount == 0)
        return;
    const int layer = hub->currentLayer;
    const int playhead = hub->playback().playhead;
    if (playhead > hub->frames().keyAtIndex(layer, keyCount - 1)) {
        hub->playback().setFrame(keyCount - 1, false);
        return;
    }
    const KeyPosition owner = hub->frames().findKeyForFrame(playhead, layer, true);
    // No owning key, or an offset of 0 because the playhead already stands on its key, leaves
    // nothing to move.
    if (owner.key < 0 || owner.offset <= 0)
        return;
    // With keys at 10 and 20, a playhead at 15 compares 5 < 5 and stays with the key at 10; at 16
    // it compares 4 < 6 and goes to the one at 20.
    int index = hub->frames().keyIndexOf(layer, owner.key);
    if (index < 0)
        return;
    // Inside a tween span: the nearer key, the earlier one on a tie.
    if (index + 1 < keyCount &&
        std::abs(hub->frames().keyAtIndex(layer, index + 1) - playhead) < playhead - owner.key)
        ++index;
    hub->playback().setFrame(index, false);
}

namespace {

// The splitter's two panes together; its height when the panes have no size
// yet; 0 when neither is known.
int splitterTotal(const QSplitter& splitter) {
    const QList<int> sizes = splitter.sizes();
    if (sizes.size() < 2)
        return 0;
    const int total = sizes[0] + sizes[1];
    return total > 0 ? total : std::max(0, splitter.height());
}

} // namespace

// Sets the pane from the current mode without storing anything. In advanced mode the remembered
// height comes first, then the stored advanced height, then the size hint.
void MainWindow::applyTimelineHeight() {
    if (!m_mainSplitter || !m_timeline)
        return;
    const bool advanced = m_timeline->isAdvanced();
    if (QSplitterHandle* handle = m_mainSplitter->handle(1))
        handle->setEnabled(advanced);
    const int total = splitterTotal(*m_mainSplitter);
    if (total <= 0)
        return;
    int height = m_timeline->minimumHeight();
    if (advanced) {
        int wanted = 0;
        // A character workspace that has no height of its own yet falls through to the stored
        // advanced height below.
        if (m_workspaceMode == 2) {
            loadCharacterTimelineHeight();
            wanted = m_characterTimelineHeight;
        } else {
            wanted = std::max(0, m_advancedTimelineHeight);
        }
        if (wanted <= 0)
            wanted = getSettingInt(advancedHeightKey);
        if (wanted <= 0)
            wanted = m_timeline->sizeHint().height();
        // The minimum is applied last and wins over a smaller maximum. With limits 120 and 400, a
        // wish for 500 gives 400, and the upper pane takes the rest.
        height =
            std::max(m_timeline->minimumHeight(), std::min(m_timeline->maximumHeight(), wanted));
    }
    m_mainSplitter->setSizes({total - height, height});
}

void MainWindow::storeTimelineHeight(int height, bool character) {
    if (character) {
        m_characterTimelineHeight = height;
        // Marked as loaded so that a later lazy read cannot replace this height with the setting.
        m_characterTimelineHeightLoaded = true;
        updateSettingInt(characterHeightKey, height);
    } else {
        m_advancedTimelineHeight = height;
        updateSettingInt(advancedHeightKey, height);
    }
}

void MainWindow::timelineSplitterMoved() {
    // While a height is held for clip editing, dragging the splitter must not overwrite the height
    // the user had before it.
    if (m_clipEditTimelineHeight > 0 || !m_timeline || !m_timeline->isAdvanced())
        return;
    const int height = m_mainSplitter->sizes().value(1);
    if (height > 0)
        storeTimelineHeight(height, m_workspaceMode == 2);
}

void MainWindow::rememberTimelineHeight(bool character) {
    if (!m_timeline || !m_timeline->isAdvanced())
        return;
    // The height held from before clip editing takes precedence over the pane's present one, which
    // belongs to the editing session.
    int height = m_clipEditTimelineHeight;
    if (height <= 0) {
        if (!m_mainSplitter)
            return;
        height = m_mainSplitter->sizes().value(1);
    }
    if (height <= 0)
        return;
    // An unchanged height is not written again, but a character height counts as known only once
    // it has been loaded or stored.
    if (character ? height == m_characterTimelineHeight && m_characterTimelineHeightLoaded
                  : height == m_advancedTimelineHeight)
        return;
    storeTimelineHeight(height, character);
}

void MainWindow::loadCharacterTimelineHeight() {
    if (m_characterTimelineHeightLoaded)
        return;
    // Set before the read, so a missing or zero setting is looked up just once.
    m_characterTimelineHeightLoaded = true;
    const int stored = getSettingInt(characterHeightKey);
    if (stored > 0)
        m_characterTimelineHeight = stored;
}

// Places a held height and stores the clamped result. False means the splitter has no size yet,
// and the callers then keep their height and pending flag for another try.
bool MainWindow::putTimelineHeight(int height, bool character) {
    const int total = splitterTotal(*m_mainSplitter);
    if (total <= 0)
        return false;
    // The splitter's total is the outermost bound, so a total of 300 gives 300 even when the
    // minimum is 350.
    const int placed = std::min(total, std::max(m_timeline->minimumHeight(),
                                                std::min(m_timeline->maximumHeight(), height)));
    m_mainSplitter->setSizes({total - placed, placed});
    storeTimelineHeight(placed, character);
    return true;
}

void MainWindow::applyClipEditTimelineHeight() {
    if (m_clipEditTimelineHeight <= 0 || !m_mainSplitter || !m_timeline ||
        !m_timeline->isAdvanced()) {
        // Outside advanced mode there is nothing to restore, so the held height is dropped rather
        // than kept for later.
        m_clipEditTimelineHeight = 0;
        m_clipEditHeightPending = false;
        return;
    }
    // The workspace noted when editing began decides which of the two heights is stored, even if
    // the workspace has changed since.
    if (!putTimelineHeight(m_clipEditTimelineHeight, m_clipEditWorkspace == 2))
        return;
    m_clipEditTimelineHeight = 0;
    m_clipEditHeightPending = false;
}

void MainWindow::applyWorkspaceTimelineHeight() {
    if (m_switchTimelineHeight <= 0 || !m_mainSplitter || !m_timeline ||
        !m_timeline->isAdvanced()) {
        m_switchTimelineHeight = 0;
        m_switchHeightPending = false;
        return;
    }
    if (!putTimelineHeight(m_switchTimelineHeight, m_switchHeightForCharacter))
        return;
    m_switchTimelineHeight = 0;
    m_switchHeightPending = false;
    // A completed workspace switch also discards a height held from clip editing, which would
    // otherwise be put over the new one later.
    m_clipEditTimelineHeight = 0;
    m_clipEditHeightPending = false;
}

void MainWindow::timelineLimitsChanged() {
    if (!m_mainSplitter || !m_timeline || !m_timeline->isAdvanced())
        return;
    // Clip editing's held height goes first, and a switch height only when its target workspace is
    // the active one; otherwise it stays pending and the plain limit check runs.
    if (m_clipEditHeightPending) {
        applyClipEditTimelineHeight();
        return;
    }
    const bool character = Hub::instance()->characterCommands().characterWorkspaceActive;
    if (m_switchHeightPending && character == m_switchHeightForCharacter) {
        applyWorkspaceTimelineHeight();
        return;
    }
    const QList<int> sizes = m_mainSplitter->sizes();
    if (sizes.size() < 2)
        return;
    const int maximum = m_timeline->maximumHeight();
    // Panes of 500 and 300 with a maximum of 200 become 600 and 200, so the total is kept.
    if (sizes[1] <= maximum)
        return;
    // Fewer rows only lower the pane; the height the user chose stays stored
    // for when the rows come back.
    m_mainSplitter->setSizes({sizes[0] + sizes[1] - maximum, maximum});
}

// Saves the height of the workspace being left and notes the one for the workspace being entered.
// Only changes into or out of mode 2 matter, as the other modes share the advanced height. The
// splitter is not moved here; applyWorkspaceTimelineHeight does that.
void MainWindow::handOffTimelineHeight(int oldMode, int newMode) {
    if (oldMode == newMode || (oldMode != 2 && newMode != 2))
        return;
    if (!m_timeline || !m_timeline->isAdvanced()) {
        m_switchTimelineHeight = 0;
        m_switchHeightPending = false;
        return;
    }
    // Loaded before anything is remembered, so that the comparison and the target below work with
    // the stored character height.
    loadCharacterTimelineHeight();
    rememberTimelineHeight(oldMode == 2);
    const bool enteringCharacter = newMode == 2;
    if (!enteringCharacter && m_advancedTimelineHeight <= 0)
        m_advancedTimelineHeight = std::max(0, getSettingInt(advancedHeightKey));
    const int target = enteringCharacter ? m_characterTimelineHeight : m_advancedTimelineHeight;
    m_switchTimelineHeight = std::max(0, target);
    m_switchHeightForCharacter = enteringCharacter;
    // A target of 0 means no height is known, so nothing is left pending.
    m_switchHeightPending = target > 0;
}

void MainWindow::setClipEditMode(bool editing) {
    // The camera shoots the scene, not a clip's inside.
    if (m_toolsBar)
        m_toolsBar->setCameraToolVisible(
            !editing && !Hub::instance()->characterCommands().characterWorkspaceActive);
    setClipEditActions(editing);
    // The height is captured only on the first entry, so this has to be called before
    // clipEditActive is set. A later call while editing finds a held height and keeps it.
    if (editing && m_clipEditTimelineHeight < 1 && !Hub::instance()->clips().clipEditActive &&
        m_mainSplitter && m_timeline && m_timeline->isAdvanced()) {
        const int height = m_mainSplitter->sizes().value(1);
        if (height > 0) {
            m_clipEditWorkspace = m_workspaceMode;
            m_clipEditTimelineHeight = height;
        }
        applyTimelineHeight();
        return;
    }
    applyTimelineHeight();
    if (editing)
        return;
    if (m_timeline && m_timeline->isAdvanced() && m_clipEditTimelineHeight >= 1) {
        // Leaving only marks the height as pending; it is placed by applyClipEditTimelineHeight,
        // for instance when the timeline's limits next change.
        m_clipEditHeightPending = true;
    } else {
        m_clipEditTimelineHeight = 0;
        m_clipEditHeightPending = false;
    }
}
