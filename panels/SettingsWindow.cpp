/*
 * Builds the settings dialog in code and moves values between its widgets and the settings store.
 * Construction makes the three form pages and an empty holder for the shortcuts; showing the
 * dialog then fills the widgets and takes a snapshot of the current shortcuts. Edits stay in the
 * widgets and in m_canvasPaint until applyAndAccept writes them out or passes them to commands and
 * services. reject puts the snapshot back and reloads the widgets. Message boxes and file dialogs
 * go through replaceable runners, so callers can answer them without a user.
 */
#include "panels/SettingsWindow.h"

#include "color/ColorPickerPopup.h"
#include "color/SwatchIcon.h"
#include "core/Commands.h"
#include "core/DirectorWindow.h"
#include "core/Hub.h"
#include "core/ToolSettingsService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/PlaybackService.h"
#include "settings/SceneDefaults.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Of these four keys, the language key is the one written directly below. The other three are read
// by loadPages, while OK hands their values to a command or a service.
const QString languageKey = QStringLiteral("ui/language");
const QString rememberFrameRateKey = QStringLiteral("settings/rememberlastframerate");
const QString advancedModeKey = QStringLiteral("timeline/advancedmode");
const QString stabilizationKey = QStringLiteral("draw/stabilizationtype");
// Fits the 48 by 26 swatch button with 3 pixels to spare on each side.
const QSize swatchSize(42, 20);

// The page must already have a layout, as makeFormPage gives it. The trailing stretch takes the
// spare width, so label and control stay together at the left.
void addRow(QFrame* page, const QString& label, QWidget* control) {
    auto* row = new QWidget(page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label, row));
    control->setParent(row);
    layout->addWidget(control);
    layout->addStretch(1);
    page->layout()->addWidget(row);
}

// Callers test the result for null before using the action.
QAction* command(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

} // namespace

// The layout is a QVBoxLayout by contract: the page builders cast page->layout() back to that type
// to add their final stretch.
QFrame* SettingsWindow::makeFormPage(QWidget* parent) {
    auto* page = new QFrame(parent);
    page->setObjectName(QStringLiteral("SettingsFormPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    return page;
}

// The canvas paint starts as opaque white because buildScenePage draws the swatch before any
// settings are loaded.
SettingsWindow::SettingsWindow(DirectorWindow* window)
    : QDialog(window)
    , m_window(window)
    , m_canvasPaint(GradientData::fromColor(QColor(255, 255, 255))) {
    setWindowTitle(tr("Settings"));
    setModal(true);
    resize(800, 520);
    setMinimumSize(640, 400);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("SettingsStack"));
    // Pages go in the order of the Page enum and of the category names below, since a category row
    // is used unchanged as the stack index. A new page needs all three changed together.
    m_pages->addWidget(buildScenePage());
    m_pages->addWidget(buildPlaybackPage());
    m_pages->addWidget(buildDrawingPage());
    // The holder occupies index 3 from the start, so building the shortcuts later shifts no other
    // page.
    m_shortcutsHolder = new QWidget(m_pages);
    (new QVBoxLayout(m_shortcutsHolder))->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_shortcutsHolder);

    m_categories = new QListWidget(this);
    m_categories->setObjectName(QStringLiteral("SettingsCategoryList"));
    m_categories->setFixedWidth(200);
    m_categories->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_categories->setSpacing(2);
    m_categories->addItems({tr("Scene"), tr("Playback"), tr("Drawing"), tr("Shortcuts")});
    connect(m_categories, &QListWidget::currentRowChanged, this, &SettingsWindow::showPage);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_categories);
    body->addWidget(divider);
    body->addWidget(m_pages, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsWindow::applyAndAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsWindow::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
}

QWidget* SettingsWindow::buildScenePage() {
    QFrame* page = makeFormPage(m_pages);
    m_language = new QComboBox(page);
    const std::pair<QString, const char*> languages[] = {{tr("System Default"), ""},
                                                         {tr("English"), "en"},
                                                         {tr("Spanish"), "es"},
                                                         {tr("French"), "fr"},
                                                         {tr("German"), "de"}};
    // The code travels as item data, so what gets stored doesn't depend on the translated text or
    // on the row order.
    for (const auto& [text, code] : languages)
        m_language->addItem(text, QString::fromLatin1(code));
    m_language->setToolTip(tr("Language will change the next time you launch Vexlora."));
    m_language->setAccessibleName(tr("Language"));
    addRow(page, tr("Language (takes effect on restart):"), m_language);

    m_canvasColor = new QPushButton(page);
    m_canvasColor->setIconSize(swatchSize);
    m_canvasColor->setFixedSize(48, 26);
    m_canvasColor->setProperty("swatchButton", true);
    m_canvasColor->setToolTip(tr("Default canvas color for new scenes"));
    m_canvasColor->setAccessibleName(tr("Default canvas color"));
    connect(m_canvasColor, &QPushButton::clicked, this, &SettingsWindow::openCanvasColorPopup);
    addRow(page, tr("Default canvas color:"), m_canvasColor);

    m_interpolation = new QComboBox(page);
    // The row number doubles as the interpolation type when loading and storing, so the rows must
    // follow the numbering of the types.
    fillInterpolationCombo(m_interpolation);
    m_interpolation->setToolTip(tr("Default interpolation for new keyframes"));
    m_interpolation->setAccessibleName(tr("Default interpolation"));
    addRow(page, tr("Default interpolation:"), m_interpolation);
    static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
    refreshCanvasSwatch();
    return page;
}

