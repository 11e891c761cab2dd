#pragma once

#include "model/FigureFx.h"
#include "model/FillPaintData.h"
#include "model/GradientData.h"
#include "model/PhysicsExplosion.h"
#include "model/SceneFx.h"
#include "model/StrokeBrushSettings.h"
#include "model/SwatchLink.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class AngleWheelWidget;
class AudioLibrary;
class Backgrounds;
class ColorPickerPopup;
class Figure;
struct FigurePhysics;
class FxPropertyKeyBar;
class FxStacksPage;
class IconicTabBar;
class Library;
class MorphStopBar;
class NumericLineEdit;
class PhysicsExplosionWidget;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QTabBar;
class QTextEdit;
class QToolButton;
class SegmentedToggle;
class SliderEdit;
class SoundFadeWidget;
class TSoundTrack;
class HeaderGroupBox;
class XYPadWidget;

// The right-hand panel: five icon tabs over five pages, the first of which
// edits whatever is selected. It never reads the scene: the Director writes
// every value through the update operations with the controls' signals
// blocked, so a refresh never comes back as an edit, and each user edit
// leaves as one signal.
class Properties : public QWidget {
    Q_OBJECT

public:
    explicit Properties(QWidget* parent = nullptr);
    ~Properties() override;

    // Pages and tabs share their index.
    enum Page { PropertiesPage = 0, SoundPage = 1, FxPage = 2, PhysicsPage = 3, LibraryPage = 4 };
    int currentPage() const;
    Library* library() const { return m_library; }

    // ---- Frame (PropertiesFrame.cpp) --------------------------------------------------------
    bool isFxOpen() const;
    bool isSoundTabOpen() const;
    bool isPhysicsTabOpen() const;
    bool isLibraryTabOpen() const;
    void setLibraryWidget(QWidget* widget);
    QWidget* libraryWidget() const { return m_libraryWidget; }
    bool soundAvailable() const { return m_soundAvailable; }
    bool advancedMode = false;
    // The frame sound group applies: the Director says no clip, polyfill,
    // figure, segment or stroke is selected and no camera or effect row.
    void setFrameSoundContext(bool frameSound);

    // Runs the "Adjust Handles" dialog on a picture and its handles; the
    // saved handles, nothing after Cancel. A null runner restores the dialog.
    using HandlesRunner = std::function<std::optional<std::pair<QPointF, QPointF>>(
        QWidget* parent, const QPixmap& picture, QPointF start, QPointF end)>;
    void setHandlesRunner(HandlesRunner runner);
    // Runs the "Select Color" dialog; a null runner restores the real one.
    using ColorRunner = std::function<std::optional<QColor>(QWidget* parent, QColor initial)>;
    void setColorRunner(ColorRunner runner);
    // Closes the popup editors the panel has open.
    void closePopups();

    // ---- Effects page (FxStacksPage) --------------------------------------------------------
    // Every card's key bars from the animated properties at the playhead.
    void refreshFxWidgets();
    // The effect stacks shown, without emitting: the cards are reloaded in
    // place while the kinds line up and rebuilt otherwise.
    void updateFigureFxStack(const std::vector<FigureFx>& stack, bool enabled);
    void updateLayerFxStack(const std::vector<FigureFx>& stack, int stackTweenType,
                            double stackOpacity);
    void updateSceneFxStack(const std::vector<SceneFx>& stack);
    // Marks the card the canvas edits, scrolled into view when asked.
    void markCanvasEditedFigureFx(bool scrollTo);
    void markCanvasEditedSceneFx(bool scrollTo);
    // Reloads the figure effect card at that index with an entry edited on
    // the canvas, when the card shows that kind.
    void applyCanvasEditedFigureFx(int stackIndex, const FigureFx& fx);
    // The layer opacity control shows a stack opacity, without its signals.
    void updateLayerFxOpacity(double stackOpacity);
    // In a clip edit the scene, layer and wind pages do not apply.
    void setScenePagesOff(bool off);
    // Null until the page first shows.
    FxStacksPage* fxStacks() const { return m_fxStacks; }

    // ---- Controls, by section ----------------------------------------------------------------
    IconicTabBar* tabBar = nullptr;
    // How many times the panel took the scene's values; every signal of the
    // panel is an edit, so refreshes are counted here.
    int refreshCount = 0;
    QStackedWidget* pageStack = nullptr;
    QGroupBox* frameSoundGroup = nullptr;
    QPushButton* morphPanelButton = nullptr;
    QToolButton* finishClipEditButton = nullptr;
    QToolButton* cancelClipEditButton = nullptr;
    QCheckBox* sceneContextCheck = nullptr;
    QLabel* sceneContextOpacityLabel = nullptr;
    SliderEdit* sceneContextOpacitySlider = nullptr;

