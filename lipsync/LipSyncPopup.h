#pragma once

#include "core/figures/ClipSelectionContext.h"
#include "model/MouthLook.h"
#include "model/MouthSetup.h"
#include "model/StrokeBrushSettings.h"
#include "motion/LiveMotionState.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QList>

#include <functional>

class MouthLookColors;
class Hub;
class MouthLookPreview;
class MouthPoseMeter;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;
class QToolButton;
class QVBoxLayout;
class SliderEdit;
struct MouthCue;

// Selects the combo's item whose data is the value; the first item when
// none is.
void selectComboData(QComboBox* combo, int value);

// The mouth dialog: sets up how a mouth segment shows mouth shapes (its
// drawings by sound or by role, a morph channel's stops, or a generated
// mouth) and, from the Lip Sync command, recognizes a sound clip and writes
// the mouth keys. In the set-up of a bound mouth every change is written at
// once and Cancel puts the mouth back.
class LipSyncPopup : public QDialog {
    Q_OBJECT

public:
    LipSyncPopup(Hub& hub, QWidget* parent = nullptr);
    ~LipSyncPopup() override;

    void runForLipSync();
    void runForMouthSetup();
    // The purpose, for a runner that shows the dialog itself.
    void setFromMenuCommand(bool fromMenu) { fromMenuCommand = fromMenu; }

    // One sound of the Phonemes page.
    struct ShapeRow {
        QString label;
        QString shapeKey;
        int drawingIndex = -1; // -1 Off
        QLabel* thumbnail = nullptr;
        QLabel* name = nullptr;
        QLabel* index = nullptr;
        QPushButton* previous = nullptr;
        QPushButton* next = nullptr;
    };
    // One stop of the Morph page.
    struct StopRow {
        double position = 0.0;
        QComboBox* shape = nullptr;
        QComboBox* button = nullptr;
        QToolButton* key = nullptr;
    };

    // ---- Read by tests and by the pages ------------------------------------------------------
    const QList<ShapeRow>& shapeRowList() const { return shapeRows; }
    const QList<StopRow>& stopRowList() const { return stopRows; }
    const QList<QComboBox*>& roleCombos() const { return frameRoleCombos; }
    const QList<QToolButton*>& drawingKeyButtons() const { return frameKeyButtons; }
    int kind() const { return mouthKind; }
    int assign() const { return drawingAssign; }
    bool drawingTarget() const { return hasDrawingTarget; }
    MouthLook lookFromControls() const;
    // The maps Apply hands the Director, from the pages and the stored set-up.
    QHash<QString, int> drawingMap(const MouthSetup& setup) const;
    QHash<QString, double> morphMap(const MouthSetup& setup) const;
    static QStringList shapeLabels(int set);
    static int styleFromCombo(const QComboBox* combo);

