/*
 * Builds the properties panel, a tab bar above a stack of pages with rows for frame sound and clip
 * editing below, and switches between the pages. Tab clicks arrive in tabPicked and calls from
 * code in switchToPage; both build a page that is still missing, show it, and then update the
 * sound group, the focus proxy and the library action. The sound, effects and physics editors wait
 * for their first showing, so calls meant for the effects page do nothing until it exists. A page
 * built late gets its values from whoever answers refreshRequested.
 */
#include "panels/Properties.h"

#include "color/ColorPickerPopup.h"
#include "core/Commands.h"
#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "library/Library.h"
#include "panels/FxStacksPage.h"
#include "panels/PropertiesBuilders.h"
#include "widgets/DeferredIcon.h"
#include "widgets/IconicTabBar.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"
#include "widgets/XYPadWidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The scroll area's own bar is off; this one, 8 px wide beside it, follows it
// both ways and shows only while there is something to scroll.
void attachExternalScrollBar(QScrollArea* area, QScrollBar* bar, QWidget* content) {
    if (!area || !bar || !content)
        return;
    bar->setFixedWidth(8);
    QSizePolicy policy = bar->sizePolicy();
    // The hidden bar keeps its 8 pixels. Otherwise the content would change width as the bar comes
    // and goes, which could change its height and with it the need for the bar.
    policy.setRetainSizeWhenHidden(true);
    bar->setSizePolicy(policy);
    // What is left of the panel's fixed 270 pixels after the root margins of 8 on each side and
    // the bar: 270 - 16 - 8 = 246.
    content->setMaximumWidth(246);
    QScrollBar* inner = area->verticalScrollBar();
    // Equal ends of the range mean that the content fits.
    const auto syncVisible = [bar] { bar->setVisible(bar->minimum() < bar->maximum()); };
    QObject::connect(inner, &QScrollBar::rangeChanged, bar, [bar, syncVisible](int min, int max) {
        bar->setRange(min, max);
        syncVisible();
    });
    // The two connections don't run in circles, because setValue emits nothing when the value is
    // already the same.
    QObject::connect(inner, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    QObject::connect(bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    // rangeChanged tells only of later changes, so the range at this moment is copied by hand.
    bar->setRange(inner->minimum(), inner->maximum());
    syncVisible();
}

// The tabs are added with empty text, so their label is kept as tab data and as the What's This
// help.
void setTabInfo(QTabBar* tabBar, int index, const QString& text) {
    tabBar->setTabData(index, text);
    tabBar->setTabWhatsThis(index, text);
}

} // namespace

Properties::Properties(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PropertiesPanel"));
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedWidth(270);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Properties panel"));
    setAccessibleDescription(
        tr("Property editors for the current frame, figure, segment, text, and effects."));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 6, 8, 8);

    pageStack = new QStackedWidget(this);
    QWidget* pages[4];
    // The array is filled by page constant, so the pages may be made in any order. Only their
    // order in the array decides the stack index.
    pages[PropertiesPage] = makeScrollPage("PropertiesPanelScrollBar", m_pageContents[0]);
    pages[FxPage] = makeScrollPage("FxPanelScrollBar", m_pageContents[FxPage]);
    pages[PhysicsPage] = makeScrollPage("PhysicsPanelScrollBar", m_pageContents[PhysicsPage]);
    pages[SoundPage] = makeScrollPage("SoundPanelScrollBar", m_pageContents[SoundPage]);
    // The sound and physics pages get their layouts now although their editors come later;
    // buildEffectsPage makes its own layout when it runs.
    auto* soundLayout = new QVBoxLayout(m_pageContents[SoundPage]);
    soundLayout->setContentsMargins(6, 6, 6, 6);
    soundLayout->setSpacing(6);
    new QVBoxLayout(m_pageContents[PhysicsPage]);
    buildPropertiesPage();
    buildFrameSoundGroup();
    // A stack index, a tab index and a page constant must be the same number, since the switching
    // code uses one for the other. The library is the fifth tab and gets its page only when
    // setLibraryWidget appends it.
    for (QWidget* page : pages)
        pageStack->addWidget(page);
    setFocusProxy(pages[PropertiesPage]->findChild<QScrollArea*>());

    tabBar = new IconicTabBar(this);
    tabBar->setObjectName(QStringLiteral("PropertiesTabBar"));
    tabBar->setContentsMargins(0, 0, 0, 0);
    tabBar->setExpanding(true);
    tabBar->setDocumentMode(true);
    tabBar->setIconSize(QSize(18, 18));
    tabBar->setUsesScrollButtons(false);
    tabBar->setElideMode(Qt::ElideNone);
    // QT_TR_NOOP only marks the labels for translation; tr looks them up in the loop below.
    const std::pair<const char*, const char*> tabs[] = {
        {":/Resources/properties_tab_properties.svg", QT_TR_NOOP("Properties")},
        {":/Resources/properties_tab_sound.svg", QT_TR_NOOP("Sound")},
        {":/Resources/properties_tab_fx.svg", QT_TR_NOOP("FX")},
        {":/Resources/properties_tab_physics.svg", QT_TR_NOOP("Physics")},
        {":/Resources/properties_tab_library.svg", QT_TR_NOOP("Library")},
    };
    for (const auto& [icon, label] : tabs) {
        const int index = tabBar->addTab(deferredIcon(QString::fromLatin1(icon)), QString());
        tabBar->setTabToolTip(index, tr(label));
        setTabInfo(tabBar, index, tr(label));
    }
    // Connected after the tabs are in, because adding the first tab makes it current and emits
    // currentChanged. tabPicked would then run before the clip editing controls, which
    // updateFocusProxy looks at, are built.
    connect(tabBar, &QTabBar::currentChanged, this, &Properties::tabPicked);

    // The frame sound group joins under the pages with the sound editors.
    buildClipEditControls();
    root->addWidget(tabBar, 0);
    root->addWidget(pageStack, 1);
    root->addWidget(frameSoundGroup);
    root->addWidget(morphPanelButton);
    root->addWidget(m_clipEditRow);
    root->addWidget(sceneContextCheck);
    root->addWidget(m_sceneContextRow);

    setPageTabOrder();
    updateFocusProxy();
    showSceneProperties(-1);
    updateSoundGroupVisibility();
}

