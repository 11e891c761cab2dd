/*
 * Keeps the Morphs section of the panel in step with the selected clip and sends weight edits
 * back. updateMorphSection shows up to four channels as rows, each with a label and a bar, and
 * updateLookPad shares the same group box for the look pad. A bar's change goes to
 * onMorphWeightChanged, which previews while dragging and stores on release. The rows are cached
 * by channel name and rebuilt when the names change, except while a commit is running.
 */
#include "panels/Properties.h"

#include "core/Commands.h"
#include "core/Hub.h"
#include "core/clips/ClipService.h"
#include "core/figures/ClipSelectionContext.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/PlaybackService.h"
#include "morphs/MorphStopBar.h"
#include "morphs/MorphWeights.h"
#include "widgets/HeaderGroupBox.h"
#include "widgets/XYPadWidget.h"

#include <QAction>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The Morphs panel is open exactly while its action is checked.
bool morphsPanelVisible() {
    // A missing action counts as a closed panel.
    const QAction* toggle = Commands::instance()->find(QStringLiteral("morphs_panel_toggle"));
    return toggle && toggle->isChecked();
}

// The clip of the selected clip segment; null for none or an image group.
const Group* selectedClip(const Hub& hub, ClipSelectionContext& context) {
    // Also fills the context, whose layer, figure and segment ids the caller goes on to use. The
    // result points into hub.groups, so use it at once and do not keep it.
    hub.selection().resolveSelectionContext(context);
    if (!context.valid || context.isImageGroup)
        return nullptr;
    const int index = hub.clips().getGroupIndex(context.groupId);
    return index < 0 ? nullptr : &hub.groups[std::size_t(index)];
}

} // namespace

