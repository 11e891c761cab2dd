/*
 * Builds the start-up dialog and records the user's choice in public fields for the caller. New
 * Project copies the preset size and ends with 1; opening a chosen file or clicking a recent tile
 * sets projectPath and ends with 2. The fields are written before done(), which closes the dialog.
 * Tiles carry an index into recentPaths, so the list and the tiles are rebuilt together. The
 * timeline mode is separate from that choice: it is stored at each switch, however the dialog
 * ends.
 */
#include "app/StartupPopup.h"

#include "app/ScenePresets.h"
#include "app/StartupLabel.h"
#include "core/Hub.h"
#include "core/ToolSettingsService.h"
#include "model/ImageReading.h"
#include "project/Backups.h"
#include "project/ProjectContainer.h"
#include "project/ProjectFileService.h"
#include "tools/DialogAccessibility.h"
#include "widgets/ProjectPrompt.h"
#include "widgets/SegmentedToggle.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// QSettings cannot be copied. Returning the temporary directly relies on the guaranteed elision of
// C++17, so a named local variable would not compile here.
QSettings userSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                     QStringLiteral("Vexlora"));
}

const QString advancedModeKey = QStringLiteral("timeline/advancedmode");

// takeAt() gives up ownership of the item, so each one is deleted here. Nested layouts are emptied
// first, because deleting a layout does not delete the widgets it arranges. The widgets die at
// once, and pointers kept to them are dangling afterwards.
void clearLayoutRecursively(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout())
            clearLayoutRecursively(inner);
        delete item->widget();
        delete item;
    }
}

QHBoxLayout* centredRow(QWidget* widget) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    return row;
}

void tellUser(const QString& text) {
    ProjectPrompt prompt;
    prompt.kind = ProjectPrompt::Information;
    prompt.text = text;
    Hub::instance()->projectFiles().runProjectPrompt(prompt);
}

} // namespace

