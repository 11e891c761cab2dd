#pragma once

#include "core/HubService.h"

#include <QStringList>

// Characters: building them from clips, placing and staging their parts,
// the Character workspace that edits one part at a time, and layered images
// imported as parts.
class CharacterService : public HubService {
    Q_OBJECT

public:
    explicit CharacterService(Hub& hub);
    void clearSceneState() override;
    ~CharacterService() override;

    void setCharacterPartOffset(int partIndex, QPointF offset);
    void enterCharacterWorkspace();
    // True, after telling the user, when the active character part is locked.
    bool activeCharacterPartLocked();

    // ---- Canvas input: the least forms the canvas drives -------------------------------------
    // The silent form of activeCharacterPartLocked.
    bool isActiveCharacterPartLocked() const;
    // The topmost part of the active character (visible, unlocked, not the
    // active one) whose content covers the scene point; -1 for none.
    int characterPartAt(QPointF point) const;
    // Makes the part of the active character the active part, refreshes and
    // tells the window; nothing for a missing or already active part.
    void setActiveCharacterPart(int partIndex);
    // Makes the part at the scene point the active one; false when none is there.
    bool switchToPartAt(QPointF point);

    // ---- What the canvas overlays show -----------------------------------------------------
    // The active character; null when none.
    const Character* activeCharacter() const;
    Character* activeCharacter();
    // A part's handle start and end on the board; false, outputs untouched,
    // when the part or its clip is missing.
    bool characterPartHandlePoints(int partIndex, QPointF& start, QPointF& end) const;
    // The joints inferred from the handles of the visible parts and the
    // active one; empty without an active character.
    std::vector<CharacterHandleLink> characterHandleLinks() const;
    std::vector<int> characterAssemblyGroups() const;

    // ---- Characters and their parts ---------------------------------------------------------
    void ensureActiveCharacter();
    void newCharacter();
    void duplicateActiveCharacter();
    void deleteActiveCharacter();
    void setActiveCharacter(int id);
    void renameCharacter(int id, const QString& name);
    void addBlankCharacterClip();
    void removeCharacterPart(int partIndex);
    // rows: part indices in the panel's order, the top part first.
    void reorderActiveCharacterParts(const std::vector<int>& rows);
    void setCharacterPartVisible(int partIndex, bool visible);
    void setCharacterPartLocked(int partIndex, bool locked);
    // Renames a clip and every part showing it.
    void renameClip(int clipId, const QString& name);
    static QStringList humanoidClipNames();
    void addHumanoidClipSet();
    bool canAddHumanoidClipSet() const;
    void addCharacterClipsFromSelectedFigure();
    void addActiveCharacterToStage();

    // ---- Character workspace ----------------------------------------------------------------
    // Replaces the live layers by the active part's clip moved by its offset.
    void rebuildCharacterPartView();
    // Writes the part view back into the active part's clip; allowRecentre
    // refits the clip box to the art when it no longer matches.
    void commitActiveCharacterPart(bool allowRecentre);
    // Where the art of the part view lies on the board; null when nothing.
    QRectF partViewArtBounds() const;
    // Moves the clip's content so that the art is centred on its origin and
    // sizes the box to it, keeping every placement where it was.
    void recentreClipOnArt(Group& clip, const QRectF& art);
    // Commits the active part, fits every part's clip to its art and places
    // handles that still look unplaced.
    void normalizeCharacterParts();
    void offsetFrameFigures(Frame& frame, QPointF delta, bool dropCaches);
    void rotateFrameFigures(Frame& frame, QPointF pivot, double angle);
    int characterPlaceholderReach() const;
    // Hands the character column's colour to the active tool's colour slot.
    void setCharacterColumnPaint(const FillPaintData& paint);
    // Adds the document's layers (frame groups as one clip each) to the
    // active character as parts; false, after telling, when it cannot be read.
    bool importPhotoshopAsClips(const QString& path);
    // Leaves the Character workspace; nothing when it is off.
    void leaveCharacterWorkspace();

    bool characterWorkspaceActive = false;
    // The animation as the workspace was entered; it comes back on leaving.
    std::vector<Layer> savedAnimationLayers;
    int savedPlayheadFrame = 0;
    int savedKeyFrame = 0;
    int savedLayerIndex = 0;
    int savedSelectedFigureId = -1;

private:
    // After a character change: the part view again, a fresh undo history
    // and a repaint, when the workspace is on.
    void refreshCharacterWorkspace();
    // A new empty 10 x 10 clip with one key, named by its display name
    // unless a name is given.
    Group& addCharacterClip(const QString& name = QString());
    void appendPart(Character& character, const Group& clip, QPointF offset);
};
