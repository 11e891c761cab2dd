/*
 * Builds the window's side panels on first need and moves them between panes of m_dockSplitter and
 * floating tool windows. The ensure methods create a panel hidden, the dock and float methods
 * change its host while keeping its visibility, and the visibility setters update the panel and
 * its action's check mark together. Widths, geometry and docked or visible flags are kept in the
 * settings. Workspace mode 2 can host the morphs panel in the character column, and mode 1
 * suspends the hide-panels mode. Width and visibility have to be read before a panel is hidden or
 * reparented, since both steps destroy them.
 */
#include "app/MainWindow.h"

#include "app/FirstShowPlacement.h"

#include "core/Commands.h"
#include "core/Hub.h"
#include "lipsync/LipSyncService.h"
#include "morphs/MorphsPanel.h"
#include "motion/MotionPanel.h"
#include "motion/MotionService.h"
#include "panels/CharacterDesignColumn.h"
#include "panels/KeyframeCaddyPanel.h"
#include "panels/Properties.h"
#include "stopmotion/paths/MotionPathPanel.h"
#include "stopmotion/paths/MotionPathWindow.h"
#include "timeline/Timeline.h"

#include <QAction>
#include <QSignalBlocker>
#include <QSplitter>

namespace {

// The visible keys hold what was last asked for, not what is on screen: applyHidePanels hides
// panels without touching them and reads them to bring the panels back.
const QString caddyVisibleKey = QStringLiteral("caddy/visible");
const QString caddyDockedKey = QStringLiteral("caddy/docked");
const QString caddyWidthKey = QStringLiteral("caddy/dockedwidth");
const QString morphsVisibleKey = QStringLiteral("morphs/visible");
const QString morphsDockedKey = QStringLiteral("morphs/docked");
const QString morphsWidthKey = QStringLiteral("morphs/dockedwidth");
const QString characterWidthKey = QStringLiteral("character/dockedwidth");
const QString hidePanelsKey = QStringLiteral("ui/hide_panels");
constexpr int characterColumnWidth = 260;

QAction* action(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

// Comparing first means that a setter reached again through the action's toggled signal finds the
// mark already right and stops there. A missing action is ignored.
void syncCheck(const char* id, bool checked) {
    if (QAction* toggle = action(id); toggle && toggle->isChecked() != checked)
        toggle->setChecked(checked);
}

// Hidden by its own flag, whatever its parent shows.
bool explicitlyShown(const QWidget* widget) {
    return !widget->isHidden();
}

} // namespace

void MainWindow::buildPanels() {
    // A floating panel has no pane to measure, so only docked ones have their width stored as a
    // handle moves.
    connect(m_dockSplitter, &QSplitter::splitterMoved, this, [this] {
        if (m_framePicker && m_framePicker->isDocked())
            saveDockedWidth(m_framePicker, caddyWidthKey);
        if (m_morphsPanel && m_morphsPanel->isDocked())
            saveDockedWidth(m_morphsPanel, morphsWidthKey);
    });
    // A first run floats both; the settings say so before either is built.
    for (const QString& key : {caddyDockedKey, morphsDockedKey}) {
        // Only a key that was never stored is written, so an earlier choice to dock survives.
        if (!getSettingValue(key).isValid())
            setSettingValue(key, false);
    }
    restoreFramePicker();
    restoreMorphsPanel();
}

KeyframeCaddyPanel* MainWindow::ensureFramePicker() {
    if (m_framePicker)
        return m_framePicker;
    // The member is set before anything below uses it: dockFramePicker and floatFramePicker call
    // this method again, and that inner call must find the panel and return at once. The panel has
    // no parent yet; docking or floating gives it one.
    m_framePicker = new KeyframeCaddyPanel;
    connect(m_framePicker, &KeyframeCaddyPanel::dockToggleRequested, this,
            [this] { m_framePicker->isDocked() ? floatFramePicker() : dockFramePicker(); });
    connect(m_framePicker, &KeyframeCaddyPanel::closeRequested, this, [this] {
        syncCheck("keyframe_caddy_toggle", false);
        setFramePickerVisible(false);
    });
    connect(m_framePicker, &KeyframeCaddyPanel::thumbnailSizeChanged, this,
            [this](int pixels) { updateSettingInt(QStringLiteral("caddy/thumbsize"), pixels); });
    const int thumbSize = getSettingInt(QStringLiteral("caddy/thumbsize"));
    // Zero, as for a size never stored, leaves the panel's own thumbnail size in place.
    if (thumbSize > 0)
        m_framePicker->setThumbnailSize(thumbSize);
    // Placed hidden where the settings say; the caller shows it.
    m_framePicker->hide();
    getSettingBool(caddyDockedKey) ? dockFramePicker() : floatFramePicker();
    m_framePicker->refresh();
    return m_framePicker;
}

MorphsPanel* MainWindow::ensureMorphsPanel() {
    if (m_morphsPanel)
        return m_morphsPanel;
    m_morphsPanel = new MorphsPanel;
    connect(m_morphsPanel, &MorphsPanel::dockToggleRequested, this,
            [this] { m_morphsPanel->isDocked() ? floatMorphsPanel() : dockMorphsPanel(); });
    connect(m_morphsPanel, &MorphsPanel::closeRequested, this,
            [this] { setMorphsPanelVisible(false); });
    m_morphsPanel->hide();
    // Runs after the member is set and the panel hidden, because both methods call back into this
    // one and restore the visibility they find.
    getSettingBool(morphsDockedKey) ? dockMorphsPanel() : floatMorphsPanel();
    return m_morphsPanel;
}

// The column starts as a hidden child of the window and enters the splitter only in
// setCharacterColumnShown.
CharacterDesignColumn* MainWindow::ensureCharacterColumn() {
    if (!m_characterColumn) {
        m_characterColumn = new CharacterDesignColumn(this);
        m_characterColumn->hide();
    }
    return m_characterColumn;
}

MotionPanel* MainWindow::ensureMotionPanel() {
    if (m_motionPanel)
        return m_motionPanel;
    m_motionPanel = new MotionPanel;
    connect(m_motionPanel, &MotionPanel::closeRequested, this, [this] {
        syncCheck("motion_capture", false);
        setMotionPanelVisible(false);
    });
    connect(m_motionPanel, &MotionPanel::mouthSetupRequested, this,
            [] { Hub::instance()->lipSync().openLipSyncPopup(false); });
    // This panel has no docked form. The geometry key must match the one setMotionPanelVisible
    // stores under when it closes the panel.
    floatAsToolWindow(m_motionPanel, QStringLiteral("motion/floatgeometry"), QSize(332, 480), 380,
                      72);
    return m_motionPanel;
}

MotionPathWindow* MainWindow::ensureMotionPathWindow() {
    if (m_motionPathWindow)
        return m_motionPathWindow;
    m_motionPathWindow = new MotionPathWindow;
    connect(m_motionPathWindow, &MotionPathWindow::closeRequested, this, [this] {
        syncCheck("motion_path_panel_toggle", false);
        setMotionPathPanelVisible(false);
    });
    m_motionPathWindow->setParent(this, Qt::Tool);
    // With nothing stored the byte array is empty, restoreGeometry returns false, and the window
    // keeps its default geometry.
    m_motionPathWindow->restoreGeometry(
        getSettingValue(QStringLiteral("motionpaths/floatgeometry")).toByteArray());
    m_motionPathWindow->hide();
    m_motionPathWindow->panel()->ensureToolToggle();
    return m_motionPathWindow;
}

// Turns a panel into a tool window owned by the main window. Reparenting hides a widget, so
// callers show it again themselves if it was visible.
void MainWindow::floatAsToolWindow(QWidget* panel, const QString& geometryKey, QSize size,
                                   int fromRight, int down) {
    panel->setParent(this, Qt::Tool);
    FirstShowPlacement::cancel(panel);
    const QByteArray geometry = getSettingValue(geometryKey).toByteArray();
    // Stored geometry wins. The default size and the placement helper are used only when there is
    // none or Qt rejects it; the frame picker then gets 260 by 420, with 300 and 80 passed on as
    // its offsets.
    if (geometry.isEmpty() || !panel->restoreGeometry(geometry)) {
        panel->resize(size);
        new FirstShowPlacement(panel, this, fromRight, down);
    }
}

// Called while the window is still visible, just before it is hidden.
void MainWindow::storeFloatGeometry(QWidget* panel, const QString& geometryKey) {
    setSettingValue(geometryKey, panel->saveGeometry());
    syncSettings();
}

void MainWindow::insertIntoDockSplitter(QWidget* widget, const QString& widthKey,
                                        int defaultWidth) {
    if (!widget || !m_dockSplitter)
        return;
    // Leaving the old parent first matters for the index below: a widget that was already in the
    // splitter must not be counted among its panes.
    widget->hide();
    widget->setParent(nullptr);
    widget->setWindowFlags(Qt::Widget);
    // Puts the pane before the last one but never at index 0: with three panes the index is 2,
    // with two it is 1, and with one it is also 1, which appends.
    const int index = std::max(1, m_dockSplitter->count() - 1);
    m_dockSplitter->insertWidget(index, widget);
    m_dockSplitter->setStretchFactor(index, 0);

    QList<int> sizes = m_dockSplitter->sizes();
    if (index >= sizes.size())
        return;
    const int stored = getSettingInt(widthKey);
    const int minimum = widget->minimumWidth();
    // The first pane pays for the new one, and the widget's minimum beats the upper limit. With a
    // first pane of 300, a minimum of 180 and a stored width of 260, the limit is 200 and so is
    // the width; with a 5 pixel handle and a new pane still at 0, the first pane drops to 95.
    const int upper = std::max(minimum, std::max(sizes[0] - 100, 50));
    const int width = std::max(minimum, std::min(upper, stored > 0 ? stored : defaultWidth));
    // The pane's handle also comes out of the canvas side once it shows.
    sizes[0] = std::max(sizes[index] + sizes[0] - width - m_dockSplitter->handleWidth(), 50);
    sizes[index] = width;
    m_dockSplitter->setSizes(sizes);
}

// Does nothing unless the widget sits directly in the splitter, so callers needn't check whether
// it is floating or hosted in the column.
void MainWindow::saveDockedWidth(QWidget* widget, const QString& widthKey) {
    if (!widget || !m_dockSplitter || widget->parentWidget() != m_dockSplitter)
        return;
    const int size = m_dockSplitter->sizes().value(m_dockSplitter->indexOf(widget));
    // A hidden or collapsed pane measures 0; skipping that keeps the last real width.
    if (size > 0)
        updateSettingInt(widthKey, size);
}

// Gives the viewer host whatever width the other visible panes and the handles leave. Run it after
// panes are added, removed, shown or hidden.
void MainWindow::rebalanceDockSplitter() {
    if (!m_dockSplitter || !m_properties || !m_animationViewerHost || m_dockSplitter->count() < 2)
        return;
    const int hostIndex = m_dockSplitter->indexOf(m_animationViewerHost);
    const int propertiesIndex = m_dockSplitter->indexOf(m_properties);
    if (hostIndex < 0 || propertiesIndex < 0)
        return;
    for (int i = 0; i < m_dockSplitter->count(); ++i)
        m_dockSplitter->setStretchFactor(i, i == hostIndex ? 1 : 0);

    QList<int> sizes = m_dockSplitter->sizes();
    // Before the splitter has been laid out there is no width to share.
    if (m_dockSplitter->width() <= 0 || sizes.size() != m_dockSplitter->count())
        return;
    // Set before the loop, which turns it back to 0 if Properties is hidden.
    sizes[propertiesIndex] = m_properties->minimumWidth();
    int visible = 0;
    int others = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        if (m_dockSplitter->widget(i)->isHidden()) {
            sizes[i] = 0;
            continue;
        }
        ++visible;
        if (i != hostIndex)
            others += sizes[i];
    }
    // Only gaps between visible panes count. With a width of 1400, a 4 pixel handle and four
    // visible panes whose other three take 780, the handles need 12 and the host gets 608.
    const int handles = m_dockSplitter->handleWidth() * (visible >= 2 ? visible - 1 : 0);
    sizes[hostIndex] = std::max(50, m_dockSplitter->width() - handles - others);
    m_dockSplitter->setSizes(sizes);
}