    QWidget* positionPanel = nullptr;
    NumericLineEdit* xEdit = nullptr;
    NumericLineEdit* yEdit = nullptr;
    NumericLineEdit* lengthEdit = nullptr;
    NumericLineEdit* angleEdit = nullptr;
    QLabel* xLabel = nullptr;
    QLabel* yLabel = nullptr;
    QLabel* lengthLabel = nullptr;
    QLabel* angleLabel = nullptr;

    QWidget* thicknessRow = nullptr;
    QLabel* thicknessLabel = nullptr;
    SliderEdit* thicknessSlider = nullptr;
    QWidget* opacityRow = nullptr;
    SliderEdit* opacitySlider = nullptr;
    QWidget* scaleRow = nullptr;
    SliderEdit* scaleSlider = nullptr;
    QWidget* figureButtonsRow = nullptr;
    QToolButton* centerFigureButton = nullptr;
    QToolButton* flipHButton = nullptr;
    QToolButton* flipVButton = nullptr;
    QToolButton* moveBackButton = nullptr;
    QToolButton* bringFrontButton = nullptr;
    QLabel* figureColorLabel = nullptr;
    QPushButton* figureColorButton = nullptr;
    QGroupBox* filledGroup = nullptr;
    QLabel* fillColorLabel = nullptr;
    QPushButton* fillColorButton = nullptr;

    QGroupBox* segmentColorGroup = nullptr;
    QPushButton* segmentColorButton = nullptr;
    SegmentedToggle* capStyleToggle = nullptr;
    QWidget* bendModeRow = nullptr;
    SegmentedToggle* bendModeToggle = nullptr;
    QGroupBox* poseGroup = nullptr;
    QCheckBox* staticCheck = nullptr;
    QCheckBox* smartCheck = nullptr;
    QCheckBox* anchorCheck = nullptr;
    QCheckBox* fixedAngleCheck = nullptr;
    QCheckBox* dontRotateChildrenCheck = nullptr;
    QCheckBox* lookTargetCheck = nullptr;
    QGroupBox* deformGroup = nullptr;
    SliderEdit* taperStartSlider = nullptr;
    SliderEdit* taperMiddleSlider = nullptr;
    SliderEdit* taperEndSlider = nullptr;
    QList<QLabel*> taperLabels;
    QCheckBox* squashStretchCheck = nullptr;
    QCheckBox* rubberCheck = nullptr;
    QLabel* rubberBendLabel = nullptr;
    SliderEdit* rubberBendSlider = nullptr;
    QGroupBox* dynamicsGroup = nullptr;
    SliderEdit* weightSlider = nullptr;
    SliderEdit* tensionSlider = nullptr;
    SliderEdit* dampingSlider = nullptr;
    QPushButton* livePreviewButton = nullptr;
    QWidget* flipRow = nullptr;
    QCheckBox* flipVCheck = nullptr;
    QCheckBox* flipHCheck = nullptr;
    QPushButton* adjustHandlesButton = nullptr;

    QGroupBox* clippingGroup = nullptr;
    QCheckBox* clipToSegmentCheck = nullptr;
    QWidget* clipTargetRow = nullptr;
    QComboBox* clipTargetCombo = nullptr;
    QPushButton* clipPickButton = nullptr;
    QCheckBox* drawOverCheck = nullptr;
    QCheckBox* ignoreFillOnlyCheck = nullptr;
    QCheckBox* clipRegionCheck = nullptr;
    QCheckBox* maskOnlyCheck = nullptr;
    QWidget* clipMaskRow = nullptr;
    SegmentedToggle* clipMaskToggle = nullptr;
    HeaderGroupBox* morphsGroup = nullptr;
    XYPadWidget* lookPad = nullptr;
    // Both open the Morphs panel; neither closes it.
    QToolButton* morphsHeaderButton = nullptr;
    QToolButton* morphsMoreButton = nullptr;

    QGroupBox* textGradientGroup = nullptr;
    QPushButton* textGradientColorButton = nullptr;
    QComboBox* textGradientCombo = nullptr;
    QGroupBox* gradientGroup = nullptr;
    QPushButton* gradientColorButton = nullptr;
    QComboBox* gradientCombo = nullptr;
    QGroupBox* segmentGradientGroup = nullptr;
    QPushButton* segmentGradientColorButton = nullptr;

    QCheckBox* closedCheck = nullptr;
    QWidget* joinStyleRow = nullptr;
    SegmentedToggle* joinStyleToggle = nullptr;
    QLabel* polyfillColorLabel = nullptr;
    QPushButton* polyfillColorButton = nullptr;
    QLabel* drawOrderLabel = nullptr;
    QComboBox* drawOrderCombo = nullptr;
    QGroupBox* polyfillOutlineGroup = nullptr;
    QPushButton* polyfillOutlineColorButton = nullptr;
    SliderEdit* polyfillOutlineWidthSlider = nullptr;

