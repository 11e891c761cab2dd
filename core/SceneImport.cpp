/*
 * Brings the figures of another project file into the scene being edited. The user's file and
 * target choices go to importSceneFile, which reads the file into a separate ImportedScene, checks
 * that it fits, and only then edits the hub's layers and lists. Ids are translated through tables
 * built in order: images, image groups, clips, then figures. Copies taken before the first edit
 * feed the undo step at the end.
 */
#include "core/Director.h"

#include "core/DirectorWindow.h"
#include "core/FigureIdRenumbering.h"
#include "core/ImageIds.h"
#include "core/ImportExportService.h"
#include "core/ImportedContent.h"
#include "core/SceneNotices.h"
#include "core/SceneProjectFiles.h"
#include "core/StopMotionServices.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineGrowth.h"
#include "geometry/Utilities.h"
#include "widgets/WaitDialog.h"

#include <QDir>
#include <QFileInfo>

#include <set>

// Importing another project's scene: its figures land on consecutive keys
// of the receiving layers, with every id they carry renumbered so nothing of
// theirs aliases the project's own content.

namespace {

using IdTable = std::map<int, int>;

// The clips the segments show, with every clip nested in them.
std::vector<Group> shownClips(std::vector<Layer>& layers, const std::vector<Group>& clips) {
    std::set<int> wanted;
    const auto want = [&wanted](const Segment& segment) {
        if (segment.segGroupId >= 0)
            wanted.insert(segment.segGroupId);
    };
    forEachSegment(layers, want);
    std::vector<Group> shown;
    std::set<int> taken;
    // Repeats until a pass adds nothing, because a clip may nest one that stands earlier in the
    // list. With clips 1 and 3, where the layers show 3 and 3 nests 1, the first pass takes 3, the
    // second takes 1 and the third ends the loop. The taken set keeps clips that nest each other
    // from looping for ever.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Group& clip : clips) {
            if (!wanted.contains(clip.id) || !taken.insert(clip.id).second)
                continue;
            shown.push_back(clip);
            forEachSegment(shown.back().clipLayers, want);
            grew = true;
        }
    }
    return shown;
}

} // namespace

void ImportExportService::importScene(bool) {
    ClipService& clips = m_hub.clips();
    const QString folder = m_hub.toolSettings().browseStartFolder();
    const QString path =
        m_fileRunner(tr("Import Scene"), folder, QStringLiteral("Project Files(*.vxproj)"));
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        clips.showMessage(tr("Please choose a project file."));
        return;
    }
    // Remembered before the next question, so the folder is kept even when the user backs out
    // there.
    m_hub.toolSettings().updateBrowseFolder(QFileInfo(path).absolutePath());
    const int currentKey = m_hub.playback().currentKey;
    // Frames are counted from 1 towards the user and from 0 in the layers: with key 4 current,
    // frame 5 is offered, and an unchanged answer passes start 4.
    int frame = currentKey + 1;
    int importTo = 0;
    if (!m_importChoiceRunner(currentKey + 1, frame, importTo))
        return;
    importSceneFile(path, frame - 1, importTo);
}