Properties::~Properties() = default;

// Makes one page and hands out two widgets: the returned frame goes into the stack, while content
// receives the inner frame into which the builders put their editors.
QWidget* Properties::makeScrollPage(const char* barName, QWidget*& content) {
    auto* frame = new QWidget(pageStack);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* area = new QScrollArea(frame);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area's own bar is only hidden; it still holds the range and the value that the outer bar
    // copies.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content take the width of the view and grow with its layout, which is what changes
    // the scroll range.
    area->setWidgetResizable(true);
    auto* inner = new QFrame(area);
    inner->setContentsMargins(0, 0, 0, 0);
    area->setWidget(inner);
    auto* bar = new QScrollBar(Qt::Vertical, frame);
    bar->setObjectName(QString::fromLatin1(barName));
    attachExternalScrollBar(area, bar, inner);
    row->addWidget(area, 1);
    row->addWidget(bar);
    content = inner;
    return frame;
}

void Properties::buildClipEditControls() {
    morphPanelButton = new QPushButton(tr("Morph Panel"), this);
    morphPanelButton->setObjectName(QStringLiteral("ClipEditMorphsButton"));
    morphPanelButton->setToolTip(
        tr("Shapes this drawing can blend into — the poses rigging can't reach"));
    connect(morphPanelButton, &QPushButton::clicked, this, [] {
        // The button only opens the panel. Triggering an action that is already checked would
        // switch the panel off, so that case is left alone.
        if (QAction* action = Commands::instance()->find(QStringLiteral("morphs_panel_toggle"));
            action && !action->isChecked())
            action->trigger();
    });
    m_clipEditRow = new QWidget(this);
    auto* clipRow = new QHBoxLayout(m_clipEditRow);
    clipRow->setContentsMargins(0, 0, 0, 0);
    const auto commandButton = [this](const char* icon, const char* id, QSize size) {
        auto* button = new QToolButton(m_clipEditRow);
        button->setIcon(deferredIcon(QString::fromLatin1(icon)));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // The action brings its trigger and enabled state to the button. If the command is not
        // registered, the button is still made but does nothing.
        if (QAction* action = Commands::instance()->find(QString::fromLatin1(id)))
            button->setDefaultAction(action);
        // Comes after setDefaultAction, which copies the action's text into the button.
        button->setText(QString());
        button->setFixedSize(size);
        button->setStyleSheet(QStringLiteral("padding: 3 0 3 0;"));
        return button;
    };
    finishClipEditButton =
        commandButton(":/Resources/green_checkmark.png", "finalize_edit_group", QSize(60, 23));
    cancelClipEditButton =
        commandButton(":/Resources/red_x.png", "cancel_edit_group", QSize(70, 23));
    clipRow->addWidget(finishClipEditButton);
    clipRow->addWidget(cancelClipEditButton);
    sceneContextCheck = new QCheckBox(tr("Show scene context"), this);
    sceneContextCheck->setToolTip(tr("Dim parent scene while editing clip"));
    sceneContextCheck->setChecked(true);
    m_sceneContextRow = new QWidget(this);
    auto* sceneRow = new QHBoxLayout(m_sceneContextRow);
    sceneRow->setContentsMargins(0, 0, 0, 0);
    sceneRow->setSpacing(4);
    sceneContextOpacityLabel = new QLabel(tr("Opacity:"), m_sceneContextRow);
    sceneContextOpacityLabel->setToolTip(tr("Scene context opacity"));
    sceneContextOpacitySlider = makeSlider(
        m_sceneContextRow, {.width = 120, .min = 0, .max = 100, .defaultValue = 35, .input = 2});
    {
        // The start value is put in without a signal. It holds only until setSceneLevel loads the
        // stored opacity.
        const QSignalBlocker blocker(sceneContextOpacitySlider);
        sceneContextOpacitySlider->setValue(35);
    }
    sceneContextOpacitySlider->setToolTip(tr("Scene context opacity"));
    sceneRow->addWidget(sceneContextOpacityLabel, 0, Qt::AlignLeft);
    sceneRow->addWidget(sceneContextOpacitySlider, 1);
    for (QWidget* widget : {static_cast<QWidget*>(sceneContextCheck), m_sceneContextRow}) {
        QSizePolicy policy = widget->sizePolicy();
        // When hidden, the check box and the opacity row give up their height to the page stack.
        policy.setRetainSizeWhenHidden(false);
        widget->setSizePolicy(policy);
    }
    // The opacity has no meaning while the context is off, so the slider is enabled and disabled
    // with it.
    connect(sceneContextCheck, &QCheckBox::toggled, this, [this](bool shown) {
        Hub::instance()->display().showClipEditSceneContext(shown);
        sceneContextOpacitySlider->setEnabled(shown);
    });
    connect(sceneContextOpacitySlider, &SliderEdit::valueChanged, this, [](double opacity, bool) {
        Hub::instance()->display().setClipEditSceneContextOpacity(int(opacity));
    });
    // These controls belong to clip editing and stay hidden until setSceneLevel(false) shows them.
    setAllVisible({morphPanelButton, m_clipEditRow, sceneContextCheck, m_sceneContextRow}, false);
}