// ---- Frame picker

void MainWindow::dockFramePicker() {
    if (!ensureFramePicker() || !m_dockSplitter)
        return;
    // Read before insertIntoDockSplitter, which hides the panel.
    const bool visible = m_framePicker->isVisible();
    insertIntoDockSplitter(m_framePicker, caddyWidthKey, 220);
    m_framePicker->setDocked(true);
    m_framePicker->setVisible(visible);
    updateSettingBool(caddyDockedKey, true);
}

void MainWindow::floatFramePicker() {
    ensureFramePicker();
    const bool visible = m_framePicker->isVisible();
    // The width can be measured only while the panel is still a visible pane, so this comes before
    // the hide and the reparenting.
    saveDockedWidth(m_framePicker, caddyWidthKey);
    m_framePicker->hide();
    floatAsToolWindow(m_framePicker, QStringLiteral("caddy/floatgeometry"), QSize(260, 420), 300,
                      80);
    m_framePicker->setDocked(false);
    m_framePicker->setVisible(visible);
    updateSettingBool(caddyDockedKey, false);
}

void MainWindow::setFramePickerVisible(bool show) {
    // Hiding a panel that was never built doesn't build it. Showing does, which is why
    // m_framePicker can be used below without a check.
    if (show || m_framePicker)
        ensureFramePicker()->setVisible(show);
    if (show)
        m_framePicker->raise();
    updateSettingBool(caddyVisibleKey, show);
    syncCheck("keyframe_caddy_toggle", show);
}