    QGroupBox* textGroup = nullptr;
    QTextEdit* textEdit = nullptr;
    // Made when the Text section first shows.
    QFontComboBox* fontCombo = nullptr;
    QToolButton* boldButton = nullptr;
    QToolButton* italicButton = nullptr;
    QGroupBox* textOutlineGroup = nullptr;
    SliderEdit* textOutlineWidthSlider = nullptr;
    QPushButton* textOutlineColorButton = nullptr;
    QGroupBox* wobbleGroup = nullptr;
    SliderEdit* wobbleAmountSlider = nullptr;
    QCheckBox* boilCheck = nullptr;
    SliderEdit* boilHoldSlider = nullptr;
    QGroupBox* backgroundGroup = nullptr;
    QPushButton* chooseBackgroundButton = nullptr;
    QPushButton* clearBackgroundButton = nullptr;
    QLabel* backgroundColorLabel = nullptr;
    QPushButton* backgroundColorButton = nullptr;
    QLabel* backgroundImageLabel = nullptr;
    QGroupBox* tweeningGroup = nullptr;
    SliderEdit* tweenFramesSlider = nullptr;
    QComboBox* interpolationCombo = nullptr;

    QPushButton* editClipButton = nullptr;
    QPushButton* splitClipButton = nullptr;
    QPushButton* newClipButton = nullptr;
    QPushButton* convertToClipButton = nullptr;
    QLabel* clipIndexLabel = nullptr;
    SliderEdit* clipIndexSlider = nullptr;
    QCheckBox* blendFramesCheck = nullptr;

    ColorPickerPopup* backgroundColorPopup = nullptr;
    ColorPickerPopup* figureColorPopup = nullptr;
    ColorPickerPopup* figureFillPopup = nullptr;
    ColorPickerPopup* segmentColorPopup = nullptr;
    ColorPickerPopup* polyfillColorPopup = nullptr;
    ColorPickerPopup* polyfillOutlineColorPopup = nullptr;
    ColorPickerPopup* outlineColorPopup = nullptr;

    // The Sound tab, then the frame sound group under the pages.
    QLabel* soundEmptyLabel = nullptr;
    QLabel* soundNameLabel = nullptr;
    QPushButton* chooseSoundButton = nullptr;
    QPushButton* clearSoundButton = nullptr;
    QWidget* volumeRow = nullptr;
    SliderEdit* volumeSlider = nullptr;
    QPushButton* soundPlayButton = nullptr;
    SoundFadeWidget* soundFadeWidget = nullptr;
    QWidget* pitchRow = nullptr;
    QWidget* speedRow = nullptr;
    QWidget* toneRow = nullptr;
    SliderEdit* pitchSlider = nullptr;
    SliderEdit* speedSlider = nullptr;
    SliderEdit* toneSlider = nullptr;
    QGroupBox* delayGroup = nullptr;
    SliderEdit* delayTimeSlider = nullptr;
    SliderEdit* delayFeedbackSlider = nullptr;
    SliderEdit* delayMixSlider = nullptr;
    QGroupBox* reverbGroup = nullptr;
    SliderEdit* reverbAmountSlider = nullptr;
    SliderEdit* reverbDecaySlider = nullptr;
    SliderEdit* reverbSizeSlider = nullptr;
    QGroupBox* panGroup = nullptr;
    SliderEdit* panStartSlider = nullptr;
    SliderEdit* panEndSlider = nullptr;
    QLabel* frameSoundNameLabel = nullptr;
    QPushButton* frameChooseSoundButton = nullptr;
    QPushButton* frameClearSoundButton = nullptr;
    QWidget* frameVolumeRow = nullptr;
    SliderEdit* frameVolumeSlider = nullptr;
    QPushButton* frameSoundPlayButton = nullptr;
    SoundFadeWidget* frameSoundFadeWidget = nullptr;

    // The Physics tab.
    SegmentedToggle* physicsModeToggle = nullptr;
    QWidget* physicsInsertRow = nullptr;
    NumericLineEdit* physicsFramesEdit = nullptr;
    QPushButton* physicsPreviewButton = nullptr;
    QWidget* physicsLiveRow = nullptr;
    QPushButton* livePhysicsButton = nullptr;
    QPushButton* bakePhysicsButton = nullptr;
    QWidget* physicsWindowRow = nullptr;
    QCheckBox* physicsEntireSceneCheck = nullptr;
    NumericLineEdit* physicsStartEdit = nullptr;
    NumericLineEdit* physicsEndEdit = nullptr;
    QWidget* scenePhysicsSection = nullptr;
    QCheckBox* physicsBoundsCheck = nullptr;
    AngleWheelWidget* gravityDial = nullptr;
    SliderEdit* gravityStrengthSlider = nullptr;
    QPushButton* addExplosionButton = nullptr;
    QWidget* explosionList = nullptr;
    QWidget* figurePhysicsSection = nullptr;
    QPushButton* physicsEnabledButton = nullptr;
    QComboBox* bodyTypeCombo = nullptr;
    SliderEdit* ragdollSlider = nullptr;
    QCheckBox* lockRotationCheck = nullptr;
    QCheckBox* pinnedCheck = nullptr;
    QCheckBox* allowSleepCheck = nullptr;

