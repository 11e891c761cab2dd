/*
 * Carries out Apply for the lip sync dialog. Opened from elsewhere than the menu command, it just
 * keeps the mouth setup on the live mouth and closes. From the menu command, the chosen sound goes
 * through the recognizer and the cues it returns are written to the selected group or to a
 * generated mouth. On the way, morphMap or drawingMap turns the stored setup into a table from
 * shape key to channel value or drawing index. Runs with drawings also leave a debug report. A
 * failure shows a message and keeps the dialog open.
 */
#include "lipsync/LipSyncPopup.h"

#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "lipsync/LipSyncService.h"
#include "lipsync/MouthCues.h"
#include "lipsync/MouthShapes.h"
#include "lipsync/RecognizerRun.h"
#include "model/MouthSetupLookup.h"
#include "motion/MotionService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSaveFile>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// Built on the first call and shared afterwards, so the returned reference stays valid while the
// program runs.
const QStringList& classicKeys() {
    static const QStringList keys = shapeKeys(0);
    return keys;
}

} // namespace

void LipSyncPopup::warn(const QString& text) {
    m_hub.lipSync().showMessage(text, fromMenuCommand ? tr("Lip Sync") : tr("Mouth"));
}

// Gives a channel value per shape key. The channel name is read from the combo while the stops
// come from the setup passed in, so both must describe the same channel.
QHash<QString, double> LipSyncPopup::morphMap(const MouthSetup& setup) const {
    QHash<QString, double> map;
    const QString channel = channelCombo->currentText();
    const double rest = m_hub.lipSync().morphChannelRestValue(context.groupId, channel);
    const auto stopValue = [&setup](const QString& key, double fallback) {
        double value = fallback;
        morphStopPosition(setup, key, &value);
        return value;
    };
    if (setup.shapeSet == 1) {
        const double closed = stopValue(QStringLiteral("closed"), rest);
        // Without an "open" stop the one farthest from rest opens the mouth.
        double farthest = rest;
        // The comparison is strict, so the first of two equally distant stops wins, and without
        // stops the result is rest itself. With rest 0 and stops at -0.4 and 0.9, open falls back
        // to 0.9.
        for (const MouthMorphStop& stop : setup.morphStops)
            if (std::abs(stop.pos - rest) > std::abs(farthest - rest))
                farthest = stop.pos;
        const double open = stopValue(QStringLiteral("open"), farthest);
        for (const QString& key : classicKeys())
            map.insert(key, isClosedMouthKey(key) ? closed : open);
        map.insert(QStringLiteral("etc"), open);
    } else if (hasMorphStops(setup)) {
        const double base = stopValue(QStringLiteral("rest"), rest);
        for (const QString& key : classicKeys())
            map.insert(key, stopValue(key, base));
    } else {
        // Without stops the channel is driven as a single axis. The zeros go in first because the
        // inserts after them overwrite the keys that need 1 or -1.
        for (const QString& key : classicKeys())
            map.insert(key, 0.0);
        for (const char* open : {"ai", "o", "u", "wq"})
            map.insert(QString::fromLatin1(open), 1.0);
        map.insert(QStringLiteral("e"), -1.0);
    }
    // Done last so that "etc" follows "other" whichever branch ran, replacing an "etc" set above.
    if (map.contains(QStringLiteral("other")))
        map.insert(QStringLiteral("etc"), map.value(QStringLiteral("other")));
    return map;
}

// Gives a drawing index per shape key. A key that resolves to no drawing is left out, not stored
// as -1, so a lookup must allow for missing keys.
QHash<QString, int> LipSyncPopup::drawingMap(const MouthSetup& setup) const {
    QHash<QString, int> map;
    if (drawingAssign == 1) {
        for (const QString& key : classicKeys())
            if (const int drawing = frameForPhonemeByRole(setup, key, drawingCount); drawing >= 0)
                map.insert(key, drawing);
    } else {
        // A chosen index is held to the existing drawings: with three drawings, 5 becomes 2. A
        // negative index means that the row has no choice of its own, and frameForPhoneme picks
        // the drawing instead.
        QHash<QString, int> rows;
        for (const ShapeRow& row : shapeRows)
            rows.insert(row.shapeKey,
                        row.drawingIndex >= 0
                            ? std::clamp(row.drawingIndex, 0, std::max(drawingCount - 1, 0))
                            : frameForPhoneme(setup, row.shapeKey, drawingCount));
        if (setup.shapeSet == 1) {
            const int closed = rows.value(QStringLiteral("closed"), -1);
            const int open = rows.value(QStringLiteral("open"), -1);
            // The two rows are spread over the classic keys by whether a key closes the mouth. If
            // one row has no drawing, its keys stay out of the map.
            for (const QString& key : classicKeys()) {
                const int drawing = isClosedMouthKey(key) ? closed : open;
                if (drawing >= 0)
                    map.insert(key, drawing);
            }
            if (open >= 0)
                map.insert(QStringLiteral("etc"), open);
        } else {
            for (auto row = rows.cbegin(); row != rows.cend(); ++row)
                if (row.value() >= 0)
                    map.insert(row.key(), row.value());
        }
    }
    if (map.contains(QStringLiteral("other")))
        map.insert(QStringLiteral("etc"), map.value(QStringLiteral("other")));
    return map;
}

