#include "core/Hub.h"

#include "core/FigureIdRenumbering.h"
#include "core/ImageIds.h"
#include "core/ImportedContent.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineGrowth.h"
#include "core/motion/MotionService.h"
#include "geometry/Utilities.h"
#include "library/LibraryItemContent.h"
#include "library/LibraryService.h"

#include <QFileInfo>

#include <map>
#include <set>

// Placing a library item: everything it brings gets ids of the project's
// own, and any id it does not carry points nowhere, so foreign ids never
// alias project content.

namespace {

using IdTable = std::map<int, int>;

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
    ClipService& clips = m_director.clips();
    const int currentKey = m_director.playback().currentKey;
    if (path == QLatin1String("zelk")) {
        Figure figure = m_director.utilities->buildDefaultFigure();
        figure.id = m_director.utilities->nextFigureId();
        figure.setLocation(pos);
        const int id = clips.addFigure(figure, true, currentKey, true, false, false, false, -1);
        m_director.updateViewer(false);
        m_director.updateProperties();
        m_director.markModified();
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
    for (std::size_t i = 0; i < item.frames.size(); ++i)
        stage.front().frames.emplace(int(i), std::move(item.frames[i]));
    std::vector<Group>& itemClips = item.clips;

    // Clips: one clip that came from this very file before takes its place
    // again; any other clip gets a new id.
    const QString file = QFileInfo(path).canonicalFilePath();
    IdTable clipTable;
    for (Group& clip : itemClips) {
        int id = -1;
        if (itemClips.size() == 1)
            for (const Group& project : m_director.groups)
                if (!file.isEmpty() && project.path == file) {
                    id = project.id;
                    break;
                }
        clipTable.emplace(clip.id, id >= 0 ? id : clips.nextClipId());
        clip.id = clipTable.at(clip.id);
        clip.path = file;
    }
    for (Group& clip : itemClips)
        remapSegmentClipIds(clip.clipLayers, clipTable);
    remapSegmentClipIds(stage, clipTable);
    // Asked with the ids the clips will have in the project.
    if (clips.clipEditActive) {
        std::vector<Group> reachable = itemClips;
        reachable.insert(reachable.end(), m_director.groups.begin(), m_director.groups.end());
        ClipLayerOverrides overrides{{clips.editedClipId, &m_director.layers}};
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

    const std::vector<Layer> layersBefore = m_director.layers;
    const std::vector<Image> imagesBefore = m_director.images;
    const std::vector<ImageGroup> groupsBefore = m_director.imageGroups;
    const std::vector<Group> clipsBefore = m_director.groups;
    // The item's frames go on the keys from the current key on; keys past
    // the end are made first.
    std::set<int> changed = appendKeysThrough(m_director, currentKey,
                                              currentKey + int(stage.front().frames.size()) - 1);
    IdTable imageTable;
    for (const Image& image : item.images)
        imageTable.emplace(image.id, sharedImageId(m_director.images, image));
    IdTable groupTable;
    for (ImageGroup& group : item.imageGroups) {
        remapGroupImageIds(group, imageTable);
        const auto same = std::find_if(
            m_director.imageGroups.begin(), m_director.imageGroups.end(),
            [&group](const ImageGroup& project) { return project.imageIds == group.imageIds; });
        if (same != m_director.imageGroups.end()) {
            groupTable.emplace(group.groupId, same->groupId);
            continue;
        }
        const int id = nextImageGroupId(m_director.imageGroups);
        groupTable.emplace(group.groupId, id);
        group.groupId = id;
        m_director.imageGroups.push_back(group);
    }

    int lastId = m_director.utilities->nextFigureId();
    const auto freshId = [this, &lastId] { return lastId = m_director.utilities->nextFigureId(); };
    IdTable clipFigures;
    for (Group& clip : itemClips) {
        renumberFigureIds(clip.clipLayers, clipFigures, freshId, [](Figure&) {});
        remapSegmentImageGroups(clip.clipLayers, groupTable);
        for (Layer& layer : clip.clipLayers)
            for (auto& [key, frame] : layer.frames)
                for (const int id : frame.figureIds())
                    m_director.buildFigure(frame, 0, id);
        if (const int index = clips.getGroupIndex(clip.id); index >= 0) {
            Group& project = m_director.groups[std::size_t(index)];
            project.clipLayers = clip.clipLayers;
            project.morphLinks = clip.morphLinks;
        } else {
            m_director.groups.push_back(clip);
        }
    }
    m_director.clearGroupCache();

    IdTable stageFigures;
    renumberFigureIds(stage, stageFigures, freshId, [](Figure&) {});
    remapSegmentImageGroups(stage, groupTable);
    for (const auto& [old, fresh] : stageFigures) {
        const auto binding = item.motionBindings.find(old);
        if (binding == item.motionBindings.end())
            continue;
        MotionBinding copy = binding->second;
        copy.figureId = fresh;
        m_director.motion().motionBindings[fresh] = copy;
    }

    // The first figure (or the root it hangs from) lands on the point; the
    // others keep their offsets from it.
    std::optional<QPointF> anchor;
    bool placed = false;
    int idx = 0;
    for (auto& [itemKey, content] : stage.front().frames) {
        const int target = currentKey + idx++;
        Frame* key = keyAt(m_director.layers, m_director.currentLayer, target);
        if (!key)
            break;
        for (Figure figure : content.figures) {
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
            figure.setLocation(figure.location - *anchor + pos);
            clips.addFigure(figure, true, target, false, false, false, true, -1);
        }
        m_director.utilities->updateAttachmentsInFrame(*key, true, false);
        m_director.updateThumbnail(target);
        placed = true;
    }
    if (placed)
        changed.insert(m_director.currentLayer);
    if (!changed.empty()) {
        recordLayerKeyEdits(layersBefore, m_director.layers, changed);
        Undo::instance()->attachGroups(clipsBefore, m_director.groups);
        Undo::instance()->attachImages(imagesBefore, m_director.images, groupsBefore,
                                       m_director.imageGroups);
        m_director.updateViewer(false);
        m_director.updateProperties();
        m_director.markModified();
    }
    return lastId;
}