// Makes the effects page and passes its signals on as the panel's own, so that listeners can
// connect to the panel before this page exists. The wind group is built here too, inside the host
// that the effects page offers.
void Properties::buildEffectsPage() {
    auto* fxLayout = new QVBoxLayout(m_pageContents[FxPage]);
    fxLayout->setContentsMargins(2, 2, 2, 2);
    fxLayout->setSpacing(4);
    m_fxStacks = new FxStacksPage(m_pageContents[FxPage]);
    fxLayout->addWidget(m_fxStacks);
    QGroupBox* wind = buildWindGroup(m_fxStacks->windPage());
    m_fxStacks->setWindGroup(wind, windStrengthSlider);
    FxStacksPage* page = m_fxStacks;
    connect(page, &FxStacksPage::figureFxStackChanged, this, &Properties::figureFxStackChanged);
    connect(page, &FxStacksPage::figureFxPropertyEdit, this, &Properties::figureFxPropertyEdit);
    connect(page, &FxStacksPage::layerFxStackChanged, this, &Properties::layerFxStackChanged);
    connect(page, &FxStacksPage::layerFxPropertyEdit, this, &Properties::layerFxPropertyEdit);
    connect(page, &FxStacksPage::layerFxOpacityChanged, this, &Properties::layerFxOpacityChanged);
    connect(page, &FxStacksPage::sceneFxStackChanged, this, &Properties::sceneFxStackChanged);
    connect(page, &FxStacksPage::sceneFxPropertyEdit, this, &Properties::sceneFxPropertyEdit);
    connect(page, &FxStacksPage::sceneFxNonTweenEntryEdit, this,
            &Properties::sceneFxNonTweenEntryEdit);
    connect(page, &FxStacksPage::sceneFxParticleEdit, this, &Properties::sceneFxParticleEdit);
    connect(page, &FxStacksPage::sceneFxEntryAdded, this, &Properties::sceneFxEntryAdded);
    connect(page, &FxStacksPage::sceneFxEntryRemoved, this, &Properties::sceneFxEntryRemoved);
    connect(page, &FxStacksPage::shownPageChanged, this, &Properties::updateFocusProxy);
    // setScenePagesOff may have been called before the page was built; the remembered choice is
    // applied now.
    page->setScenePagesOff(m_scenePagesOff);
}