void MainWindow::restoreFramePicker() {
    const bool visible = getSettingBool(caddyVisibleKey);
    if (visible)
        ensureFramePicker()->setVisible(true);
    syncCheck("keyframe_caddy_toggle", visible);
}

// ---- Morphs panel

void MainWindow::dockMorphsPanel() {
    ensureMorphsPanel();
    // The panel's own flag is read because a docked panel can sit in a hidden parent, where
    // isVisible is false although the panel itself was never hidden.
    const bool shown = explicitlyShown(m_morphsPanel);
    // In mode 2 the column, once built, takes the panel instead of the splitter. Both hosts count
    // as docked in the settings.
    if (m_workspaceMode == 2 && m_characterColumn) {
        m_characterColumn->hostWidget(m_morphsPanel);
    } else {
        if (!m_dockSplitter)
            return;
        insertIntoDockSplitter(m_morphsPanel, morphsWidthKey, 260);
    }
    m_morphsPanel->setDocked(true);
    m_morphsPanel->setVisible(shown);
    updateSettingBool(morphsDockedKey, true);
}

void MainWindow::floatMorphsPanel() {
    ensureMorphsPanel();
    if (m_characterColumn && m_characterColumn->hostedWidget() == m_morphsPanel)
        m_characterColumn->releaseHostedWidget();
    // The second half covers a docked panel whose host is hidden: it still counts as shown and
    // reappears once it floats.
    const bool visible =
        m_morphsPanel->isVisible() || (m_morphsPanel->isDocked() && explicitlyShown(m_morphsPanel));
    saveDockedWidth(m_morphsPanel, morphsWidthKey);
    m_morphsPanel->hide();
    floatAsToolWindow(m_morphsPanel, QStringLiteral("morphs/floatgeometry"), QSize(300, 420), 340,
                      120);
    m_morphsPanel->setDocked(false);
    m_morphsPanel->setVisible(visible);
    updateSettingBool(morphsDockedKey, false);
}