StartupPopup::StartupPopup(QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Vexlora"));
    setFixedSize(760, 525);
    auto* mainLayout = new QHBoxLayout(this);
    mainLayout->setContentsMargins(20, 20, 20, 20);
    mainLayout->setSpacing(30);

    QImageReader logoReader(QStringLiteral(":/Resources/logo.png"));
    readAsPng(logoReader);
    // Scaled to twice the shown size: 354 pixels at a pixel ratio of 2.0 cover the label's 177,
    // which keeps the logo sharp on high-density screens.
    QPixmap logo = QPixmap::fromImage(logoReader.read(), Qt::NoFormatConversion)
                       .scaled(354, 354, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    logo.setDevicePixelRatio(2.0);
    auto* logoLabel = new QLabel(this);
    logoLabel->setPixmap(logo);
    logoLabel->setContentsMargins(0, 0, 0, 0);
    logoLabel->setFixedSize(177, 177);

    m_toggle = new SegmentedToggle(this);
    m_toggle->setSegmentText(0, tr("Simple"));
    m_toggle->setSegmentText(1, tr("Advanced"));
    m_toggle->setFixedWidth(200);
    m_toggle->setEqualSegmentWidths(true);
    m_toggle->setToolTip(
        tr("Simple shows the classic frame strip. Advanced shows the full timeline."));
    m_toggle->setAccessibleName(tr("Timeline mode"));
    m_toggle->setAccessibleDescription(
        tr("Choose Simple for the classic frame strip or Advanced for the full timeline."));
    // Set before the connection below, so that restoring the stored mode neither writes it back
    // nor emits timelineModeChanged.
    m_toggle->setCurrentIndex(readAdvancedTimelineSetting() ? 1 : 0);
    connect(m_toggle, &SegmentedToggle::currentIndexChanged, this, &StartupPopup::onToggleChanged);

    auto* leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(0);
    leftColumn->addStretch(1);
    leftColumn->addWidget(logoLabel, 0, Qt::AlignHCenter);
    leftColumn->addSpacing(16);
    leftColumn->addWidget(m_toggle, 0, Qt::AlignHCenter);
    leftColumn->addStretch(1);
    mainLayout->addLayout(leftColumn);

    m_newButton = new QPushButton(tr("New Project"), this);
    m_newButton->setObjectName(QStringLiteral("StartupPrimaryButton"));
    m_openButton = new QPushButton(tr("Open Project"), this);
    m_openButton->setObjectName(QStringLiteral("StartupSecondaryButton"));
    for (QPushButton* button : {m_newButton, m_openButton}) {
        button->setFixedSize(220, 32);
        button->setCursor(Qt::PointingHandCursor);
    }

    m_presetCombo = new QComboBox(this);
    fillScenePresets(m_presetCombo);
    selectRememberedPreset(m_presetCombo);
    // 187 wide unless the preset texts need more in the current font and style.
    m_presetCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The size hint depends on font and style, which a widget not yet shown may lack; polishing
    // applies them before the hint is read.
    m_presetCombo->ensurePolished();
    m_presetCombo->setFixedWidth(std::max(187, m_presetCombo->sizeHint().width()));
    auto* presetRow = new QHBoxLayout;
    presetRow->addStretch();
    auto* presetLabel = new QLabel(tr("Preset:"), this);
    presetLabel->setBuddy(m_presetCombo);
    presetRow->addWidget(presetLabel);
    presetRow->addWidget(m_presetCombo);
    presetRow->addStretch();

    m_recentBox = new QGroupBox(tr("Recent Scenes"), this);
    m_recentBox->setObjectName(QStringLiteral("SolidLineFrame"));
    m_recentBox->setContentsMargins(10, 10, 10, 10);
    m_recentBox->setFixedSize(480, 376);
    m_grid = new QGridLayout(m_recentBox);
    m_grid->setContentsMargins(8, 18, 8, 8);
    m_grid->setSpacing(8);

    auto* rightColumn = new QVBoxLayout;
    rightColumn->setSpacing(8);
    rightColumn->addWidget(m_recentBox);
    rightColumn->addLayout(presetRow);
    rightColumn->addLayout(centredRow(m_newButton));
    rightColumn->addLayout(centredRow(m_openButton));
    rightColumn->addStretch();
    mainLayout->addLayout(rightColumn);

    setModal(true);
    // QDialog::Rejected is 0 as well, so closing the window reads the same as choosing nothing.
    setResult(0);
    connect(m_openButton, &QPushButton::clicked, this, &StartupPopup::onOpenProject);
    connect(m_newButton, &QPushButton::clicked, this, &StartupPopup::onNewProject);

    populateRecentScenes();
    applyDialogAccessibility(
        this, QStringLiteral("Startup"),
        QStringLiteral("Startup dialog for creating a project, opening a project, or selecting a "
                       "recent scene."));
}

// clear() drops the reads that have not begun, so waitForDone() waits for the running ones only.
// The tiles are child widgets and are destroyed after this body, so they still exist while those
// reads finish.
StartupPopup::~StartupPopup() {
    m_reelPool.clear();
    m_reelPool.waitForDone();
}

bool StartupPopup::readAdvancedTimelineSetting() {
    return userSettings().value(advancedModeKey, false).toBool();
}

void StartupPopup::writeAdvancedTimelineSetting(bool advanced) {
    QSettings settings = userSettings();
    settings.setValue(advancedModeKey, advanced);
    settings.sync();
}

bool StartupPopup::isAdvancedMode() const {
    return m_toggle->currentIndex() == 1;
}

// The blocker keeps the toggle's signal from reaching onToggleChanged, which would emit
// timelineModeChanged. As that slot is also what stores the mode, the setting is written here by
// hand.
void StartupPopup::setTimelineModeSilently(bool advanced) {
    {
        const QSignalBlocker blocker(m_toggle);
        m_toggle->setCurrentIndex(advanced ? 1 : 0);
    }
    writeAdvancedTimelineSetting(advanced);
}

// Builds the grid anew from the hub's current list. Clearing it deletes the old tiles, so the
// pointers in the tiles list are dropped before new ones are added.
void StartupPopup::populateRecentScenes() {
    clearLayoutRecursively(m_grid);
    recentPaths = Hub::instance()->projectFiles().recentFiles;
    tiles.clear();

    int made = 0;
    // i counts list entries and made counts tiles, so a missing file leaves no gap. If entry 1 is
    // gone, entry 2 takes row 0, column 1, but keeps index 2, which is what its click reports.
    for (int i = 0; i < recentPaths.size() && made < maxRecentScenes; ++i) {
        const QString& path = recentPaths.at(i);
        if (!QFileInfo::exists(path))
            continue;
        const QString fileName = QFileInfo(path).fileName();
        // The shown name ends at the first dot: walk.v2.vxproj appears as walk.
        auto* tile = new StartupLabel(fileName.section(QLatin1Char('.'), 0, 0), this, i);
        tile->setToolTip(path);
        tile->setProjectPath(path);
        tile->setReelPool(&m_reelPool);
        // The cover is read right here while the grid is built, unlike the reel, which is left to
        // the pool.
        tile->setCover(readProjectCover(path));
        tiles.append(tile);
        // Cells fill row by row: with three columns, made = 4 goes to row 1, column 1.
        m_grid->addWidget(tile, made / recentColumns, made % recentColumns,
                          Qt::AlignLeft | Qt::AlignTop);
        ++made;
    }
    for (StartupLabel* tile : std::as_const(tiles))
        connect(tile, &StartupLabel::wasClicked, this, &StartupPopup::onRecentSceneClicked);

    if (tiles.isEmpty()) {
        auto* empty = new QLabel(tr("No recent scenes"), m_recentBox);
        empty->setAlignment(Qt::AlignCenter);
        m_grid->addWidget(empty, 0, 0, 1, recentColumns, Qt::AlignCenter);
    }
    // Row 3 and column 3 lie just past the nine tile cells. Giving them the stretch gathers the
    // spare room there and keeps a few tiles packed at the top left.
    m_grid->setRowStretch(maxRecentScenes / recentColumns, 1);
    m_grid->setColumnStretch(recentColumns, 1);
}

// Stores first, so that a listener reading the setting finds the new mode.
void StartupPopup::onToggleChanged(int index) {
    const bool advanced = index == 1;
    writeAdvancedTimelineSetting(advanced);
    emit timelineModeChanged(advanced);
}

void StartupPopup::onNewProject() {
    const QSize size = presetSceneSize(m_presetCombo);
    sceneWidth = size.width();
    sceneHeight = size.height();
    storeRememberedPreset(m_presetCombo);
    done(1);
}

void StartupPopup::onOpenProject() {
    const QString path = chooseProjectFile();
    if (path.isEmpty())
        return;
    projectPath = path;
    done(2);
}

// Checks the answer in two steps: the file has to exist, then to be a valid project, each with its
// own message. An empty path from the prompt ends the call without one.
QString StartupPopup::chooseProjectFile() {
    Hub* hub = Hub::instance();
    const QString start = hub->toolSettings().lastSaveFolder;
    ProjectPrompt prompt;
    prompt.kind = ProjectPrompt::OpenPath;
    prompt.title = QStringLiteral("Open Project");
    prompt.filter = QStringLiteral("Project Files (*.vxproj)");
    prompt.folder = projectDialogFolder(start);
    const QString path = hub->projectFiles().runProjectPrompt(prompt).path;
    if (path.isEmpty())
        return {};
    const QFileInfo file(path);
    if (!file.exists()) {
        tellUser(QStringLiteral("Please choose a project file."));
        return {};
    }
    // Comes before the validity check, so the folder is recorded even when the file turns out not
    // to be a project.
    hub->toolSettings().updateSaveFolder(file.absolutePath());
    if (!isValidProjectFile(path)) {
        tellUser(QStringLiteral("Please choose a valid project file."));
        return {};
    }
    return path;
}

void StartupPopup::onRecentSceneClicked(int index) {
    if (index < 0 || index >= recentPaths.size())
        return;
    const QString& path = recentPaths.at(index);
    // The file may have gone or changed since the grid was built; the click then does nothing and
    // the dialog stays open.
    if (!QFileInfo::exists(path) || !isValidProjectFile(path))
        return;
    projectPath = path;
    done(2);
}