// Returns whether the recognizer succeeded, with the outcome in cues and error. Pass null for
// keptWav when no report is wanted. The command text and the recognizer's notes go to members,
// which writeLipSyncDebugReport reads later.
bool LipSyncPopup::recognize(int soundClipId, QList<MouthCue>& cues, QString& error,
                             QString* keptWav, std::function<void()> whileLocked) {
    // Apply waits for the recognizer; a second press must not start another.
    applyButton->setEnabled(false);
    const bool ok = m_hub.lipSync().recognizeMouthCues(
        soundClipId, cues, &error,
        {scriptEdit->toPlainText(), recognizerCombo->currentIndex() == 1, keptWav,
         &rhubarbCommandText, &recognizerNotes, std::move(whileLocked)});
    // Reached on failure as well, so that the user can change something and press Apply again.
    applyButton->setEnabled(true);
    return ok;
}

void LipSyncPopup::onApplyClicked() {
    LipSyncService& lipSync = m_hub.lipSync();
    if (!fromMenuCommand) {
        if (!hasDrawingTarget) {
            warn(tr("Choose a segment that has images or a clip."));
            return;
        }
        commitMouthSetup();
        // The live mouth follows the kind just kept; a generated one is the lips flag.
        if (mouthKind != 2)
            m_hub.motion().bindingEditor().setMouthClip(mouthKind == 0);
        // Cleared before closing because this mouth is to be kept. accept() does not emit
        // rejected, the signal that restoreOriginalMouth is connected to.
        restorePending = false;
        accept();
        return;
    }
    // Handled ahead of the drawing checks, since a generated mouth needs a segment to be drawn on,
    // not one with images or a clip.
    if (mouthKind == 2) {
        if (!m_hub.lipSync().hasGeneratedMouthTarget())
            warn(tr("Select the segment the mouth should be drawn on."));
        else if (soundCombo->currentIndex() < 0)
            warn(tr("Choose a sound clip to analyze."));
        else if (!rhubarbAvailable())
            warn(tr("Rhubarb was not found next to the app."));
        else
            applyGeneratedMouth();
        return;
    }
    if (!hasDrawingTarget) {
        warn(tr("Select a segment that has images or a movie clip."));
        return;
    }
    if (soundCombo->currentIndex() < 0) {
        warn(tr("Choose a sound clip to analyze."));
        return;
    }
    if (!rhubarbAvailable()) {
        warn(tr("Rhubarb was not found next to the app."));
        return;
    }
    // The scene may have changed since the dialog opened.
    context = ClipSelectionContext();
    m_hub.selection().resolveSelectionContext(context);
    hasDrawingTarget = context.valid && context.frameCount > 0;
    if (!hasDrawingTarget) {
        warn(tr("Select a segment that has images or a movie clip."));
        return;
    }
    const int soundClipId = soundCombo->currentData().toInt();
    QList<MouthCue> cues;
    QString error;
    QString keptWav;
    const bool drawings = mouthKind == 0;
    // Set by the callback and separate from the result of recognize(): a run can succeed while its
    // cues fail to apply. Both failures leave their message in error.
    bool applied = false;
    // Written while the work folder is still this run's: the report names
    // the sound it kept there.
    const auto apply = [&] {
        // Commits first, so that mouthSetupOf reads back what the controls show and the maps are
        // built from that.
        commitMouthSetup();
        const MouthSetup setup = lipSync.mouthSetupOf(context.isImageGroup, context.groupId);
        if (!drawings) {
            const QString channel = channelCombo->currentText();
            const QHash<QString, double> map = morphMap(setup);
            const bool shaped = hasMorphStops(setup);
            const bool switches =
                shaped && lipSync.morphChannelSwitchesDrawings(context.groupId, channel);
            applied = lipSync.applyLipSyncToMorph(context, cues, &map, channel, soundClipId,
                                                  openFrame, shaped, switches, &error);
            return;
        }
        // Brings the rows within the drawing count before drawingMap reads them.
        clampShapeRows();
        const QHash<QString, int> map = drawingMap(setup);
        QString mapping;
        applied = lipSync.applyLipSyncToShapes(context, cues, &map, soundClipId, openFrame, &error,
                                               &mapping);
        // Not tied to applied, so a failed apply leaves a report too.
        writeLipSyncDebugReport(keptWav, cues, soundClipId, openFrame, mapping);
    };
    // The callback holds references to locals of this function, so it has to run before
    // recognize() returns. Morph runs pass no keptWav because they write no report.
    if (!recognize(soundClipId, cues, error, drawings ? &keptWav : nullptr, apply)) {
        warn(error);
        return;
    }
    if (applied)
        accept();
    else
        warn(error);
}