    // The scene wind group of the effects page.
    QGroupBox* windGroup = nullptr;
    AngleWheelWidget* windDial = nullptr;
    SliderEdit* windStrengthSlider = nullptr;
    SliderEdit* windTurbulenceSlider = nullptr;
    const std::vector<FxPropertyKeyBar*>& windKeyBars() const { return m_windKeyBars; }
    // The explosion editors in list order.
    QList<PhysicsExplosionWidget*> explosionWidgets() const;
    // Update operations whose arguments point at scene values.
    // The Clip to Segment check and the target list: "Ancestor", then the
    // figure's segments other than the one shown, then the target when the
    // figure does not hold it.
    void updateClipToParent(bool clip, int targetId = -1, const Figure* figure = nullptr,
                            int segmentId = -1);
    void updateSoundFades(int fadeInMs, int fadeOutMs, int durationMs, const TSoundTrack* track,
                          int fadeInRampMs, int fadeOutRampMs);
    // The figure's body settings (figureMode) or the scene's gravity, bounds
    // and explosions, with the simulation window; emits nothing.
    void updatePhysics(bool figureMode, const Figure& figure);

    // One row of the Morphs group per shown channel, in display order.
    struct MorphRow {
        QString name;
        QWidget* row = nullptr;
        QLabel* label = nullptr;
        MorphStopBar* bar = nullptr;
    };
    const std::vector<MorphRow>& morphRows() const { return m_morphRows; }

    // ---- Mode flags, written by the section switches ----------------------------------------
    bool drawingStrokeMode = false;
    bool fillColorOnlyMode = false;
    bool tweeningWanted = false;
    bool textMode = false;
    bool colorIsGradient = false;
    bool outlineIsGradient = false;

    // ---- Cache of the values shown (PropertiesColors.cpp) ------------------------------------
    QColor currentColor;
    QColor segmentEndColor;
    QColor fillColor;
    QColor polyfillColor;
    QColor polyfillOutlineColor;
    QColor textOutlineColor;
    QColor gradientColor;
    GradientData backgroundPaint;
    GradientData figureColorPaint;
    GradientData fillGradient;
    FillPaintData figureFillPaint;
    FillPaintData drawingStrokeFillPaint;
    GradientData textOutlinePaint;
    GradientData segmentPaint;
    GradientData polyfillPaint;
    GradientData polyfillOutlinePaint;
    SwatchLink backgroundLink, figureColorLink, segmentLink, fillLink, textColorLink,
        textOutlineLink, polyfillLink, polyfillOutlineLink;
    StrokeBrushSettings figureBrush;
    StrokeBrushSettings drawingStrokeBrush;
    bool segmentPaintIsGradient = false;
    bool useGradient = false;
    int gradientDirection = 0;
    // The canvas colour a background without stops shows.
    GradientData defaultBackground;

    // The direction list of the gradient combos: six directions, then Qt's presets.
    static QStringList gradientDirectionNames();
    // The preset's stops as a linear paint for a direction-list index of 6
    // and up; empty otherwise.
    static std::optional<GradientData> presetPaint(int index);

public slots:
    // ---- Frame -----------------------------------------------------------------------------
    void showFxFrameOnly();
    // The effect pickers' choices, by effect kind.
    void onAddFigureFxClicked(int kind);
    void onAddSceneFxClicked(int kind);
    void onAddLayerFxClicked(int kind);
    void showWindFrameOnly();
    void showPhysicsTab();
    void showLibraryTab();
    void toggleFx();
    void toggleLibraryTab();
    void setAdvancedMode(bool advanced);
    void setSoundTabAvailable(bool available);
    // The scene (true) or a clip edited in place (false): inside a clip the
    // panel offers the clip-edit controls, the faint scene behind it and its
    // opacity, and no sound tab.
    void setSceneLevel(bool sceneLevel);
    void updateSoundGroupVisibility();
    void updateFocusProxy();
    void syncLibraryToggleAction();
    void setXValue(double value);
    void setYValue(double value);
    void setLengthValue(double value);
    void setAngleValue(double value);
    void hidePositionPanel();
    void cancelPositionEdits();

    // ---- Page (PropertiesPage.cpp) -----------------------------------------------------------
    void showSceneProperties(int backgroundImageId);
    void hideTweening();
    void openAdjustHandlesDialog();

    // ---- Section switches (PropertiesSections.cpp) -------------------------------------------
    void hideAllSections();
    void showFigureSection();
    void showImageFigureSection();
    void showDrawingStrokeSection();
    void showTextSection();
    void showPolyfillSection();
    void showLimbSection();
    void showBendyLimbSection();
    void showDrawingSegmentSection();
    void showFilledShapeSection();
    void showShapeSection();
    void showImageSegmentSection();
    void showClipSegmentSection();
    void showPosition();
    void showLengthAngle();
    void showSegmentSections(bool show, bool showStretch, bool showDontRotate);
    void showClippingGroup(bool show);
    void syncButtonRows();
    void hideClipControls();
    void hideMorphs();
    void hideFigureOnlyControls();
    void hideSkinBoneControls();
    void setFilledVisible(bool visible);
    void setTextOutlineVisible(bool visible);
    void hideFx();
    void showBackgroundOptions();
    // The Director's clip-edit flag, read by the clipping group.
    void setEditingClip(bool editing) { m_editingClip = editing; }