void Properties::refreshFxWidgets() {
    if (m_fxStacks)
        m_fxStacks->refreshKeyBars();
}

// Before the page exists, the stack passed in is dropped and not stored. The refreshRequested that
// follows the building of the page is the chance to send it again; the other update calls below
// work in the same way.
void Properties::updateFigureFxStack(const std::vector<FigureFx>& stack, bool enabled) {
    if (m_fxStacks)
        m_fxStacks->updateFigureFxStack(stack, enabled);
}

void Properties::updateLayerFxStack(const std::vector<FigureFx>& stack, int stackTweenType,
                                    double stackOpacity) {
    if (m_fxStacks)
        m_fxStacks->updateLayerFxStack(stack, stackTweenType, stackOpacity);
}

void Properties::updateSceneFxStack(const std::vector<SceneFx>& stack) {
    if (m_fxStacks)
        m_fxStacks->updateSceneFxStack(stack);
}

void Properties::markCanvasEditedFigureFx(bool scrollTo) {
    if (m_fxStacks)
        m_fxStacks->markCanvasEditedFigureFx(scrollTo);
}

void Properties::markCanvasEditedSceneFx(bool scrollTo) {
    if (m_fxStacks)
        m_fxStacks->markCanvasEditedSceneFx(scrollTo);
}

void Properties::applyCanvasEditedFigureFx(int stackIndex, const FigureFx& fx) {
    if (m_fxStacks)
        m_fxStacks->applyCanvasEditedFigureFx(stackIndex, fx);
}

void Properties::setScenePagesOff(bool off) {
    // Remembered, unlike the stacks, because buildEffectsPage has to apply it later.
    m_scenePagesOff = off;
    if (m_fxStacks)
        m_fxStacks->setScenePagesOff(off);
}

void Properties::onAddFigureFxClicked(int kind) {
    if (m_fxStacks)
        m_fxStacks->onAddFigureFxClicked(kind);
}

void Properties::onAddSceneFxClicked(int kind) {
    if (m_fxStacks)
        m_fxStacks->onAddSceneFxClicked(kind);
}

void Properties::onAddLayerFxClicked(int kind) {
    if (m_fxStacks)
        m_fxStacks->onAddLayerFxClicked(kind);
}

void Properties::updateLayerFxOpacity(double stackOpacity) {
    if (m_fxStacks)
        m_fxStacks->updateLayerFxOpacity(stackOpacity);
}

// ---- Pages and tabs ---------------------------------------------------------------------------

int Properties::currentPage() const {
    return pageStack->currentIndex();
}

bool Properties::isFxOpen() const {
    return currentPage() == FxPage;
}

bool Properties::isSoundTabOpen() const {
    return currentPage() == SoundPage;
}

bool Properties::isPhysicsTabOpen() const {
    return currentPage() == PhysicsPage;
}

bool Properties::isLibraryTabOpen() const {
    return currentPage() == LibraryPage;
}

void Properties::tabPicked(int index) {
    // QTabBar reports -1 when it has no current tab. The upper bound turns away the library tab
    // while its page has not been added.
    if (index < 0 || index >= pageStack->count())
        return;
    // Building comes before showing, so the page never appears empty.
    buildPageOnFirstShow(index);
    pageStack->setCurrentIndex(index);
    updateSoundGroupVisibility();
    // The page now shown must hold current values.
    if (index == SoundPage || index == FxPage || index == PhysicsPage)
        emit refreshRequested();
    updateFocusProxy();
    syncLibraryToggleAction();
}