    // ---- Controls ----------------------------------------------------------------------------
    QPushButton* drawingsButton = nullptr;
    QPushButton* morphButton = nullptr;
    QPushButton* generatedButton = nullptr;
    QWidget* shapeSetRow = nullptr;
    QPushButton* phonemesButton = nullptr;
    QPushButton* customButton = nullptr;
    QComboBox* shapeSetCombo = nullptr;
    QWidget* customKeysPanel = nullptr;
    QWidget* morphPanel = nullptr;
    QComboBox* channelCombo = nullptr;
    QComboBox* stopShapeSetCombo = nullptr;
    QGridLayout* stopsGrid = nullptr;
    QWidget* generatedPanel = nullptr;
    QComboBox* styleCombo = nullptr;
    MouthLookColors* lookColors = nullptr;
    SliderEdit* thicknessEdit = nullptr;
    SliderEdit* exaggerateEdit = nullptr;
    SliderEdit* maxOpenEdit = nullptr;
    QLabel* upperLipLabel = nullptr;
    SliderEdit* upperLipEdit = nullptr;
    QLabel* taperLabel = nullptr;
    SliderEdit* taperEdit = nullptr;
    SliderEdit* smirkEdit = nullptr;
    SliderEdit* moodEdit = nullptr;
    QComboBox* timingCombo = nullptr;
    QCheckBox* accentsCheck = nullptr;
    QCheckBox* openClosedCheck = nullptr;
    QComboBox* openButtonCombo = nullptr;
    MouthLookPreview* lookPreview = nullptr;
    MouthPoseMeter* poseMeter = nullptr;
    QLabel* liveStatusLabel = nullptr;
    QWidget* phonemesGroup = nullptr;
    QGridLayout* shapeRowsGrid = nullptr;
    QWidget* lipSyncInputPanel = nullptr;
    QComboBox* soundCombo = nullptr;
    QPushButton* playSoundButton = nullptr;
    QComboBox* recognizerCombo = nullptr;
    QTextEdit* scriptEdit = nullptr;
    QLabel* messageLabel = nullptr;
    // Beside Apply: why it cannot run yet; empty when it can.
    QLabel* applyReason = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* applyButton = nullptr;
    QTimer* liveTimer = nullptr;

public slots:
    void onShapeSetChanged(int index);
    void onApplyClicked();
    // Recognizes the sound and writes the generated mouth of each cue.
    void applyGeneratedMouth();
    void onPlaySoundClicked();
    void imageNavClicked(int buttonId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The meter's timer runs only while the dialog shows.
    void hideEvent(QHideEvent* event) override;

private:
    // Layout.
    void buildModeRows(QVBoxLayout* main);
    void buildMorphPage(QVBoxLayout* main);
    void buildGeneratedPage(QVBoxLayout* main);
    void buildInputRows(QVBoxLayout* main);
    SliderEdit* addFactorRow(QGridLayout* grid, int row, const QString& label,
                             const QString& tooltip, double min, double max, double value);
    void connectControls();

    // State.
    void loadMouthSetupControls();
    void autoAssignDrawingsByName();
    void applySavedShapeAssignments();
    void clampShapeRows();
    void onLookChanged();
    void frameRoleChanged(int row, int index);
    void stopShapeChanged(int row);
    void stopButtonChanged(int row);
    void armKeyCapture(int mode, double stop, int frame, QToolButton* button);
    void endKeyCapture();
    void setKind(int kind);
    void setAssign(int assign);

    // Pages.
    void rebuildShapeRows();
    void refreshShapeRowThumbnails();
    void updateShapeRowIndexLabel(ShapeRow& row);
    void rebuildCustomKeysPage();
    void rebuildStopsPage();
    void refreshKeyButtons();
    void commitMouthSetup();

    // Modes.
    void fillSoundCombo();
    void updateModeAndHint();
    void updateActionButtons();
    QString whyApplyCannotRun() const;
    void restoreOriginalMouth();
    bool rhubarbAvailable() const;

    // Run.
    void warn(const QString& text);
    // Recognizes the clip; `whileLocked` (the cues' use) runs before the
    // work folder is let go.
    bool recognize(int soundClipId, QList<MouthCue>& cues, QString& error, QString* keptWav,
                   std::function<void()> whileLocked);
    void writeLipSyncDebugReport(const QString& keptWav, const QList<MouthCue>& cues,
                                 int soundClipId, int applyFrom, const QString& mapping);

    // Look page.
    void loadStyleLook();
    void updatePoseMeter();

    Hub& m_hub;
    ClipSelectionContext context;
    int openFrame = 0;
    int drawingCount = 0;
    QList<StopRow> stopRows;
    QList<QComboBox*> frameRoleCombos;
    int keyCaptureMode = 0;
    double keyCaptureStop = 0.0;
    int keyCaptureFrame = -1;
    // The meter's own memory, so that watching it never moves the live drive.
    LiveMotionState meterTrackingState;
    QList<QToolButton*> frameKeyButtons;
    QList<ShapeRow> shapeRows;
    QList<QWidget*> lookRowWidgets;
    QString rhubarbCommandText;
    QStringList recognizerNotes; // what the recognizer logged in the last run
    bool hasDrawingTarget = false;
    bool fromMenuCommand = true;
    bool updatingControls = false;
    bool restorePending = false;
    bool closing = false;
    bool savedIsImageGroup = false;
    int savedSourceId = -1;
    MouthSetup savedMouthSetup;
    bool savedMouthLips = false;
    int savedMouthStyle = 0;
    bool savedOpenClosed = false;
    int savedOpenButton = 0;
    int mouthKind = 0;
    int drawingAssign = 1;
};
