#pragma once

#include "core/DirectorService.h"

// Morph sessions and renames.
class MorphService : public DirectorService {
    Q_OBJECT

public:
    explicit MorphService(Hub& director);
    ~MorphService() override;

    bool currentKeyHasMorphs() const;
    // Before a stroke is reshaped: when no session is open and the drawing
    // of the clip or character part being edited has channels, its last
    // channel is armed at its maximum and a session opens, so that the
    // reshape can become that channel's stop. A channel whose maximum is its
    // rest value arms nothing: edits at rest belong to the drawing itself.
    void autoArmMorphForReshape();
    // The stroke the last one-for-one replacement kept; reading clears it.
    QString takeLastReshapedStrokeId();
    void commitMorphSession();
    // Closes an open morph session without recording it.
    void discardMorphSession();
    void refreshMorphSession();
    void applyMorphRename(const QString& oldName, const QString& newName);
    void revertMorphRename(const QString& oldName, const QString& newName);
    void applyPendingMorphRenames();

    // Morph sessions; the undo stack size noted when a session opened.
    bool morphSessionOpen = false;
    bool morphSessionDirty = false;
    int morphSessionKey = -1;
    int morphSessionUndoMark = 0;
    // The channel a reshape records into, and the value it records at.
    QString armedMorphChannel;
    double armedMorphValue = 0.0;
    QString lastReshapedStrokeId;
    std::vector<std::pair<QString, QString>> morphRenames;
};
