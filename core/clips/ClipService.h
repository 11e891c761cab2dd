#pragma once

#include "core/HubService.h"
#include "core/MessageRunner.h"
#include "core/clips/ClipComposition.h"

#include <QSizeF>
#include <QStringList>

#include <optional>

// Clips: making them, editing them in place, copying, splitting, their ids,
// names and handles, and which of them the scene uses; what a clip shows at
// a frame through its composition.
class ClipService : public HubService {
    Q_OBJECT

public:
    explicit ClipService(Hub& hub);
    void clearSceneState() override;
    ~ClipService() override;

    // What a clip segment shows at a frame.
    const ClipComposition& composition() const { return m_composition; }

    // ---- Project files ---------------------------------------------------------------------
    // The in-use subsets of the image groups, images and clips: what the
    // top-level and current layers, the clips (as given, with edits in
    // progress), characters, the edited clips and the background keys refer to.
    std::vector<ImageGroup> imageGroupsInUse(const std::vector<Group>& clips) const;
    std::vector<Image> gatherUsedImages(const std::vector<ImageGroup>& groupsInUse) const;
    std::vector<Group> gatherUsedGroups(const std::vector<Group>& clips) const;
    // What a save writes while new blank clips are edited, nested or not:
    // each clip placed where closing its edit places it, so that the file
    // shows what the edits drew, and no clip while it is empty.
    void placeBlankClipForSave(std::vector<Layer>& sceneLayers, std::vector<Group>& clips) const;
    // The clip's trimmed name, else its source file's base name, else "Clip <id>".
    QString groupDisplayName(const Group& clip) const;
    // The display name of the clip with the id; "Clip" when none has it.
    QString clipDisplayName(int clipId) const;

    void setGroupHandles(int clipId, QPointF handleStart, QPointF handleEnd);
    void setGroupBox(int clipId, double length, double width, QPointF origin);

    // ---- Key edits, tween commands and the frame clipboard ----------------------------------
    // Adds a figure to a key of the current layer (the current key for -1)
    // and returns its id; -1 and nothing added for an empty figure or a
    // missing key. keepId keeps the id unless a key of any layer at that
    // frame holds it; replace overwrites the figure of that id.
    int addFigure(Figure figure, bool keepId, int frame, bool undo, bool atFront, bool replace,
                  bool noViewerUpdate, int index);

    // ---- Clip commands -----------------------------------------------------------------------
    // Edits the clip of the selected clip segment in place.
    void editGroup();
    // Writes the edited layers back into the clip (unless cancelled) and
    // returns to the level the edit began from.
    void endClipEdit(bool cancel);
    // A clip made of the selected figures of the selected keys (everyLayer:
    // of every layer's figures; allFrames: of every key), with the figure
    // that shows it, before either enters the scene; none, after telling,
    // when there is nothing to put in it or it would contain itself.
    struct ClipOfKeys {
        Group clip;
        Figure host;
        std::vector<int> keys;
        int firstIndex = -1; // where the first selected figure stood
    };
    std::optional<ClipOfKeys> makeClipOfKeys(bool everyLayer, bool allFrames);
    // Convert to Clip: puts the figure showing the clip in the figures' place.
    void createGroup();
    // New Clip: an empty clip edited in place and placed when its edit ends.
    void createBlankGroup();
    // Dissolves a single-frame clip into figures where its segment shows them.
    void splitClip();
    // Gives the selected clip segment its own copy of a shared clip.
    void makeUniqueClip();
    // Replaces the selected segment by a new clip edited in place.
    void replaceWithClip(bool ignore = false);
    // Whether a stroke tool may start at a press: not on a locked character
    // part, and not a tool that adds or erases strokes on a morph.
    bool canBeginToolEdit(int toolId, bool flag);
    // Runs the commands' message boxes; null restores the real box.
    void setMessageRunner(MessageRunner runner);
    void showMessage(const QString& text, const QString& title = QString()) const;

    // Clip editing.
    bool clipEditActive = false;
    int editedClipId = -1;
    // The scene's layers while a clip is edited in place.
    std::vector<Layer> clipEditSceneLayers;
    std::vector<GroupEditContext> clipEditStack;
    // The scene's place, host figure and canvas as the outermost edit began.
    GroupEditContext clipEditSceneState;
    // The edited clip's morph links and look targets as its edit began.
    std::vector<MorphLink> clipEditMorphLinksBackup;
    std::vector<int> clipEditLookTargetsBackup;
    PendingSegmentAssignment pendingSegmentAssignment;
    PendingBlankClipPlacement pendingBlankClipPlacement;

public:
    int getGroupIndex(int clipId) const;

    // ---- Clip ids -----------------------------------------------------------------------------
    // An id no clip, clip segment or character part refers to, and never one
    // handed out before in this session.
    int nextClipId();
    // Whether showing the clip inside the clip being edited would make that
    // clip contain itself; false without a clip edit.
    bool clipWouldCreateCycle(int clipId) const;
    // The least id nextClipId may hand out; a new scene starts it again.
    int clipIdFloor = 0;
    void writeBackEditedGroup(bool refit);
    // A copy of the clip under a new id, its figures renumbered and rebuilt,
    // cut loose from its library file.
    Group copiedClip(const Group& clip);
    // An empty clip with one empty key; origin at the point.
    Group& addBlankGroup(QPointF origin);

private:
    ClipComposition m_composition;
    MessageRunner m_messageRunner;
    // The canvas's layers and, while a clip or character is edited, the
    // top-level ones a save writes.
    std::vector<const std::vector<Layer>*> sceneLayerLists() const;
    // False when the clip is missing or would contain itself (after telling).
    bool beginEditMovieClipGroup(int clipId, int hostFigureId);
    void placeEditedGroup(int clipIndex, bool newClipEmpty);
    // Centres the clip's content on its origin when it is new or its content
    // left its box; refit re-expresses every placement of the clip.
    void recentreGroup(Group& clip, bool isNew, bool refit);
    void removeGroup(int clipId);
};
