#pragma once

#include "core/DirectorService.h"

// Morph sessions and renames.
class MorphService : public DirectorService {
    Q_OBJECT

public:
    explicit MorphService(Director& director);
    ~MorphService() override;

    bool currentKeyHasMorphs() const;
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
    std::vector<std::pair<QString, QString>> morphRenames;
};