QWidget* SettingsWindow::buildPlaybackPage() {
    QFrame* page = makeFormPage(m_pages);
    m_advancedTimeline = new QCheckBox(tr("Advanced Timeline"), page);
    m_advancedTimeline->setToolTip(tr("Use advanced timeline view"));
    m_rememberFrameRate = new QCheckBox(tr("Remember Last Used Frames Per Second"), page);
    m_rememberFrameRate->setToolTip(tr("Remember last used frame rate"));
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(m_advancedTimeline);
    layout->addWidget(m_rememberFrameRate);
    layout->addStretch(1);
    return page;
}

QWidget* SettingsWindow::buildDrawingPage() {
    QFrame* page = makeFormPage(m_pages);
    m_stabilization = new QComboBox(page);
    // The row is the stored value: 0 for Smoothing, 1 for String. Reordering the items would
    // change the meaning of saved settings.
    m_stabilization->addItems({tr("Smoothing"), tr("String")});
    m_stabilization->setToolTip(tr("Draw/Blob stroke stabilization type"));
    m_stabilization->setAccessibleName(tr("Stroke stabilization type"));
    addRow(page, tr("Stroke stabilization type:"), m_stabilization);
    static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
    return page;
}

// Reached from the category list and directly from showEvent. The shortcuts are built before the
// switch, so the holder isn't shown empty.
void SettingsWindow::showPage(int page) {
    if (page == ShortcutsPage)
        ensureShortcutsPage();
    m_pages->setCurrentIndex(page);
}

void SettingsWindow::setStartCategory(int row) {
    // With four categories, 9 becomes 3 and -2 becomes 0.
    m_startCategory = std::max(0, std::min(row, m_categories->count() - 1));
}

void SettingsWindow::refreshCanvasSwatch() {
    // The fallback is for painting alone; m_canvasPaint stays empty, which applyAndAccept takes as
    // nothing to store.
    const GradientData paint =
        m_canvasPaint.stops.empty() ? fallbackCanvasBackground() : m_canvasPaint;
    m_canvasColor->setIcon(makeSwatchIcon(swatchSize, paint, false));
}

void SettingsWindow::openCanvasColorPopup() {
    // The popup is made once, owned by the dialog and reused, so the signal is connected a single
    // time.
    if (!m_canvasColorPopup) {
        m_canvasColorPopup = new ColorPickerPopup(this);
        m_canvasColorPopup->setModeOptions({true, true, false, true, 0});
        // Every step of a drag shows on the swatch; OK stores the paint.
        connect(m_canvasColorPopup, &ColorPickerPopup::gradientChanged, this,
                [this](const GradientData& paint, bool) {
                    // Just these four fields are taken over; anything else in m_canvasPaint keeps
                    // its loaded value.
                    m_canvasPaint.stops = paint.stops;
                    m_canvasPaint.type = paint.type;
                    m_canvasPaint.angle = paint.angle;
                    m_canvasPaint.direction = paint.direction;
                    refreshCanvasSwatch();
                });
    }
    m_canvasColorPopup->setGradient(m_canvasPaint.stops.empty() ? fallbackCanvasBackground()
                                                                : m_canvasPaint);
    m_canvasColorPopup->setSelectedStopIndex(0);
    // Opens 4 pixels under the button, aligned with its left edge: for a height of 26, at y = 30
    // in button coordinates.
    m_canvasColorPopup->showAt(m_canvasColor->mapToGlobal(QPoint(0, m_canvasColor->height() + 4)));
}