void MainWindow::setMorphsPanelVisible(bool show) {
    if (show || m_morphsPanel)
        ensureMorphsPanel()->setVisible(show);
    if (show) {
        m_morphsPanel->raise();
        m_morphsPanel->refresh();
    }
    updateSettingBool(morphsVisibleKey, show);
    syncCheck("morphs_panel_toggle", show);
}

void MainWindow::restoreMorphsPanel() {
    const bool visible = getSettingBool(morphsVisibleKey);
    if (visible)
        ensureMorphsPanel()->setVisible(true);
    syncCheck("morphs_panel_toggle", visible);
}

// ---- Character column

void MainWindow::setCharacterColumnShown(bool show) {
    if (!m_dockSplitter || !m_properties)
        return;
    if (show)
        ensureCharacterColumn();
    // Taken before either branch hides or moves the panel, since both need the earlier state to
    // decide whether it comes along.
    const bool morphsShown =
        m_morphsPanel && m_morphsPanel->isDocked() && explicitlyShown(m_morphsPanel);
    if (show) {
        if (m_morphsPanel && m_morphsPanel->isDocked() &&
            m_morphsPanel->parentWidget() == m_dockSplitter) {
            saveDockedWidth(m_morphsPanel, morphsWidthKey);
            // Out of the splitter; the column takes it when it is shown.
            m_morphsPanel->setParent(this);
            m_morphsPanel->hide();
        }
        if (m_characterColumn->parentWidget() != m_dockSplitter) {
            const int propertiesIndex = m_dockSplitter->indexOf(m_properties);
            // The column goes just before Properties, but never ahead of the first pane: with
            // Properties at 3 it takes 3 and pushes Properties to 4.
            const int index = propertiesIndex < 2 ? 1 : propertiesIndex;
            m_dockSplitter->insertWidget(index, m_characterColumn);
            m_dockSplitter->setStretchFactor(index, 0);
            QList<int> sizes = m_dockSplitter->sizes();
            if (index < sizes.size()) {
                sizes[0] = std::max(sizes[0] - characterColumnWidth, 50);
                sizes[index] = characterColumnWidth;
                m_dockSplitter->setSizes(sizes);
            }
        }
        m_characterColumn->show();
        if (morphsShown)
            m_characterColumn->hostWidget(m_morphsPanel);
    } else {
        if (m_characterColumn) {
            if (m_characterColumn->parentWidget() == m_dockSplitter)
                saveDockedWidth(m_characterColumn, characterWidthKey);
            m_characterColumn->releaseHostedWidget();
            m_characterColumn->hide();
            m_characterColumn->setParent(this);
            m_characterColumn->hide();
        }
        // dockMorphsPanel picks the host from m_workspaceMode, so the mode must already have
        // changed from 2 by now; otherwise the panel would go back into the column just removed.
        if (morphsShown)
            dockMorphsPanel();
    }
    rebalanceDockSplitter();
}