void Properties::updateMorphSection() {
    if (morphsPanelVisible()) {
        morphsGroup->hide();
        return;
    }
    Hub* hub = Hub::instance();
    ClipSelectionContext context;
    const Group* clip = selectedClip(*hub, context);
    const QStringList names = clip ? collectMorphChannelNames(*clip) : QStringList();
    if (names.isEmpty()) {
        morphsGroup->hide();
        return;
    }
    const QStringList shown = names.mid(0, 4);
    auto* layout = static_cast<QVBoxLayout*>(morphsGroup->layout());
    // Rebuilding deletes the bars, so it is put off while m_morphCommit is set: then a bar's own
    // signal is still being handled. The old rows are refreshed below instead.
    if (shown != m_shownMorphNames && !m_morphCommit) {
        for (const MorphRow& row : m_morphRows) {
            layout->removeWidget(row.row);
            row.row->hide();
            // Deletion waits for the event loop, hence the removal and hiding first, which clear
            // the row from view at once.
            row.row->deleteLater();
        }
        m_morphRows.clear();
        m_shownMorphNames = shown;
        // Rows go directly beneath the look pad, in channel order.
        int position = layout->indexOf(lookPad) + 1;
        for (const QString& name : shown) {
            MorphRow row{name, new QWidget(morphsGroup), nullptr, nullptr};
            auto* rowLayout = new QVBoxLayout(row.row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(0);
            row.label = new QLabel(name, row.row);
            row.bar = new MorphStopBar(row.row);
            row.bar->setShowStops(false);
            row.bar->setAccent(true);
            connect(row.bar, &MorphStopBar::valueChanged, this,
                    [this, name](double value, bool dragging) {
                        onMorphWeightChanged(name, value, dragging);
                    });
            rowLayout->addWidget(row.label);
            rowLayout->addWidget(row.bar);
            layout->insertWidget(position++, row.row);
            m_morphRows.push_back(row);
        }
    }
    const QMap<QString, double> weights = hub->clipChanges().getMorphWeightsAt(
        hub->playback().playhead, context.layerIndex, context.figureId, context.segmentId);
    for (const MorphRow& row : m_morphRows) {
        std::vector<double> stops;
        double minimum = 0.0;
        double maximum = 1.0;
        clipChannelStops(*clip, row.name, stops, minimum, maximum);
        {
            // Without the blocker, filling the bar could come back through onMorphWeightChanged
            // and be stored as an edit.
            const QSignalBlocker blocker(row.bar);
            row.bar->setRange(minimum, maximum);
            row.bar->setStops(stops);
            // During a drag the user's value wins over the stored weight.
            if (!row.bar->isDragging())
                row.bar->setValue(weights.value(row.name, 0.0));
        }
        // Read back from the bar, so the label also follows a drag. A weight of 0.00005 shows the
        // bare name, and 0.5 shows the name and 0.5.
        const double value = row.bar->value();
        row.label->setText(std::abs(value) <= 1e-4
                               ? row.name
                               : tr("%1  %2").arg(row.name, QString::number(value, 'g', 3)));
        row.row->show();
    }
    // With six channels, four are shown and the button counts 2 more.
    const int hiddenCount = int(names.size() - shown.size());
    morphsMoreButton->setVisible(hiddenCount > 0);
    morphsMoreButton->setText(tr("%n more…", nullptr, hiddenCount));
    morphsGroup->setTitle(tr("Morphs"));
    morphsGroup->show();
}

void Properties::updateLookPad(bool visible, QPointF offset, double rangeX, double rangeY) {
    // At least 1, so neither the ratio nor the pad's range can collapse to zero. Ranges of 40 and
    // 20 give ratio 2 and a 72 by 36 pad; 100 and 20 would give a height of 14, raised to 28.
    const double rx = std::max(rangeX, 1.0);
    const double ry = std::max(rangeY, 1.0);
    const double ratio = rx / ry;
    // The pad takes the eye's proportions: a long side of 72 px, a short
    // side of at least 28.
    const QSize size = ratio >= 1.0 ? QSize(72, std::max(28, int(std::floor(72.0 / ratio + 0.5))))
                                    : QSize(std::max(28, int(std::floor(72.0 * ratio + 0.5))), 72);
    {
        const QSignalBlocker blocker(lookPad);
        lookPad->setXRange(-rx, rx);
        lookPad->setYRange(-ry, ry);
        lookPad->setPadSize(size);
        // The y axis of the pad runs opposite to that of the offset.
        lookPad->setValue(offset.x(), -offset.y());
        lookPad->setVisible(visible);
    }
    if (!morphsGroup)
        return;
    const bool panelVisible = morphsPanelVisible();
    if (visible) {
        // With rows and a closed Morphs panel, the pad joins the existing section. Otherwise the
        // group is shown for the pad alone, under the title Look, with rows and the more button
        // hidden.
        if (!m_morphRows.empty() && !panelVisible) {
            morphsGroup->show();
            return;
        }
        if (!m_morphRows.empty())
            for (const MorphRow& row : m_morphRows)
                row.row->hide();
        morphsMoreButton->hide();
        morphsGroup->setTitle(tr("Look"));
        morphsGroup->show();
    } else if (m_morphRows.empty() || panelVisible) {
        morphsGroup->hide();
    }
}

void Properties::onMorphWeightChanged(const QString& name, double value, bool dragging) {
    Hub* hub = Hub::instance();
    ClipSelectionContext context;
    hub->selection().resolveSelectionContext(context);
    if (!context.valid || context.isImageGroup)
        return;
    ClipChangeService& changes = hub->clipChanges();
    // A drag just previews. Release drops the preview first and then stores the weight, with
    // m_morphCommit raised so that an update arriving meanwhile leaves the rows alone.
    if (dragging) {
        changes.previewMorphWeight(context.layerIndex, context.figureId, context.segmentId, name,
                                   value);
        return;
    }
    m_morphCommit = true;
    changes.clearMorphWeightPreview();
    changes.setMorphWeight(context.layerIndex, context.figureId, context.segmentId, name, value);
    m_morphCommit = false;
}