// The way in for code. It differs from tabPicked in two points: it moves the tab bar itself, and
// it asks for a refresh only when the page was just built.
void Properties::switchToPage(int page) {
    // Read before the page changes, because hiding the page that holds the focus moves the focus
    // elsewhere.
    const QWidget* focus = QApplication::focusWidget();
    const bool focusInside = focus && isAncestorOf(focus);
    const bool built = buildPageOnFirstShow(page);
    pageStack->setCurrentIndex(page);
    {
        // Without the blocker, currentChanged would run tabPicked and do the same switch a second
        // time.
        const QSignalBlocker blocker(tabBar);
        tabBar->setCurrentIndex(page);
    }
    updateSoundGroupVisibility();
    updateFocusProxy();
    // The library switch on the bars never claims a page that is not shown.
    syncLibraryToggleAction();
    // The focus moves to the new page only if it was in this panel before; a switch made while the
    // user works elsewhere doesn't take it away.
    if (focusInside && focusProxy())
        focusProxy()->setFocus(Qt::OtherFocusReason);
    if (built)
        emit refreshRequested();
}

bool Properties::buildPageOnFirstShow(int page) {
    // The sound, effects and physics editors are made when their page first
    // shows, not with the window; the refresh that follows fills them.
    if (page == SoundPage && !soundPageBuilt()) {
        buildSoundPage();
        return true;
    }
    if (page == FxPage && !m_fxStacks) {
        buildEffectsPage();
        return true;
    }
    // physicsModeToggle serves as the mark that the physics page is built. Pages without late
    // editors end here as well and report that nothing was built.
    if (page != PhysicsPage || physicsModeToggle)
        return false;
    buildPhysicsPage();
    return true;
}

void Properties::showFxFrameOnly() {
    switchToPage(FxPage);
}

void Properties::showWindFrameOnly() {
    switchToPage(FxPage);
    // Safe to use without a test because switchToPage has just built the effects page if it was
    // missing.
    m_fxStacks->scopeToggle()->setCurrentIndex(2);
}

void Properties::showPhysicsTab() {
    switchToPage(PhysicsPage);
}

void Properties::showLibraryTab() {
    switchToPage(LibraryPage);
}

void Properties::toggleFx() {
    // Effects open only from the properties page. From every other page, sound and library
    // included, this leads back to properties.
    switchToPage(currentPage() == PropertiesPage ? FxPage : PropertiesPage);
}

void Properties::toggleLibraryTab() {
    switchToPage(currentPage() == LibraryPage ? PropertiesPage : LibraryPage);
}

void Properties::setLibraryWidget(QWidget* widget) {
    // The first widget stays for good; null and later widgets are ignored.
    if (!widget || m_libraryWidget)
        return;
    m_libraryWidget = widget;
    // Null when the widget is not a Library. The widget still becomes the page, since the stack
    // uses m_libraryWidget.
    m_library = qobject_cast<Library*>(widget);
    widget->setParent(pageStack);
    // Lifts any width limits the widget brings along, so that it can fit the fixed width of this
    // panel.
    widget->setMinimumWidth(0);
    widget->setMaximumWidth(QWIDGETSIZE_MAX);
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    widget->setContentsMargins(0, 0, 0, 0);
    // The stack shows and sizes its pages; a page shown by hand stays at its
    // first size and lies over the page in front.
    pageStack->addWidget(widget);
}

void Properties::syncLibraryToggleAction() {
    if (QAction* toggle = Commands::instance()->find(QStringLiteral("library_toggle"))) {
        // The action is only brought into line with the page. Its toggled signal could otherwise
        // start another page switch.
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(currentPage() == LibraryPage);
    }
}

void Properties::setAdvancedMode(bool advanced) {
    advancedMode = advanced;
    // tweeningWanted is kept apart from the mode, so leaving advanced mode brings the group back
    // only where it is wanted.
    tweeningGroup->setVisible(tweeningWanted && !advancedMode);
}

void Properties::setSoundTabAvailable(bool available) {
    m_soundAvailable = available;
    // The sound page is left before its tab is hidden, since hiding the current tab would let
    // QTabBar pick the next one. The tab change is silent, so the updates that tabPicked would
    // make for the sound group and the focus proxy are made at the end of this method.
    if (!available && (tabBar->currentIndex() == SoundPage || currentPage() == SoundPage)) {
        pageStack->setCurrentIndex(PropertiesPage);
        const QSignalBlocker blocker(tabBar);
        tabBar->setCurrentIndex(PropertiesPage);
    }
    tabBar->setTabVisible(SoundPage, available);
    updateSoundGroupVisibility();
    updateFocusProxy();
}