// ---- Motion panels

void MainWindow::setMotionPanelVisible(bool show) {
    // Even without a panel to close, the motion camera is switched off.
    if (!show && !m_motionPanel) {
        Hub::instance()->motion().setMotionCameraOn(false);
        syncCheck("motion_capture", false);
        return;
    }
    ensureMotionPanel();
    // Only closing a visible panel takes the other branch, which stores the geometry before
    // hiding. Closing one that is already hidden leaves the stored geometry alone.
    if (show || !m_motionPanel->isVisible()) {
        m_motionPanel->setVisible(show);
        if (show) {
            m_motionPanel->raise();
            m_motionPanel->refresh();
        } else {
            Hub::instance()->motion().setMotionCameraOn(false);
        }
    } else {
        storeFloatGeometry(m_motionPanel, QStringLiteral("motion/floatgeometry"));
        m_motionPanel->hide();
        Hub::instance()->motion().setMotionCameraOn(false);
    }
    syncCheck("motion_capture", show);
}

void MainWindow::setMotionPathPanelVisible(bool show) {
    // The window belongs to mode 0. A request to show it in another mode is handled as a hide, so
    // the action ends up unchecked.
    const bool effective = show && m_workspaceMode == 0;
    if (!effective && !m_motionPathWindow) {
        syncCheck("motion_path_panel_toggle", false);
        syncPathsOverlay();
        return;
    }
    ensureMotionPathWindow();
    if (!effective && m_motionPathWindow->isVisible())
        storeFloatGeometry(m_motionPathWindow, QStringLiteral("motionpaths/floatgeometry"));
    m_motionPathWindow->setVisible(effective);
    if (effective)
        m_motionPathWindow->raise();
    syncCheck("motion_path_panel_toggle", effective);
    syncPathsOverlay();
}

