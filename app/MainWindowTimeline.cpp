#include "app/MainWindow.h"

#include "core/Commands.h"
#include "core/Director.h"
#include "project/ProjectPrompt.h"
#include "timeline/Timeline.h"

#include <QAction>
#include <QSignalBlocker>
#include <QSplitter>

#include <cstdlib>
#include <set>

namespace {

const QString advancedHeightKey = QStringLiteral("timeline/advancedheight");

// A background key that only repeats the plain white page.
bool isPlainBackgroundKey(const BackgroundKey& key) {
    const QColor first =
        key.paint.stops.empty() ? QColor(255, 255, 255, 255) : key.paint.firstColor();
    return key.backgroundId == -1 && key.paint.stops.size() <= 1 &&
           first == QColor(255, 255, 255, 255);
}

} // namespace

QString MainWindow::classicTimelineRefusal() const {
    const Director* director = Director::instance();
    if (director->layers.size() >= 2)
        return tr("The classic timeline does not support multiple layers.\n"
                  "Remove all layers except one before switching.");
    if (director->hasClipOnlyChangeKeys())
        return tr("This scene has clip changes placed between keyframes (shown as diamonds on "
                  "the advanced timeline).\n\nThe classic timeline can't display those. Remove "
                  "them, or turn them into full keyframes, before switching.");
    std::set<int> keyFrames;
    const int keyCount = director->getMaxKeyCount();
    for (int i = 0; i < keyCount; ++i)
        keyFrames.insert(director->keyAtIndex(director->currentLayer, i));
    const PropKeyframes& props = director->propKeyframes;
    for (const int frame : props.keyedFrames()) {
        const auto background = props.backgroundKeys.find(frame);
        const bool counts = props.hasCameraKey(frame) || props.soundKeys.count(frame) > 0 ||
                            props.hasFxKey(frame) || props.hasWindKey(frame) ||
                            (background != props.backgroundKeys.end() &&
                             !isPlainBackgroundKey(background->second));
        if (counts && keyFrames.count(frame) == 0)
            return tr("One or more camera, sound, background, FX, or wind properties are set on "
                      "frames that don't align with a keyframe.\n\nMove or remove those "
                      "properties before switching to the classic timeline.");
    }
    return {};
}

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
            Director::instance()->runProjectPrompt(warning);
        }
    }
    if (QAction* timelineSwitch = Commands::instance()->find(QStringLiteral("advanced_timeline"))) {
        const QSignalBlocker blocker(timelineSwitch);
        timelineSwitch->setChecked(mode);
    }
    m_timeline->setAdvanced(mode);
    applyTimelineHeight();
    updateSettingBool(QStringLiteral("timeline/advancedmode"), mode);
    return mode == advanced;
}

void MainWindow::toggleAdvancedTimeline() {
    if (QAction* timelineSwitch = Commands::instance()->find(QStringLiteral("advanced_timeline")))
        setAdvancedTimeline(timelineSwitch->isChecked(), true);
}

void MainWindow::snapPlayheadToKey() {
    Director* director = Director::instance();
    const int keyCount = director->getMaxKeyCount();
    if (keyCount == 0)
        return;
    const int layer = director->currentLayer;
    const int playhead = director->playhead;
    if (playhead > director->keyAtIndex(layer, keyCount - 1)) {
        director->setFrame(keyCount - 1, false);
        return;
    }
    const KeyPosition owner = director->findKeyForFrame(playhead, layer, true);
    if (owner.key < 0 || owner.offset <= 0)
        return;
    int index = director->keyIndexOf(layer, owner.key);
    if (index < 0)
        return;
    // Inside a tween span: the nearer key, the earlier one on a tie.
    if (index + 1 < keyCount &&
        std::abs(director->keyAtIndex(layer, index + 1) - playhead) < playhead - owner.key)
        ++index;
    director->setFrame(index, false);
}

void MainWindow::applyTimelineHeight() {
    if (!m_mainSplitter || !m_timeline)
        return;
    const bool advanced = m_timeline->isAdvanced();
    if (QSplitterHandle* handle = m_mainSplitter->handle(1))
        handle->setEnabled(advanced);
    QList<int> sizes = m_mainSplitter->sizes();
    if (sizes.size() < 2)
        return;
    int total = sizes[0] + sizes[1];
    if (total <= 0)
        total = m_mainSplitter->height();
    if (total <= 0)
        return;
    int height = m_timeline->minimumHeight();
    if (advanced) {
        int wanted = std::max(0, m_advancedTimelineHeight);
        if (wanted <= 0)
            wanted = getSettingInt(advancedHeightKey);
        if (wanted <= 0)
            wanted = m_timeline->sizeHint().height();
        height = std::max(m_timeline->minimumHeight(), std::min(m_timeline->maximumHeight(), wanted));
    }
    m_mainSplitter->setSizes({total - height, height});
}

void MainWindow::rememberTimelineHeight() {
    if (!m_timeline || !m_timeline->isAdvanced())
        return;
    const QList<int> sizes = m_mainSplitter->sizes();
    if (sizes.size() < 2 || sizes[1] <= 0)
        return;
    m_advancedTimelineHeight = sizes[1];
    updateSettingInt(advancedHeightKey, sizes[1]);
}