// Runs on each show and again on cancel, so it must overwrite whatever the user left in the
// widgets.
void SettingsWindow::loadPages() {
    if (!m_window)
        return;
    const SettingsStore& settings = m_window->settings();
    m_canvasPaint = readDefaultCanvasBackground(&settings);
    refreshCanvasSwatch();
    m_interpolation->setCurrentIndex(clampTweenType(readDefaultInterpolation(&settings)));
    const int language = m_language->findData(settings.getSettingString(languageKey));
    // findData gives -1 for a code not in the list, and max turns that into row 0, System Default.
    m_language->setCurrentIndex(std::max(0, language));

    m_rememberFrameRate->setChecked(settings.getSettingBool(rememberFrameRateKey));
    m_advancedTimeline->setChecked(settings.getSettingBool(advancedModeKey));

    // Keeps the combo from announcing the loaded value as a change; the block lasts to the end of
    // the function.
    const QSignalBlocker blocker(m_stabilization);
    // A stored value other than 1 selects row 0.
    m_stabilization->setCurrentIndex(settings.getSettingInt(stabilizationKey) == 1 ? 1 : 0);
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    loadPages();
    // Must be taken before the user can edit, because shortcut edits act at once and reject relies
    // on this copy to undo them.
    m_shortcutSnapshot = ShortcutStore::captureShortcuts();
    if (m_shortcutTable)
        resetShortcutPage();
    const int page = m_startCategory;
    // Used up here, so the next show starts at Scene unless setStartCategory is called again.
    m_startCategory = 0;
    m_categories->setCurrentRow(page);
    // setCurrentRow emits nothing when the row is already current, so the page is also shown
    // directly. When the row did change, this repeats the same switch.
    showPage(page);
    // Waits for the event loop, by which time the layouts have had a chance to settle the sizes
    // the header is aligned to.
    QTimer::singleShot(0, this, &SettingsWindow::syncPinnedHeader);
}

void SettingsWindow::applyAndAccept() {
    if (m_window) {
        SettingsStore& settings = m_window->settings();
        // An empty paint leaves both stored canvas values untouched.
        if (!m_canvasPaint.stops.empty()) {
            settings.updateSettingString(defaultCanvasGradientKey(),
                                         backgroundGradientToXml(m_canvasPaint));
            // Stored beside the full gradient as a plain #rrggbb colour, without alpha: white
            // gives #ffffff.
            settings.updateSettingString(defaultCanvasColorKey(),
                                         m_canvasPaint.firstColor().name(QColor::HexRgb));
        }
        settings.updateSettingInt(defaultInterpolationKey(),
                                  clampTweenType(m_interpolation->currentIndex()));
        settings.updateSettingString(languageKey, m_language->currentData().toString());

        Hub* hub = Hub::instance();
        const bool remember = m_rememberFrameRate->isChecked();
        if (QAction* rememberAction = command("remember_frame_rate")) {
            // Blocked so that ticking the action sets off none of its handlers; the playback
            // service gets the value once, from the call below.
            const QSignalBlocker blocker(rememberAction);
            rememberAction->setChecked(remember);
        }
        hub->playback().rememberFrameRate(remember);
        // The timeline switch runs through its command, which may refuse the
        // classic strip; the box then shows the mode in force.
        if (QAction* timelineAction = command("advanced_timeline")) {
            {
                // The inner scope ends the block before triggered is emitted; otherwise that
                // signal would be swallowed too.
                const QSignalBlocker blocker(timelineAction);
                timelineAction->setChecked(m_advancedTimeline->isChecked());
            }
            // setChecked never emits triggered, so it's sent by hand. This happens on each OK,
            // also when the mode hasn't changed, and handlers must cope with that.
            emit timelineAction->triggered(timelineAction->isChecked());
            // Directly connected handlers have returned by now, so the action holds the outcome.
            // If the box was cleared but the command set the action again, the box is ticked
            // again.
            m_advancedTimeline->setChecked(timelineAction->isChecked());
        }
        hub->toolSettings().setStabilizationType(m_stabilization->currentIndex() == 1 ? 1 : 0);
    }
    // The edited shortcuts are already in force, so this step just makes them last. A failed write
    // brings a warning, and the dialog still closes with the edits active for this session.
    if (!ShortcutStore::saveShortcuts(ShortcutStore::captureShortcuts()))
        tell(tr("Settings"), tr("Could not write the shortcuts file."), true);
    accept();
}

// Cancel, Escape and the window's close button all end up here. Widgets are reloaded as well, so
// the accessors report stored values rather than abandoned edits.
void SettingsWindow::reject() {
    ShortcutStore::applyShortcuts(m_shortcutSnapshot);
    loadPages();
    QDialog::reject();
}

QAbstractButton* SettingsWindow::runBox(QMessageBox& box) {
    if (m_runBox)
        return m_runBox(box);
    box.exec();
    // The button belongs to the box, so the pointer is good only while the caller's box exists.
    return box.clickedButton();
}

void SettingsWindow::tell(const QString& title, const QString& text, bool warning) {
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, title, text,
                    QMessageBox::Ok, this);
    runBox(box);
}

// chosenFilter may be null, which the Qt dialogs accept; an installed chooser receives the same
// pointer and must check it before writing.
QString SettingsWindow::chooseFile(const FileQuestion& question, QString* chosenFilter) {
    if (m_chooseFile)
        return m_chooseFile(question, chosenFilter);
    return question.save ? QFileDialog::getSaveFileName(this, question.caption, question.path,
                                                        question.filter, chosenFilter)
                         : QFileDialog::getOpenFileName(this, question.caption, question.path,
                                                        question.filter, chosenFilter);
}