// ---- Hide-panels mode

void MainWindow::hidePanelsToggled(bool on) {
    // Mode 1 refuses the change and puts the check mark back to m_hidePanels. The blocker keeps
    // that correction from being signalled as another toggle.
    if (m_workspaceMode == 1) {
        if (QAction* toggle = action("hide_panels")) {
            const QSignalBlocker blocker(toggle);
            toggle->setChecked(m_hidePanels);
        }
        return;
    }
    m_hidePanels = on;
    updateSettingBool(hidePanelsKey, on);
    applyHidePanels();
}

void MainWindow::applyHidePanels() {
    const bool inStopMotion = m_workspaceMode == 1;
    // m_hidePanels itself is left alone in mode 1, so the choice takes effect again when this runs
    // in another mode.
    const bool hide = m_hidePanels && !inStopMotion;
    if (QAction* toggle = action("hide_panels")) {
        toggle->setEnabled(!inStopMotion);
        if (toggle->isChecked() != m_hidePanels) {
            const QSignalBlocker blocker(toggle);
            toggle->setChecked(m_hidePanels);
        }
    }
    if (inStopMotion) {
        m_timeline->show();
        applyTimelineHeight();
        return;
    }
    if (m_properties)
        m_properties->setVisible(!hide);
    m_timeline->setVisible(!hide);
    if (!hide)
        applyTimelineHeight();
    if (m_characterColumn) {
        if (hide) {
            m_characterColumn->hide();
        } else if (m_workspaceMode == 2) {
            // A column outside the splitter has to go through setCharacterColumnShown, which
            // inserts it and moves a docked morphs panel into it; one already in place only needs
            // showing.
            if (!m_dockSplitter)
                m_characterColumn->show();
            else if (m_characterColumn->parentWidget() != m_dockSplitter)
                setCharacterColumnShown(true);
            else
                m_characterColumn->show();
        }
    }
    if (hide) {
        // Hidden directly and not through the setters, which would store the panels as closed and
        // leave nothing to restore.
        if (m_framePicker)
            m_framePicker->hide();
        if (m_morphsPanel)
            m_morphsPanel->hide();
    } else {
        // May build the panel here for the first time, if the setting asks for it.
        if (getSettingBool(caddyVisibleKey))
            ensureFramePicker()->show();
        if (getSettingBool(morphsVisibleKey))
            ensureMorphsPanel()->show();
    }
    // This window has no visible setting; its action's check mark, left untouched while hiding,
    // remembers whether to show it again.
    if (m_motionPathWindow && m_workspaceMode == 0) {
        if (hide)
            m_motionPathWindow->hide();
        else if (QAction* toggle = action("motion_path_panel_toggle");
                 toggle && toggle->isChecked())
            m_motionPathWindow->show();
    }
    rebalanceDockSplitter();
}

// Shows panels that are hidden although their action is still checked. Panels never built and ids
// without an action are skipped, so it can run at any stage.
void MainWindow::reshowCheckedFloatingPanels() {
    const auto reshow = [](QWidget* panel, const char* id) {
        if (panel && !panel->isVisible() && action(id) && action(id)->isChecked())
            panel->show();
    };
    reshow(m_morphsPanel, "morphs_panel_toggle");
    reshow(m_framePicker, "keyframe_caddy_toggle");
    reshow(m_motionPathWindow, "motion_path_panel_toggle");
}