void LipSyncPopup::applyGeneratedMouth() {
    onLookChanged();
    const int soundClipId = soundCombo->currentData().toInt();
    QList<MouthCue> cues;
    QString error;
    // A cancelled or failed recognizer run writes nothing.
    LipSyncService& lipSync = m_hub.lipSync();
    // Said before the recognizer runs: no wait for a refusal.
    if (const QString refusal = lipSync.generatedMouthRefusal(); !refusal.isEmpty()) {
        warn(refusal);
        return;
    }
    // The || stops at a failed run, so the service is not called without cues. No callback is
    // needed: nothing here reads the work folder, and the cues can be applied after recognize()
    // has returned.
    if (!recognize(soundClipId, cues, error, nullptr, nullptr) ||
        !lipSync.applyLipSyncToGeneratedMouth(
            cues, openClosedCheck->isChecked(), soundClipId, openFrame, styleFromCombo(styleCombo),
            lookFromControls(), timingCombo->currentData().toInt(), &error)) {
        warn(error);
        return;
    }
    accept();
}

// Collects the whole text in memory and saves it under a fixed name, so a new report replaces the
// last one.
void LipSyncPopup::writeLipSyncDebugReport(const QString& keptWav, const QList<MouthCue>& cues,
                                           int soundClipId, int applyFrom, const QString& mapping) {
    // Only the work folder in the user's cache: the report names what the
    // recognizer heard and nothing else.
    const QString work = lipSyncWorkDir();
    const QString path = work + QStringLiteral("/lipsync_debug.txt");
    // QSaveFile swaps the new content in at commit(), so a failed write leaves the previous report
    // in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qWarning() << "Lip sync: could not write debug report" << path;
        return;
    }
    const SoundClip* clip = m_hub.soundClips.findById(soundClipId);
    const int fps = m_hub.fps;
    const int datRate = RecognizerRun::cueFrameRate(fps);
    // A script of nothing but spaces counts as none: the report says so and the re-run command
    // gets no -d option.
    const QString script = scriptEdit->toPlainText().trimmed();
    QString text;
    text += QStringLiteral("Vexlora lip sync debug\n%1\n").arg(QString(28, QLatin1Char('=')));
    text += QStringLiteral("sceneFps=%1 rhubarbDatFrameRate=%2\n").arg(fps).arg(datRate);
    text += QStringLiteral("recognizer=%1\n")
                .arg(recognizerCombo->currentIndex() == 1 ? QStringLiteral("phonetic")
                                                          : QStringLiteral("pocketSphinx"));
    text += QStringLiteral("shapeSet=%1\n")
                .arg(shapeSetCombo->currentData().toInt() == 1 ? QStringLiteral("openClosed")
                                                               : QStringLiteral("tovarin"));
    // The clip's start frame: the report reads as timeline frames throughout.
    text += QStringLiteral("soundStartAbs=%1 applyFromAbs=%2\n")
                .arg(clip ? clip->startFrame : 0)
                .arg(applyFrom);
    text += QStringLiteral("command:\n  %1\n\n").arg(rhubarbCommandText);
    text += QStringLiteral("dialog script:\n%1\n\n")
                .arg(script.isEmpty() ? QStringLiteral("(none)") : script);
    text += QStringLiteral("kept wav (exact bytes sent to Rhubarb):\n  %1\n").arg(keptWav);
    text += QStringLiteral("dat file:\n  %1\n\n").arg(work + QStringLiteral("/temp.dat"));
    text += QStringLiteral("Raw DAT cues (1-based Moho frames from Rhubarb):\n");
    for (const MouthCue& cue : cues)
        text += QStringLiteral("  %1 %2\n").arg(cue.frame).arg(cue.shape);
    // Which recognizer ran, whether the script was placed, the phones heard.
    text += QStringLiteral("\nRecognizer log:\n");
    for (const QString& line : recognizerNotes)
        text += QStringLiteral("  %1\n").arg(line);
    if (recognizerNotes.isEmpty())
        text += QStringLiteral("  (none)\n");
    text += QStringLiteral("\nApply mapping:\n") + mapping;
    const QString tool =
        QDir::toNativeSeparators(findRhubarbExecutable(m_hub.lipSync().recognizerFolder()));
    // The arg() call with three strings fills %1 to %3 in one pass, then the number takes %4, the
    // lowest marker left. Output goes to cli_compare.dat, so a re-run does not overwrite the
    // temp.dat it can be compared with.
    QString rerun =
        QStringLiteral("  %1 -o \"%2\" -f dat %3 --datFrameRate %4")
            .arg(tool, QDir::toNativeSeparators(work + QStringLiteral("/cli_compare.dat")),
                 RecognizerRun::shapeSetFlag)
            .arg(datRate);
    if (!script.isEmpty())
        rerun += QStringLiteral(" -d \"%1\"")
                     .arg(QDir::toNativeSeparators(work + QStringLiteral("/script.txt")));
    if (recognizerCombo->currentIndex() == 1)
        rerun += QStringLiteral(" -r phonetic");
    rerun += QStringLiteral(" \"%1\"\n").arg(QDir::toNativeSeparators(keptWav));
    text += QStringLiteral("\nCLI re-run on the kept wav:\n") + rerun;
    file.write(text.toUtf8());
    if (file.commit())
        qInfo() << "Lip sync debug report:" << path;
    else
        qWarning() << "Lip sync: could not write debug report" << path;
}