// Switches between the scene and the inside of a clip. The sound tab needs the scene level and no
// character workspace, while the clip editing rows appear only below the scene level.
void Properties::setSceneLevel(bool sceneLevel) {
    setSoundTabAvailable(sceneLevel &&
                         !Hub::instance()->characterCommands().characterWorkspaceActive);
    setAllVisible({morphPanelButton, m_clipEditRow, sceneContextCheck, m_sceneContextRow},
                  !sceneLevel);
    if (!sceneLevel) {
        const DisplayService& display = Hub::instance()->display();
        // Loads the stored context settings into the controls. The blockers keep them from being
        // written straight back to the display service, and because the check box handler is
        // blocked too, the slider has to be enabled by hand.
        const QSignalBlocker boxBlocker(sceneContextCheck);
        const QSignalBlocker sliderBlocker(sceneContextOpacitySlider);
        sceneContextCheck->setChecked(display.clipEditSceneContextShown);
        sceneContextOpacitySlider->setValue(display.clipEditSceneContextOpacity);
        sceneContextOpacitySlider->setEnabled(display.clipEditSceneContextShown);
    }
}

void Properties::setFrameSoundContext(bool frameSound) {
    m_frameSoundContext = frameSound;
    updateSoundGroupVisibility();
}

// The group shows only when sound is available, the properties page is in front and the context is
// a frame's sound. Whatever changes one of the three must call this afterwards.
void Properties::updateSoundGroupVisibility() {
    if (frameSoundGroup)
        frameSoundGroup->setVisible(m_soundAvailable && currentPage() == PropertiesPage &&
                                    m_frameSoundContext);
}

// Chooses the widget that takes the focus when the panel is given it. The choice is not renewed by
// itself, so it must be made again after a change of page or of the controls that can be used.
void Properties::updateFocusProxy() {
    if (!pageStack || pageStack->count() == 0)
        return;
    // Hidden or disabled itself, not through a parent: the section may be
    // shown later while the page is built.
    const auto usable = [](QWidget* widget) {
        return widget && !widget->isHidden() && !widget->testAttribute(Qt::WA_Disabled) &&
               widget->focusPolicy() != Qt::NoFocus;
    };
    const int page = currentPage();
    // Stays null when no control qualifies; the page stack then takes the focus itself.
    QWidget* proxy = nullptr;
    if (page == LibraryPage && m_libraryWidget) {
        // If the library names a focus proxy of its own, that one is used directly.
        proxy = m_libraryWidget->focusProxy() ? m_libraryWidget->focusProxy() : m_libraryWidget;
    } else if (page == PropertiesPage || page == LibraryPage) {
        // In order of preference: if xEdit is disabled, yEdit is next. Entries may be null, which
        // the test skips. The list also serves the library page as long as no library widget was
        // handed in.
        QWidget* const candidates[] = {xEdit,
                                       yEdit,
                                       lengthEdit,
                                       angleEdit,
                                       figureColorButton,
                                       backgroundColorButton,
                                       chooseBackgroundButton,
                                       clearBackgroundButton,
                                       opacitySlider,
                                       segmentColorGroup,
                                       polyfillColorButton,
                                       textEdit,
                                       tweenFramesSlider,
                                       filledGroup,
                                       thicknessSlider,
                                       scaleSlider,
                                       morphPanelButton,
                                       finishClipEditButton};
        for (QWidget* candidate : candidates) {
            if (usable(candidate)) {
                proxy = candidate;
                break;
            }
        }
    }
    if (page == FxPage && m_fxStacks)
        proxy = m_fxStacks->firstControl();
    // The sound and physics editors come with their pages.
    setFocusProxy(proxy ? proxy : pageStack);
}

// ---- The position panel ------------------------------------------------------------------------

void Properties::setXValue(double value) {
    if (xEdit)
        xEdit->setValue(value);
}

void Properties::setYValue(double value) {
    if (yEdit)
        yEdit->setValue(value);
}

void Properties::setLengthValue(double value) {
    if (lengthEdit)
        lengthEdit->setValue(value);
}

void Properties::setAngleValue(double value) {
    if (angleEdit)
        angleEdit->setValue(value);
}

void Properties::hidePositionPanel() {
    if (positionPanel)
        positionPanel->hide();
}

void Properties::cancelPositionEdits() {
    // Only the field being typed in has an edit to cancel; the others keep their text.
    for (NumericLineEdit* field : {xEdit, yEdit, lengthEdit, angleEdit}) {
        if (field && field->hasFocus())
            field->cancelEdit();
    }
}

void Properties::closePopups() {
    // The search goes down through all levels, since a popup can belong to an editor deep inside a
    // page. The test for the window type leaves dialogs and tool windows open.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->isWindow() && child->windowType() == Qt::Popup && child->isVisible())
            child->close();
    }
}