bool ImportExportService::importSceneFile(const QString& path, int start, int importTo) {
    ClipService& clips = m_hub.clips();
    std::vector<Layer>& layers = m_hub.layers;
    if (start < 0) {
        clips.showMessage(tr("The import must start at frame 1 or later."));
        return false;
    }
    // 0 sends each loaded layer to the layer of the same index; a number n from 1 up sends all of
    // them to layer n, which is index n - 1.
    if (importTo < 0 || importTo > int(layers.size())) {
        clips.showMessage(tr("This scene has no Layer %1.").arg(importTo));
        return false;
    }
    const std::unique_ptr<QDialog> waiting =
        showWaitDialog(m_hub.mainWindow, Director::tr("Importing Scene. Please wait.    "));
    ImportedScene loaded;
    if (!sceneProjectFiles().readImportedScene(path, loaded))
        return false;
    const int count = int(loaded.layers.front().frames.size());
    // Loaded layers beyond the project's own count are dropped, so receiver(j) stays a valid index
    // when layers are matched one to one: 5 loaded into 3 leaves 3.
    const std::size_t taken = std::min(layers.size(), loaded.layers.size());
    loaded.layers.resize(taken);
    // Frame k of a loaded layer: its key k, empty where it has none.
    std::vector<Layer> imported(taken);
    // Only figures cross over; whatever else a loaded key holds is not copied.
    for (std::size_t j = 0; j < taken; ++j)
        for (int k = 0; k < count; ++k)
            if (const auto at = loaded.layers[j].frames.find(k);
                at != loaded.layers[j].frames.end())
                imported[j].frames[k].figures = at->second.figures;
    const bool anyFigure = std::any_of(imported.begin(), imported.end(), [](const Layer& layer) {
        const auto first = layer.frames.find(0);
        return first != layer.frames.end() && !first->second.figures.empty();
    });
    if (!anyFigure) {
        clips.showMessage(
            tr("No figures found in the selected scene.  Please check the scene and try again."));
        return false;
    }
    const auto receiver = [importTo](std::size_t j) {
        return importTo == 0 ? int(j) : importTo - 1;
    };
    // Every target must be a key of its receiving layer once the timeline
    // has grown past the current layer's last key.
    const Layer& current = layers[std::size_t(m_hub.currentLayer)];
    // With a last key of 9, start 8 and count 4, the targets are 8 to 11: 8 and 9 must already be
    // keys of the receiver, while 10 and 11 count as keys still to be appended. A receiver without
    // a single key is refused.
    const int last = current.frames.empty() ? -1 : current.frames.rbegin()->first;
    for (std::size_t j = 0; j < taken; ++j) {
        const Layer& target = layers[std::size_t(receiver(j))];
        for (int k = 0; k < count; ++k) {
            const int at = start + k;
            if (target.frames.contains(at) || (at > last && !target.frames.empty()))
                continue;
            clips.showMessage(
                tr("Frame %1 is not a key of every layer that receives the scene.").arg(at + 1));
            return false;
        }
    }

    // The refusals all come before this point, so none leaves the layers or lists half changed; no
    // early return may be added below without undoing the edits.
    const std::vector<Layer> layersBefore = layers;
    const std::vector<Image> imagesBefore = m_hub.images;
    const std::vector<ImageGroup> groupsBefore = m_hub.imageGroups;
    const std::vector<Group> clipsBefore = m_hub.groups;
    std::set<int> changed = appendKeysThrough(m_hub, start, start + count - 1);

    // Every project names its captures alike: an imported capture takes a
    // copy of its own still, or stays behind.
    const QString captureRoot = loaded.captureRoot;
    int leftOut = 0;
    IdTable imageTable;
    for (Image& image : loaded.images) {
        // An image that carries its own encoded data needs no still from the capture folder and
        // skips the copy.
        if (!image.captureFileName.isEmpty() && image.encodedData.isEmpty()) {
            const QString own =
                stopMotionServices().importCapture(captureRoot, image.captureFileName);
            if (own.isEmpty()) {
                // The skipped image gets no entry in imageTable; the count feeds the closing
                // message.
                ++leftOut;
                continue;
            }
            image.captureFileName = own;
        }
        imageTable.emplace(image.id, sharedImageId(m_hub.images, image));
    }
    IdTable groupTable;
    for (ImageGroup& group : loaded.imageGroups) {
        // Needs the finished imageTable. Each group joins the project's list before the next one
        // asks for an id, since the next id is worked out from that list.
        remapGroupImageIds(group, imageTable);
        const int id = nextImageGroupId(m_hub.imageGroups);
        groupTable.emplace(group.groupId, id);
        group.groupId = id;
        m_hub.imageGroups.push_back(group);
    }
    // The clips the figures show come along under fresh ids; a clip the file
    // does not hold is shown by none.
    std::vector<Group> brought = shownClips(imported, loaded.clips);
    IdTable clipTable;
    // Every fresh id is handed out before any content is remapped, because a clip may nest one
    // that comes later in brought.
    for (Group& clip : brought) {
        clipTable.emplace(clip.id, clips.nextClipId());
        clip.id = clipTable.at(clip.id);
    }
    // Run this once per content: a second run would look up fresh ids as if they were still the
    // file's. With 3 mapped to 12, a segment showing 3 then shows 12.
    const auto remapClips = [&clipTable](std::vector<Layer>& content) {
        forEachSegment(content, [&clipTable](Segment& segment) {
            if (segment.segGroupId == -1)
                return;
            const auto it = clipTable.find(segment.segGroupId);
            segment.segGroupId = it == clipTable.end() ? -1 : it->second;
        });
    };
    Utilities& utilities = *m_hub.utilities;
    const auto freshId = [&utilities] { return utilities.nextFigureId(); };
    // Shared by all the brought clips, but kept apart from figureTable, so a clip's figure and a
    // scene figure with the same old id are not looked up in one table.
    IdTable clipFigures;
    for (Group& clip : brought) {
        remapClips(clip.clipLayers);
        remapSegmentImageGroups(clip.clipLayers, groupTable);
        renumberFigureIds(clip.clipLayers, clipFigures, freshId, [](Figure&) {});
        // Built only after the clip's ids are final, as figures are addressed by their new ids
        // here.
        for (Layer& layer : clip.clipLayers)
            for (auto& [key, frame] : layer.frames)
                for (const int id : frame.figureIds())
                    m_hub.buildFigure(frame, 0, id);
        m_hub.groups.push_back(std::move(clip));
    }
    m_hub.clearGroupCache();
    remapClips(imported);
    remapSegmentImageGroups(imported, groupTable);
    // Attachments to figures the import does not bring are dropped.
    IdTable figureTable;
    renumberFigureIds(imported, figureTable, freshId, [](Figure&) {});

    const int currentLayer = m_hub.currentLayer;
    for (int k = 0; k < count; ++k) {
        for (std::size_t j = 0; j < taken; ++j) {
            const auto at = imported[j].frames.find(k);
            if (at == imported[j].frames.end())
                continue;
            // addFigure is given no layer, so the receiver is set through the hub's current layer,
            // which is put back after the loop. With importTo 2 and start 4, frame 1 of every
            // loaded layer lands on key 5 of layer index 1.
            m_hub.currentLayer = receiver(j);
            changed.insert(receiver(j));
            for (const Figure& figure : at->second.figures)
                clips.addFigure(figure, true, start + k, false, false, false, true, -1);
        }
        m_hub.updateThumbnail(start + k);
    }
    m_hub.currentLayer = currentLayer;
    // The captures brought in show at once, not first when the playhead moves.
    stopMotionServices().invalidateCaptureImages();
    stopMotionServices().updateCaptureImageCache();

    // One undo step restores every layer that changed, with the lists.
    recordLayerKeyEdits(layersBefore, layers, changed);
    Undo* undo = Undo::instance();
    undo->attachImages(imagesBefore, m_hub.images, groupsBefore, m_hub.imageGroups);
    undo->attachGroups(clipsBefore, m_hub.groups);
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    m_hub.markModified(sceneFramesChange());
    if (leftOut > 0)
        clips.showMessage(tr("Stop-motion captures left out of the imported scene: %1. Their "
                             "stills are not in its capture folder %2.")
                              .arg(leftOut)
                              .arg(QDir::toNativeSeparators(captureRoot)));
    return true;
}