    // ---- Update interface (PropertiesUpdates.cpp) --------------------------------------------
    void updateAnchor(bool value);
    void updateFixedAngle(bool value);
    void updateDontRotateChildren(bool value);
    void updateStretch(bool value);
    void updateStatic(bool value);
    void updateSmart(bool value);
    void updateRubber(bool value);
    void updateDrawOver(bool value);
    void updateIgnoreFillOnly(bool value);
    void updateClipMaskOnly(bool value);
    void updateClipsChildren(bool value);
    // The Pick button: the canvas waits for a click on the target segment.
    void clipWindowPickClicked();
    void onClipWindowPickFinished();
    void onClipWindowPicked(int segmentId);
    void updateFlippedV(bool value);
    void updateFlippedH(bool value);
    void updateDrawingStrokeClosed(bool value);
    void updateWobbleBoil(bool value);
    void updateFilled(bool value);
    void updateDrawingStrokeFilled(bool value);
    void updateUseSegmentColor(bool value);
    void updatePolyfillStroke(bool value);
    void updateStrokeText(bool value);
    void updateWobble(bool value);
    void updateUseGradient(bool value);
    void updateBlendFrames(bool visible, bool checked);
    void updateLookTarget(bool visible, bool checked);
    void updateOpacity(int value);
    void updateScale(double value);
    void updateTaperStart(double value);
    void updateTaperMiddle(double value);
    void updateTaperEnd(double value);
    void updateRubberBend(double value);
    void updatePolyfillStrokeWidth(int value);
    void updateStrokeWidth(int value);
    void updateTweenFrames(int value);
    void updateWobbleAmplitude(double value);
    void updateWobbleBoilHoldFrames(int value);
    void updateCapStyle(int style);
    void updateDrawingStrokeJoinStyle(int style);
    void updateSegmentBendMode(bool curl);
    void updateClipMaskMode(int mode);
    void updateInterpolation(int type);
    void updatePolyfillOrder(int order);
    void updateGradientDirection(int code);
    void updateFont(const QString& family);
    void updateFontStyle(int style);
    void updateText(const QString& text);
    void updateThickness(double value, bool absolute);
    void updateDrawingStrokeThickness(double value);
    void updateIndex(int storedIndex, int frameCount);
    void updateDynamics(bool enabled, double weight, double tension, double damping,
                        bool liveDynamicsOn);

    // ---- Sound tab and the frame sound group (PropertiesSound.cpp) ---------------------------
    // Takes a chosen sound: an existing WAV file (any case of the suffix)
    // shows the sound controls and is emitted; an empty path clears the
    // clip. Any other file is refused (false) and nothing is emitted.
    bool soundChanged(const QString& path);
    void clearAudio();
    void showAudioLibrary();
    void playSoundPressed();
    void volumeControlChanged(double value, bool dragging);
    void syncVolumeSliders(int value, QObject* source);
    void updateVolume(int value);
    void updateSound(const QString& path, const QString& label);
    void updateSoundPitch(int value);
    void updateSoundSpeed(int value);
    void updateSoundTone(int value);
    void updateSoundDelay(int time, int feedback, int mix);
    void updateSoundReverb(int amount, int decay, int size);
    void updateSoundPan(int start, int end);
    void setSoundPlayPosition(int ms);
    void clearSoundPlayPosition();
    void stopSoundPreviews();
    void setSoundControlsVisible(bool visible);
    void setSoundEffectControlsVisible(bool visible);
    // Null until the user first chooses a sound.
    AudioLibrary* audioLibrary() const { return m_audioLibrary; }

    // ---- The background library (PropertiesSections.cpp) ---------------------------------------
    // Built once, on first use, and kept with its state between showings.
    Backgrounds* backgrounds();
    void showBackgrounds();
    // A frame just saved into the library's folder joins its list.
    void addBackgroundToLibrary(const QString& path);

    // ---- Physics tab (PropertiesPhysics.cpp) ---------------------------------------------------
    void updateLiveDynamicsButton(bool on);
    // The live preview's tooltip names the current shortcut of its command.
    void updateLiveDynamicsTooltip();
    void updatePhysicsModeVisibility();
    void onPhysicsPreviewPressed();
    void onAddPhysicsExplosionClicked();
    void onPhysicsExplosionRemoveRequested();
    void emitPhysicsExplosions();
    // Loads the Director's explosions into the widgets, rebuilding the list
    // when the counts differ; emits nothing.
    void syncPhysicsExplosionWidgets();
    void rebuildPhysicsExplosionWidgets();
    void insertPhysicsExplosionWidget(const PhysicsExplosion& explosion, int displayIndex);

