/*
 * Places a library item in the project: its frames, clips, image groups and images are loaded,
 * given the project's ids, and its figures added to the current layer from the current key on.
 * References are rewritten through old-to-new tables, so each table must be filled before whatever
 * uses it: clips first, then images, the image groups that list them, and the figures last. The
 * checks that can refuse an item come before the scene's content is touched, and copies taken just
 * before the first change feed the undo record.
 */
#include "core/Hub.h"

#include "core/FigureIdRenumbering.h"
#include "core/ImageIds.h"
#include "core/ImportedContent.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineGrowth.h"
#include "geometry/Utilities.h"
#include "library/LibraryItemContent.h"
#include "library/LibraryService.h"
#include "motion/MotionService.h"

#include <QFileInfo>

#include <map>
#include <set>

// Placing a library item: everything it brings gets ids of the project's
// own, and any id it does not carry points nowhere, so foreign ids never
// alias project content.

namespace {

using IdTable = std::map<int, int>;

// Looks up without inserting: with {3: 12}, id 3 gives 12 and id 4 gives unpaired. operator[]
// would instead add 4 with the value 0, which could pass for a real id.
int mapped(const IdTable& table, int id, int unpaired) {
    const auto it = table.find(id);
    return it == table.end() ? unpaired : it->second;
}

// Clip ids through the table; a clip the item does not carry is none.
void remapSegmentClipIds(std::vector<Layer>& layers, const IdTable& clips) {
    forEachSegment(layers, [&clips](Segment& segment) {
        if (segment.segGroupId != -1)
            segment.segGroupId = mapped(clips, segment.segGroupId, -1);
    });
}

} // namespace

