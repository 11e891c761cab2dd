#pragma once

#include "core/DirectorService.h"

// Clips and characters: editing clips in place and the Character workspace.
class ClipService : public DirectorService {
    Q_OBJECT

public:
    explicit ClipService(Director& director);
    ~ClipService() override;

    // ---- Project files ---------------------------------------------------------------------
    // The in-use subsets of the image groups, images and clips: what the
    // top-level and current layers, the clips (as given, with edits in
    // progress), characters, the edited clips and the background keys refer to.
    std::vector<ImageGroup> imageGroupsInUse(const std::vector<Group>& clips) const;
    std::vector<Image> imagesInUse(const std::vector<ImageGroup>& groupsInUse) const;
    std::vector<Group> clipsInUse(const std::vector<Group>& clips) const;
    // The default name of a character part showing the clip.
    QString defaultPartName(const Group& clip) const;

    void setGroupHandles(int clipId, QPointF handleStart, QPointF handleEnd);
    void setCharacterPartOffset(int partIndex, QPointF offset);
    void enterCharacterWorkspace();
    // True, after telling the user, when the active character part is locked.
    bool activeCharacterPartLocked();

    // ---- Key edits, tween commands and the frame clipboard ----------------------------------
    // Adds a figure to a key of the current layer (the current key for -1)
    // and returns its id; -1 and nothing added for an empty figure or a
    // missing key. keepId keeps the id unless a key of any layer at that
    // frame holds it; replace overwrites the figure of that id.
    int addFigure(Figure figure, bool keepId, int frame, bool undo, bool atFront, bool replace,
                  bool noViewerUpdate, int index);

    // ---- Canvas input: the least forms the canvas drives -------------------------------------
    // The silent form of activeCharacterPartLocked.
    bool isActiveCharacterPartLocked() const;
    // The topmost part of the active character (visible, unlocked, not the
    // active one) whose content covers the scene point; -1 for none.
    int characterPartAt(QPointF point) const;
    // Makes the part of the active character the active part, refreshes and
    // tells the window; nothing for a missing or already active part.
    void setActiveCharacterPart(int partIndex);

    // ---- What the canvas overlays show -----------------------------------------------------
    // The active character; null when none.
    const Character* activeCharacter() const;
    // A part's handle start and end in scene units; false when missing.
    bool characterPartHandles(int partIndex, QPointF& start, QPointF& end) const;
    std::vector<CharacterPartLink> characterPartLinks() const;
    std::vector<int> characterPartParents() const;

    // ---- Figure, segment and style commands --------------------------------------------------
    // Leaves the Character workspace; nothing when it is off.
    void leaveCharacterWorkspace();

    // ---- Clip and character commands ---------------------------------------------------------
    void endEditGroup(bool cancel);
    void editSelectedClip();
    void convertToClip();
    void newBlankClip();
    void addSelectedFigureClipsToCharacter();
    void addActiveCharacterToStage();
    void splitClip();
    void makeClipUnique();
    void frameRangeMovieClip(bool ignore = false);
    void allFrameMovieClip(bool ignore = false);
    void replaceWithClip(bool ignore = false);

    // Clip editing.
    bool editingClip = false;
    int editingClipId = -1;
    std::vector<Layer> sceneLayersAside;
    std::vector<ClipEditContext> clipEditStack;
    // Set while the edited clip was just made and has no size of its own yet.
    bool pendingBlankClipPlacement = false;
    bool pendingSegmentAssignment = false;
    // Character workspace.
    bool characterWorkspaceActive = false;
    std::vector<Layer> characterLayersAside;

public:
    int getGroupIndex(int clipId) const;
    // The figures of a clip's frame (clamped into the clip) with its morph
    // links set by the weights; empty when the clip is missing or has no frames.
    Frame getGroupFrameAt(int clipId, int clipFrame, const QMap<QString, double>& weights) const;
    void syncEditedClipToGroup(bool refit);
};
