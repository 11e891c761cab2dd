#pragma once

#include "core/HubService.h"
#include "core/MessageRunner.h"
#include "motion/FaceBuildServices.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct ClipSelectionContext;
class LipSyncPopup;
struct MouthCue;
struct MouthLook;
struct MouthSetup;

// What a recognizer run is given besides the sound: a script and the
// phonetic recognizer are passed on; `keptWav` names the WAV the recognizer
// heard, kept in the work folder when it recognized, `commandText` gets the
// command as a report shows it, `notes` what the recognizer logged;
// `whileLocked` runs once the cues are read, before the work folder's lock
// goes, so that what it writes there is this run's alongside the kept WAV.
struct RecognizeOptions {
    QString script;
    bool phonetic = false;
    QString* keptWav = nullptr;
    QString* commandText = nullptr;
    QStringList* notes = nullptr;
    std::function<void()> whileLocked;
};

// Lip sync: the audio a recognizer hears, the recognizer run, and writing its
// mouth cues onto the selected mouth segment as keys.
class LipSyncService : public HubService, public FaceBuildServices {
    Q_OBJECT

public:
    explicit LipSyncService(Hub& hub);
    void clearSceneState() override;
    ~LipSyncService() override;

    // ---- The "lip_sync" command and the mouth dialog ---------------------------------------
    // Opens the mouth dialog for the selected segment: its Apply recognizes
    // the chosen sound and writes the mouth keys.
    void lipSyncCommand();
    // fromMenu false: the set-up of the selected figure's bound mouth, only
    // when that segment is in the driven figure. A new dialog every run.
    void openLipSyncPopup(bool fromMenu) override;
    // The modeless create-mouth dialog for that segment; one at a time, a
    // second call raises the open one. Apply builds on the layer and key
    // captured here, then returns the user to where they are.
    void openCreateMouthDialog(int figureId, int segmentId, int layerIndex, int key) override;
    // The create-eyes dialog, run the same way.
    void openCreateEyesDialog(int figureId, int segmentId, int layerIndex, int key) override;
    // The clip and mouth builders, for the motion service.
    Group buildMouthClip(int clipId, int figureId, double length, int style, const MouthLook& look,
                         const QString& name) const override;
    void buildEyeClip(Group& clip, int figureId, double length, EyeStyle style,
                      const EyeOptions& options, bool twoEyes) const override;
    void drawGeneratedMouth(Segment& segment, const std::vector<QPointF>& outerRing,
                            const std::vector<QPointF>& innerRing, int style,
                            const CartoonMouth& values, const MouthLook& look) const override;
    // How the dialog is run; null runs it modally. Tests drive it instead.
    using PopupRunner = std::function<void(LipSyncPopup& popup)>;
    void setPopupRunner(PopupRunner runner) { m_popupRunner = std::move(runner); }
    // Where the command and the dialog show their messages; null restores
    // the real box.
    void setMessageRunner(MessageRunner runner);
    void showMessage(const QString& text, const QString& title) const;

    // ---- Mouth set-ups --------------------------------------------------------------------
    // The set-up of an image group or clip; an empty one when there is none.
    MouthSetup mouthSetupOf(bool isImageGroup, int id) const;
    // Replaces the set-up of the image group or clip; nothing when missing.
    void setMouthSetup(bool isImageGroup, int id, const MouthSetup& setup);
    // The mouth segment of the driven figure's binding at the playhead;
    // valid with no drawings when the segment shows neither images nor a clip.
    ClipSelectionContext mouthSetupContext() const;
    // The folder searched for the recognizer: the program's own unless a
    // test points elsewhere.
    void setRecognizerFolder(const QString& folder) { m_recognizerFolder = folder; }
    QString recognizerFolder() const;

    // ---- Audio and recognition -------------------------------------------------------------
    // The clip's trimmed sound, no effects, as a mono 16-bit 44100 Hz WAV.
    bool writeLipSyncWav(int soundClipId, const QString& path, QString* error = nullptr);
    // The clips sounding at the frame, then the later ones, in table order.
    std::vector<int> lipSyncSoundClipIds(int frame) const;
    // Runs the recognizer over the clip's sound in the work folder behind a
    // progress dialog whose Cancel ends it; the cues it wrote.
    bool recognizeMouthCues(int soundClipId, QList<MouthCue>& cues, QString* error = nullptr,
                            const RecognizeOptions& options = {});

    // ---- Mouth drawings and channels -------------------------------------------------------
    // The file name of an image-group drawing; empty otherwise.
    QString mouthDrawingName(const ClipSelectionContext& selection, int index) const;
    // An image-group drawing fitted on light grey; light grey when there is
    // none; null for an invalid selection or an empty size.
    QPixmap mouthDrawingThumbnail(const ClipSelectionContext& selection, int index,
                                  QSize size) const;
    // What the mouth shows with the channel of the clip frame at the value, 72
    // pixels: the drawing the channel switches the mouth to, else the clip at
    // that frame drawn with the weight; null without a canvas, without the
    // channel or for a switched clip that is gone.
    QPixmap morphStopThumbnail(Group& clip, const Frame& clipFrame, int frameNumber,
                               const QString& channel, double value, Figure figure) const;
    bool morphChannelSwitchesDrawings(int clipId, const QString& channel) const;
    double morphChannelRestValue(int clipId, const QString& channel) const;
    // An amount -1..1 as a channel value: 0 the rest, +1 the maximum, -1 the
    // minimum.
    double morphChannelValueForAmount(int clipId, const QString& channel, double amount) const;

    // ---- Writing cues as keys (one undo step each) -------------------------------------------
    bool applyLipSyncToShapes(const ClipSelectionContext& selection, const QList<MouthCue>& cues,
                              const QHash<QString, int>* shapeMap, int soundClipId, int applyFrom,
                              QString* error = nullptr, QString* report = nullptr);
    bool applyLipSyncToMorph(const ClipSelectionContext& selection, const QList<MouthCue>& cues,
                             const QHash<QString, double>* morphMap, const QString& channel,
                             int soundClipId, int applyFrom, bool valuesArePositions,
                             bool holdValues, QString* error = nullptr);
    // Draws the generated mouth of the cue in force on the target segment of
    // every frame the sound plays from applyFrom on (timing 1..3 frames a
    // shape at least holds), in one undo step; openClosed draws only a shut
    // and an open mouth.
    bool applyLipSyncToGeneratedMouth(const QList<MouthCue>& cues, bool openClosed, int soundClipId,
                                      int applyFrom, int style, const MouthLook& look, int timing,
                                      QString* error = nullptr);
    // The first picked segment pair; else the selected segment of the first
    // selected figure; else the mouth that figure's binding names.
    bool hasGeneratedMouthTarget(int* figureId = nullptr, int* segmentId = nullptr) const;
    // Why a generated mouth cannot go on that target; empty when it can.
    QString generatedMouthRefusal() const;
    // Why the live drive may not draw a generated mouth on the mouth the
    // selected figure's binding names; empty when it may.
    QString liveMouthRefusal() const;

private:
    // Why a generated mouth may not go on that segment as the playhead shows it.
    QString shownLookRefusal(int figureId, int segmentId) const;
    // Raises the open dialog of that kind, else opens a new modeless one
    // whose Apply runs `apply` on the captured layer and key.
    template <typename Dialog>
    void openFaceDialog(int layerIndex, int key, std::function<void(Dialog&)> apply);

    MessageRunner m_messageRunner;
    PopupRunner m_popupRunner;
    QString m_recognizerFolder;
};