int LibraryService::addFigureFromLibrary(const QString& path, QPointF pos) {
    ClipService& clips = m_hub.clips();
    const int currentKey = m_hub.playback().currentKey;
    // The built-in figure has no file behind it, so it is handled ahead of the existence check and
    // returns the id that addFigure gives back.
    if (path == QLatin1String("zelk")) {
        Figure figure = m_hub.utilities->buildDefaultFigure();
        figure.id = m_hub.utilities->nextFigureId();
        figure.setLocation(pos);
        const int id = clips.addFigure(figure, true, currentKey, true, false, false, false, -1);
        m_hub.redrawCanvasAndTimeline();
        m_hub.updateProperties();
        m_hub.markModified();
        return id;
    }
    if (!QFileInfo::exists(path)) {
        clips.showMessage(QObject::tr("The selected library item could not be found.\nPlease "
                                      "verify that the library item exists and restart Vexlora."));
        return -1;
    }
    LibraryItemContent item = loadItem(path, false);
    if (!item.problem.isEmpty()) {
        clips.showMessage(item.problem);
        return -1;
    }
    // The item's keys in order; their numbers are not used.
    std::vector<Layer> stage(1);
    // The frames are moved, so from here on they must be read from stage, not item.frames. As a
    // layer list they can go through the same remapping calls as the clips' layers.
    for (std::size_t i = 0; i < item.frames.size(); ++i)
        stage.front().frames.emplace(int(i), std::move(item.frames[i]));
    std::vector<Group>& itemClips = item.clips;

    // Clips: one clip that came from this very file before takes its place
    // again; any other clip gets a new id.
    const QString file = QFileInfo(path).canonicalFilePath();
    IdTable clipTable;
    for (Group& clip : itemClips) {
        int id = -1;
        // With a single clip 3 and a project clip 12 whose path is this file, the table gets 3 to
        // 12 and clip 12 is refreshed further down. An item with several clips skips this search,
        // since the path alone can't tell which of them a project clip matches.
        if (itemClips.size() == 1)
            for (const Group& project : m_hub.groups)
                if (!file.isEmpty() && project.path == file) {
                    id = project.id;
                    break;
                }
        clipTable.emplace(clip.id, id >= 0 ? id : clips.nextClipId());
        clip.id = clipTable.at(clip.id);
        clip.path = file;
    }
    // Needs the complete table, hence a second loop: a clip may nest one that comes later in the
    // list, and a missing entry would turn that reference into -1.
    for (Group& clip : itemClips)
        remapSegmentClipIds(clip.clipLayers, clipTable);
    remapSegmentClipIds(stage, clipTable);
    // Asked with the ids the clips will have in the project.
    if (clips.clipEditActive) {
        std::vector<Group> reachable = itemClips;
        reachable.insert(reachable.end(), m_hub.groups.begin(), m_hub.groups.end());
        // While a clip is being edited its current content is in m_hub.layers, and that of the
        // outer clips in the edit stack. The overrides point at those layers rather than copying
        // them.
        ClipLayerOverrides overrides{{clips.editedClipId, &m_hub.layers}};
        for (const GroupEditContext& context : clips.clipEditStack)
            if (context.outerClipId >= 0)
                overrides.emplace_back(context.outerClipId, &context.layers);
        for (const Group& clip : itemClips) {
            std::set<int> visited;
            if (clipReachesClip(clip.id, clips.editedClipId, visited, overrides, reachable)) {
                clips.showMessage(tr("A clip can't contain itself or one of its ancestors."));
                return 0;
            }
        }
    }

    // Taken before keys are appended, the first change to the project; a later copy would leave
    // part of the import out of the undo record.
    const std::vector<Layer> layersBefore = m_hub.layers;
    const std::vector<Image> imagesBefore = m_hub.images;
    const std::vector<ImageGroup> groupsBefore = m_hub.imageGroups;
    const std::vector<Group> clipsBefore = m_hub.groups;
    // The item's frames go on the keys from the current key on; keys past
    // the end are made first.
    std::set<int> changed =
        appendKeysThrough(m_hub, currentKey, currentKey + int(stage.front().frames.size()) - 1);
    // A capture comes in as a picture of this project's own, from the bytes
    // the item carries: by its bare name it would show this project's still.
    int leftOut = 0;
    IdTable imageTable;
    for (Image& image : item.images) {
        if (!image.captureFileName.isEmpty()) {
            if (image.encodedData.isEmpty() || image.pixmap.isNull()) {
                // Without an entry in imageTable, references to this picture find no project
                // image.
                ++leftOut;
                continue;
            }
            image.captureFileName.clear();
        }
        imageTable.emplace(image.id, sharedImageId(m_hub.images, image));
    }
    IdTable groupTable;
    for (ImageGroup& group : item.imageGroups) {
        // Must precede the comparison, which is between lists of project image ids. If group 2
        // lists images 7 and 8, now 31 and 32, and project group 5 already lists 31 and 32, then 2
        // maps to 5 and no group is added.
        remapGroupImageIds(group, imageTable);
        const auto same = std::find_if(
            m_hub.imageGroups.begin(), m_hub.imageGroups.end(),
            [&group](const ImageGroup& project) { return project.imageIds == group.imageIds; });
        if (same != m_hub.imageGroups.end()) {
            groupTable.emplace(group.groupId, same->groupId);
            continue;
        }
        const int id = nextImageGroupId(m_hub.imageGroups);
        groupTable.emplace(group.groupId, id);
        group.groupId = id;
        m_hub.imageGroups.push_back(group);
    }

    // Holds an id from the start, so the return value is a real id even if no figure gets
    // renumbered.
    int lastId = m_hub.utilities->nextFigureId();
    const auto freshId = [this, &lastId] { return lastId = m_hub.utilities->nextFigureId(); };
    IdTable clipFigures;
    for (Group& clip : itemClips) {
        renumberFigureIds(clip.clipLayers, clipFigures, freshId, [](Figure&) {});
        remapSegmentImageGroups(clip.clipLayers, groupTable);
        // Figures are built only now that their ids and image groups are final.
        for (Layer& layer : clip.clipLayers)
            for (auto& [key, frame] : layer.frames)
                for (const int id : frame.figureIds())
                    m_hub.buildFigure(frame, 0, id);
        if (const int index = clips.getGroupIndex(clip.id); index >= 0) {
            // A clip that is already in the project takes over the layers and morph links alone;
            // its other fields stay as the project has them.
            Group& project = m_hub.groups[std::size_t(index)];
            project.clipLayers = clip.clipLayers;
            project.morphLinks = clip.morphLinks;
        } else {
            m_hub.groups.push_back(clip);
        }
    }
    m_hub.clearGroupCache();

    // Kept apart from clipFigures because motion bindings are looked up for stage figures only.
    IdTable stageFigures;
    renumberFigureIds(stage, stageFigures, freshId, [](Figure&) {});
    remapSegmentImageGroups(stage, groupTable);
    for (const auto& [old, fresh] : stageFigures) {
        const auto binding = item.motionBindings.find(old);
        if (binding == item.motionBindings.end())
            continue;
        MotionBinding copy = binding->second;
        copy.figureId = fresh;
        m_hub.motion().motionBindings[fresh] = copy;
    }

    // The first figure (or the root it hangs from) lands on the point; the
    // others keep their offsets from it.
    std::optional<QPointF> anchor;
    bool placed = false;
    int idx = 0;
    for (auto& [itemKey, content] : stage.front().frames) {
        const int target = currentKey + idx++;
        Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, target);
        if (!key)
            break;
        for (Figure figure : content.figures) {
            // Set once, by the first figure met in any frame, and kept for later keys so that
            // movement between frames survives. The climb to the root ends at a missing parent or
            // after 64 steps, so a loop of attachments can't hang it.
            if (!anchor) {
                const Figure* root = &figure;
                for (int guard = 0; root->attachedFigure >= 0 && guard < 64; ++guard) {
                    const Figure* up = content.findFigure(root->attachedFigure);
                    if (!up)
                        break;
                    root = up;
                }
                anchor = root->location;
            }
            // With the anchor at (100, 50) and pos (300, 200), a figure at (120, 50) lands at
            // (320, 200).
            figure.setLocation(figure.location - *anchor + pos);
            clips.addFigure(figure, true, target, false, false, false, true, -1);
        }
        // Runs once the key has all its figures, as one may hang from another that is added after
        // it.
        m_hub.utilities->updateAttachmentsInFrame(*key, true, false);
        m_hub.updateThumbnail(target);
        placed = true;
    }
    // The set holds layer indices. The current layer must be in it even when no key was appended,
    // or the placed figures would not be recorded.
    if (placed)
        changed.insert(m_hub.currentLayer);
    if (!changed.empty()) {
        recordLayerKeyEdits(layersBefore, m_hub.layers, changed);
        Undo::instance()->attachGroups(clipsBefore, m_hub.groups);
        Undo::instance()->attachImages(imagesBefore, m_hub.images, groupsBefore, m_hub.imageGroups);
        m_hub.redrawCanvasAndTimeline();
        m_hub.updateProperties();
        m_hub.markModified(sceneFramesChange());
    }
    if (leftOut > 0)
        clips.showMessage(tr("Stop-motion stills left out of the library item: %1. The item "
                             "holds only their names, not the pictures.")
                              .arg(leftOut));
    return lastId;
}