    // ---- Scene wind (PropertiesWind.cpp) --------------------------------------------------------
    // The wind at the playhead and its key state, without emitting.
    void updateWindControls();

    // ---- Morph and look section (PropertiesMorphs.cpp) ----------------------------------------
    // Up to four rows of the selected clip's morph weights at the playhead
    // and a button for the rest; hidden while the Morphs panel is open.
    void updateMorphSection();
    // The look pad of the selected clip: shaped like the eye's range, the
    // offset shown with y upwards.
    void updateLookPad(bool visible, QPointF offset, double rangeX, double rangeY);
    // A morph row's edit: previewed while dragging, one undo step on release.
    void onMorphWeightChanged(const QString& name, double value, bool dragging);

    // ---- Colours (PropertiesColors.cpp) ------------------------------------------------------
    void updateColor(const QColor& color);
    void updateDrawingStrokeColor(const QColor& color);
    void updateFigureColorGradient(const GradientData& paint);
    void updateSegmentGradient(const GradientData& paint);
    void updateFillColor(const QColor& color);
    void updateFigureFillPaint(const FillPaintData& fill);
    void updateDrawingStrokeFillPaint(const FillPaintData& fill);
    void updateGradientColor(const QColor& color);
    void updateBackgroundGradient(const GradientData& paint);
    void updatePolyfillColor(const QColor& color);
    void updatePolyfillGradient(const GradientData& paint);
    void updatePolyfillStrokeGradient(const GradientData& paint);
    void updateStrokeColor(const QColor& color);
    void updateStrokeGradient(const GradientData& paint);
    void updateFigureBrush(const StrokeBrushSettings& brush);
    void updateDrawingStrokeBrush(const StrokeBrushSettings& brush);
    void updateBackgroundLink(const SwatchLink& link);
    void updateFigureColorLink(const SwatchLink& link);
    void updateTextColorLink(const SwatchLink& link);
    void updateSegmentLink(const SwatchLink& link);
    void updateFillLink(const SwatchLink& link);
    void updatePolyfillLink(const SwatchLink& link);
    void updatePolyfillStrokeLink(const SwatchLink& link);
    void updateTextStrokeLink(const SwatchLink& link);
    void updateBackgroundColorPreview();
    void updateFigureFillColorPreview();
    void updateSegmentColorPreview();
    void updatePolyfillColorPreview();
    void updatePolyfillStrokeColorPreview();
    void updateTextStrokeColorPreview();
    void updateFigureColorPreview();
    void showBackgroundColorPopup();
    void showFigureColorPopup();
    void showFigureFillColorPopup();
    void showSegmentColorPopup();
    void showSegmentGradientColorPopup();
    void showPolyfillColorPopup();
    void showPolyfillStrokeColorPopup();
    void setTextStrokeColor();
    void setGradientColor();
    void pickColor();
    void pickGradientColor();
    void figureColorEdited(const GradientData& paint, bool dragging);
    void figureFillPaintEdited(const FillPaintData& paint, bool dragging);
    void figureStrokeBrushEdited(const StrokeBrushSettings& brush, bool dragging);
    void segmentColorEdited(const GradientData& paint, bool dragging);
    void polyfillColorEdited(const GradientData& paint, bool dragging);
    void polyfillStrokeColorEdited(const GradientData& paint, bool dragging);
    void figureOutlineColorEdited(const GradientData& paint, bool dragging);
    void backgroundGradientEdited(const GradientData& paint, bool dragging);
    void segmentGradientChanged(bool on);

signals:
    // Figure and stroke controls.
    void colorChanged(QColor color, bool dragging);
    void figureColorGradientChangedSignal(GradientData gradient, bool dragging);
    void fillColorChanged(QColor color, bool dragging);
    void fillPaintChangedSignal(FillPaintData paint, bool dragging);
    void opacityChangedSignal(int opacity, bool dragging);
    void thicknessChanged(double value, bool dragging);
    void scaleChanged(double value, bool dragging);
    void toggleFill(bool filled);
    void figureBrushSettingsChangedSignal(StrokeBrushSettings brush);
    void drawingStrokeColorChangedSignal(QColor color, bool dragging);
    void drawingStrokeThicknessChangedSignal(double value, bool dragging);
    void drawingStrokeBrushSettingsChangedSignal(StrokeBrushSettings brush, bool dragging);
    void drawingStrokeFilledChangedSignal(bool filled);
    void drawingStrokeClosedChangedSignal(bool closed);
    void drawingStrokeJoinStyleChangedSignal(int joinStyle);
    void drawingStrokeFillPaintChangedSignal(FillPaintData paint, bool dragging);
    // Segment controls.
    void toggleUseSegmentColor(bool value);
    void segmentGradientChangedSignal(GradientData gradient, bool dragging);
    void capStyleChangedSignal(int style);
    void segmentBendyChangedSignal(bool bendy);
    void staticChangedSignal(bool isStatic);
    void smartChangedSignal(bool isSmart);
    void anchorChangedSignal(bool isAnchor);
    void fixedAngleChangedSignal(bool fixed);
    void dontRotateChildrenChangedSignal(bool value);
    void taperStartChangedSignal(double taper, bool dragging);
    void taperMiddleChangedSignal(double taper, bool dragging);
    void taperEndChangedSignal(double taper, bool dragging);
    void stretchChangedSignal(bool isStretch);
    void rubberChangedSignal(bool isRubber);
    void rubberBendChangedSignal(double value, bool dragging);
    void dynamicsChangedSignal(bool enabled);
    void dynamicsWeightChangedSignal(double value, bool dragging);
    void dynamicsTensionChangedSignal(double value, bool dragging);
    void dynamicsDampingChangedSignal(double value, bool dragging);
    void liveDynamicsRequested(bool on);
    void flippedVChangedSignal(bool flipped);
    void flippedHChangedSignal(bool flipped);
    void imageHandlesChangedSignal(QPointF startPoint, QPointF endPoint);
    // Clipping and look target.
    void clipToParentChangedSignal(bool clip);
    void clipTargetChangedSignal(int segmentId);
    void clipsChildrenChangedSignal(bool clips);
    void clipMaskOnlyChangedSignal(bool maskOnly);
    void clipMaskModeChangedSignal(int mode);
    void drawOverChangedSignal(bool drawOver);
    void ignoreFillOnlyChangedSignal(bool ignore);
    void lookTargetChangedSignal(bool on);
    void lookOffsetChangedSignal(double x, double y, bool dragging);
    // Gradients.
    void useGradientChangedSignal(bool gradient);
    void gradientColorChangedSignal(QColor color);
    void gradientDirectionChangedSignal(int value);
    // Polyfill.
    void polyfillStrokeChangedSignal(bool stroke);
    void polyfillStrokeWidthChangedSignal(double value, bool dragging);
    void polyfillOrderChangedSignal(int value);
    void polyfillGradientChangedSignal(GradientData gradient, bool dragging);
    void polyfillStrokeColorChangedSignal(QColor color, bool dragging);
    void polyfillStrokeGradientChangedSignal(GradientData gradient, bool dragging);
    // Text, wobble, background, tweening.
    void textChangedSignal(QString text);
    void fontChangedSignal(QString font);
    void fontStyleChangedSignal(int style);
    void strokeTextChangedSignal(bool stroke);
    void strokeWidthChangedSignal(int value, bool dragging);
    void textStrokeColorChangedSignal(QColor color, bool dragging);
    void textStrokeGradientChangedSignal(GradientData gradient, bool dragging);
    void toggleWobble(bool value);
    void wobbleAmplitudeChangedSignal(double value, bool dragging);
    void toggleWobbleBoil(bool value);
    void wobbleBoilHoldFramesChangedSignal(int frames, bool dragging);
    void backgroundGradientChangedSignal(GradientData gradient, bool dragging);
    void clearBackgroundRequested();
    void tweenFramesChangedSignal(int frames);
    void interpolationChangedSignal(int type);
    // Sound tab.
    void soundChangedSignal(QString path);
    void volumeChangedSignal(int volume);
    void pitchChangedSignal(int pitchSemitones);
    void speedChangedSignal(int speedPercent);
    void toneChangedSignal(int toneDb);
    void delayChangedSignal(int delayMs, int feedbackPercent, int mixPercent);
    void reverbChangedSignal(int mixPercent, int decayPercent, int sizePercent);
    void panChangedSignal(int panStart, int panEnd);
    void soundFadesChangedSignal(int fadeInMs, int fadeOutMs, int fadeInRampMs = 0,
                                 int fadeOutRampMs = 0);
    // Effects tab: a whole stack top to bottom, or one edited entry.
    void figureFxStackChanged(std::vector<FigureFx> stack);
    void figureFxPropertyEdit(int stackIndex, FigureFx fx);
    void layerFxStackChanged(std::vector<FigureFx> stack, int stackTweenType, double stackOpacity);
    void layerFxPropertyEdit(int stackIndex, FigureFx fx);
    void layerFxOpacityChanged(double stackOpacity, bool dragging);
    void sceneFxStackChanged(std::vector<SceneFx> stack);
    void sceneFxPropertyEdit(int stackIndex, SceneFx fx);
    void sceneFxNonTweenEntryEdit(int stackIndex, SceneFx fx);
    void sceneFxParticleEdit(SceneFx fx);
    void sceneFxEntryAdded(SceneFx fx);
    void sceneFxEntryRemoved(int stackIndex);
    // Scene wind.
    void windAngleChanged(double value, bool dragging);
    void windStrengthChanged(double value, bool dragging);
    void windTurbulenceChanged(double value, bool dragging);
    // Physics tab.
    void physicsEnabledChanged(bool enabled);
    void physicsBodyTypeChanged(int bodyType);
    void physicsRestitutionChanged(double value, bool dragging);
    void physicsFrictionChanged(double value, bool dragging);
    void physicsDensityChanged(double value, bool dragging);
    void physicsRagdollAmountChanged(double value, bool dragging);
    void physicsColliderPaddingChanged(double value, bool dragging);
    void physicsLinearDampingChanged(double value, bool dragging);
    void physicsAngularDampingChanged(double value, bool dragging);
    void physicsGravityScaleChanged(double value, bool dragging);
    void physicsLockRotationChanged(bool locked);
    void physicsPinnedChanged(bool pinned);
    void physicsAllowSleepChanged(bool allowSleep);
    void physicsMotorSpeedChanged(double speed, bool dragging);
    void physicsMotorTorqueChanged(double torque, bool dragging);
    void physicsLinearVelocityXChanged(double value, bool dragging);
    void physicsLinearVelocityYChanged(double value, bool dragging);
    void physicsAngularVelocityChanged(double value, bool dragging);
    void physicsGravityAngleChanged(double value, bool dragging);
    void physicsGravityStrengthChanged(double value, bool dragging);
    void physicsExplosionsChanged(std::vector<PhysicsExplosion> explosions);
    void physicsPreviewRequestedSignal(int frameCount);
    void bakeLivePhysicsSignal();
    // Clip rows.
    void blendFramesChangedSignal(bool on);
    void clipIndexChanged(int storedIndex, bool dragging);
    // A tab picked by the user that needs current values.
    void refreshRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Frame.
    QWidget* makeScrollPage(const char* barName, QWidget*& content);
    void switchToPage(int page);
    void tabPicked(int index);
    // Builds a page made on its first show; true when it was built now.
    bool buildPageOnFirstShow(int page);
    void buildEffectsPage();
    // Page builders, one per group of controls.
    QWidget* buildPropertiesPage();
    void buildFigureControls();
    void buildSegmentControls();
    void buildClippingControls();
    void buildGradientControls();
    void buildStrokeControls();
    void buildTextControls();
    void buildClipControls();
    void buildPopups();
    void buildClipEditControls();
    void buildFrameSoundGroup();
    void buildSoundPage();
    bool soundPageBuilt() const { return soundEmptyLabel; }
    void connectSoundFileControls(QPushButton* play, QPushButton* choose, QPushButton* clear,
                                  SliderEdit* volume, SoundFadeWidget* fades);
    QGroupBox* buildWindGroup(QWidget* parent);
    void buildPhysicsPage();
    void buildFigurePhysicsSection(QWidget* content);
    void connectFigureControls();
    void connectSegmentControls();
    void connectClippingControls();
    void connectGradientControls();
    void connectStrokeControls();
    void connectTextControls();
    void ensureFontCombo();
    void connectPopups();
    void setPageTabOrder();
    // One section switch: the visibility column, the flags and the position form.
    struct Section;
    void applySection(const Section& section);
    void openPopup(ColorPickerPopup* popup, QPushButton* button, int target,
                   const GradientData& paint, int stop);
    void storeSegmentPaint(const GradientData& paint);

