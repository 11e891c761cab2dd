#pragma once

#include "color/ProjectPaletteAccess.h"
#include "core/HubService.h"

#include <functional>
#include <optional>
#include <vector>

struct FigureFx;
struct FxClip;
struct FxColorTarget;
struct SceneFx;

// The project palette: the project's shared colours, which every linkable
// colour of the scene and the drawing tools' colours can follow by swatch id.
// Adding, changing and removing swatches is not undoable; linking and
// unlinking scene colours is one undo step per call.
class ProjectPaletteService : public HubService, public ProjectPaletteAccess {
    Q_OBJECT

public:
    explicit ProjectPaletteService(Hub& hub);
    void clearSceneState() override;
    void takeLoadedProject(ProjectSections& sections) override;
    void giveSavedProject(ProjectSections& sections) const override;
    ~ProjectPaletteService() override;

    ColorPalette& projectPalette() { return m_palette; }
    const ColorPalette& projectPalette() const override { return m_palette; }
    // Empty "Project Colors" palette, all tool links off.
    void resetProjectPalette();
    // The palette a loaded project brings.
    void replaceProjectPalette(const ColorPalette& palette);

    // ---- Swatches --------------------------------------------------------------------------
    // A new linked swatch at the end; a blank name becomes one that describes
    // the paint. Returns its id.
    QString addProjectSwatch(const GradientData& paint, const QString& name) override;
    // A new paint (and a new name unless blank) for the swatch; tool colours
    // linked to it follow. False for an unknown id.
    bool updateProjectSwatch(const QString& id, const GradientData& paint,
                             const QString& name) override;
    // Every scene colour linked to the swatch keeps its look as its own
    // colour, then the swatch goes. False for an unknown id.
    bool removeProjectSwatch(const QString& id) override;

    // ---- Links -----------------------------------------------------------------------------
    // Links what the target addresses to the swatch; nothing for an unknown id.
    void applyProjectLinkedSwatch(const QString& id, LinkedColorTarget target) override;
    // Keeps the target's current look and ends its link; false when it had none.
    bool unlinkLinkedColorTarget(LinkedColorTarget target) override;
    // The link the target has now; unlinked when it addresses nothing.
    SwatchLink linkedColorTargetLink(LinkedColorTarget target) const override;
    // A tool target needs a tool with colours, the effect target an effect
    // owner, the background nothing; every other target a selected figure.
    bool linkedColorTargetHasRecipient(LinkedColorTarget target) const override;

    // One undo step over the selected keys (the current key when none is
    // selected) of the current layer; the write runs on every such key.
    void applyToSelectedKeyFrames(const std::function<void(Frame&)>& write);
    // Every selected figure on every key the edit reaches.
    void eachSelectedFigure(const std::function<void(Figure&)>& write);
    // The current layer's effect key at the playhead, made from the key in
    // force when missing, as one undo step.
    void applyToCurrentLayerFxKey(const std::function<void(std::vector<FigureFx>&)>& write);
    // The active scene effect in the scene-effect keys the selection reaches.
    void applyToSceneFxKeys(const std::function<void(SceneFx&)>& write);
    // Caches and canvas after paints changed under links.
    void refreshAfterPaintChange();

private:
    bool hasSelection() const;
    // The slot of the current tool when the target addresses it, else -1.
    int toolSlotOfTarget(LinkedColorTarget target) const;
    // The keys the selected-key operations run over.
    std::vector<int> targetKeys() const;
    const Figure* findFigureIn(const Frame& key) const;
    SwatchLink activeStrokeLink(bool fill) const;
    SwatchLink effectTargetLink() const;
    // Turns the swatch into own colours in every scene, clip and stashed scene.
    void materializeSwatchBindings(const QString& id, const GradientData& paint);
    // The clip's links to the swatch are dropped; its colour tracks take the paint.
    static void materializeClipLinks(FxClip& clip, const QString& id, const GradientData& paint);
    // Edits the effect entry a clip drives; false for an entry without one.
    bool editClipBackedFxEntry(const FxColorTarget& fx,
                               const std::function<void(FigureFx&)>& figureEdit,
                               const std::function<void(SceneFx&)>& sceneEdit);
    // The figure or layer stack at the playhead when a clip drives the entry.
    std::optional<std::vector<FigureFx>> clipBackedFigureFxStack(const FxColorTarget& fx) const;

    ColorPalette m_palette;
};