    Library* m_library = nullptr;
    QWidget* m_libraryWidget = nullptr;
    QWidget* m_pageContents[4] = {};
    QGridLayout* m_pageGrid = nullptr;
    FxStacksPage* m_fxStacks = nullptr;
    // Kept for an effects page made after it was set.
    bool m_scenePagesOff = false;
    QWidget* m_clipEditRow = nullptr;
    QWidget* m_sceneContextRow = nullptr;
    QWidget* m_capStyleRow = nullptr;
    bool m_soundAvailable = true;
    bool m_frameSoundContext = true;
    // The text figure's font, for a font box made after it was set.
    QString m_fontFamily;
    bool m_editingClip = false;
    AudioLibrary* m_audioLibrary = nullptr;
    Backgrounds* m_backgrounds = nullptr;
    std::vector<FxPropertyKeyBar*> m_windKeyBars;
    // The figure body sliders and the figure field each shows.
    struct BodySliderField {
        SliderEdit* slider;
        double FigurePhysics::*field;
    };
    std::vector<BodySliderField> m_bodySliders;
    // Set while the explosion list is loaded from the Director.
    bool m_explosionSync = false;
    std::vector<MorphRow> m_morphRows;
    QStringList m_shownMorphNames;
    // Set while a released weight is committed: the refresh it causes keeps
    // the rows, so the bar under the pointer survives.
    bool m_morphCommit = false;
    // The segment the page shows; a segment never clips to itself.
    int m_currentSegmentId = -1;
    QMetaObject::Connection m_clipPickFinished;
    QMetaObject::Connection m_clipPicked;
    HandlesRunner m_handlesRunner;
    ColorRunner m_colorRunner;
};
