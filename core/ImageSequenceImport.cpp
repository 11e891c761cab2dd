// Image sequences come in as one figure whose single segment steps through
// an image group of files linked, not embedded: the files stay where they
// are and the linked image cache loads them around the playhead.
#include "core/Hub.h"

#include "core/Director.h"
#include "core/DirectorWindow.h"
#include "core/ImageIds.h"
#include "core/ImageSequenceImport.h"
#include "core/ImportExportService.h"
#include "core/SceneNotices.h"
#include "core/StopMotionServices.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/LayerKeysSnapshot.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "io/ImageSequence.h"
#include "model/ImageReading.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QProgressDialog>

#include <cmath>
#include <utility>

namespace {

// The layer's name after the sequence: the first file's base name without
// its frame number and separators.
QString sequenceName(const QStringList& files) {
    // completeBaseName drops the last suffix only, so "take.1.0005.png" enters the loop as
    // "take.1.0005". The list must not be empty.
    QString name = QFileInfo(files.front()).completeBaseName();
    static const QString trailing = QStringLiteral("_-. ()");
    // Digits and separators go from the end in any mix: "shot_0012" becomes "shot" and
    // "take.1.0005" becomes "take". A name made of nothing else, such as "2024-001", ends up empty
    // and gets the general name.
    while (!name.isEmpty() && (name.back().isDigit() || trailing.contains(name.back())))
        name.chop(1);
    return name.isEmpty() ? ImportExportService::tr("Image Sequence") : name;
}

} // namespace

// Decides whether an import may take over a layer. A layer with no keys at all is blank too, since
// none_of is true for an empty range; a stop motion layer never is.
bool isBlankLayer(const Layer& layer) {
    if (layer.role == Layer::StopMotion)
        return false;
    return std::none_of(layer.frames.begin(), layer.frames.end(), [](const auto& key) {
        return !key.second.figures.empty() || key.second.clipOnlyChange;
    });
}

Figure buildImageSequenceFigure(int figureId, int segmentId, int imageGroupId, int imageIndex,
                                double length, Utilities& utilities) {
    Figure figure;
    figure.id = figureId;
    // The scene rectangle has its middle at (0, 0), so starting half the length off centre leaves
    // the picture centred vertically: a length of 1080 starts at y -540.
    figure.setLocation(QPointF(0, -length / 2));
    Segment segment;
    segment.id = segmentId;
    segment.angle = M_PI / 2;
    segment.length = length;
    // Has to follow the angle and length set above.
    segment.updateVector();
    segment.imageGroupId = imageGroupId;
    segment.imageIndex = imageIndex;
    figure.segments.push_back(segment);
    // The shape is computed once the segment is in the figure, and set on that stored copy, not on
    // the local one.
    figure.segments.back().setShape(utilities.segmentPath(figure, figure.segments.back()));
    return figure;
}

void ImportExportService::importImageSequence(bool) {
    if (m_hub.playback().playing)
        return;
    const QStringList chosen = QFileDialog::getOpenFileNames(
        nullptr, tr("Import Image Sequence"), m_hub.toolSettings().browseStartFolder(),
        tr("Image Files (*.png *.jpg *.jpeg *.webp *.tif *.tiff *.bmp *.gif)"));
    if (chosen.isEmpty())
        return;
    // The folder is remembered even if the chosen files turn out to hold nothing that can be
    // imported.
    m_hub.toolSettings().updateBrowseFolder(QFileInfo(chosen.front()).absolutePath());
    const QStringList files = expandImageSequenceSelection(chosen);
    if (files.isEmpty()) {
        m_importMessageRunner(tr("No readable image files were found."), QString());
        return;
    }
    importImageSequenceFiles(files, QString());
}

namespace {

// What an import changes before it is recorded: a cancel or an import that
// linked nothing puts it all back.
struct SequenceImportBefore {
    // Copies the state by value, so it must be made before the import touches the hub. The layers
    // are not among it: the caller keeps the reused one and hands it to restore. Copying the
    // thumbnails is cheap, as QPixmap shares its pixels until one copy changes.
    explicit SequenceImportBefore(const Hub& hub)
        : images(hub.images)
        , groups(hub.imageGroups)
        , tracks(hub.propKeyframes)
        , markers(hub.markers)
        , thumbnails(hub.thumbnails)
        , sound(hub.soundClips)
        , currentLayer(hub.currentLayer)
        , currentKey(hub.playback().currentKey)
        , selectedFrames(hub.selection().selectedFrames)
        , selectedFigureIds(hub.selection().selectedFigureIds)
        , selectedSegmentPairs(hub.selection().selectedSegmentPairs)
        , primaryFigureId(hub.selection().primaryFigureId)
        , selectedSegment(hub.selection().selectedSegment)
        , selectedPolyfill(hub.selection().selectedPolyfill) {}

    // The reused layer comes back whole (name, keys, clips); an appended one goes.
    void restore(Hub& hub, bool reused, const Layer& layer) const {
        // A reused layer is the only one, at index 0, and an appended one is the last. This holds
        // as long as the import adds no second layer.
        if (reused)
            hub.layers.front() = layer;
        else
            hub.layers.pop_back();
        hub.images = images;
        hub.imageGroups = groups;
        hub.propKeyframes = tracks;
        hub.markers = markers;
        hub.thumbnails = thumbnails;
        hub.soundClips = sound;
        tellSoundClipsChanged();
        // The layer list is already back in its old form here, so this index fits it again.
        hub.currentLayer = currentLayer;
        hub.playback().currentKey = currentKey;
        SelectionService& selection = hub.selection();
        selection.selectedFrames = selectedFrames;
        selection.selectedFigureIds = selectedFigureIds;
        selection.selectedSegmentPairs = selectedSegmentPairs;
        selection.primaryFigureId = primaryFigureId;
        selection.selectedSegment = selectedSegment;
        selection.selectedPolyfill = selectedPolyfill;
        hub.frames().updateLayerButtons();
        StopMotionServices& cache = stopMotionServices();
        // The cache was filled from the import's image table, so it is marked and refreshed after
        // the old table is back and before the redraw.
        cache.markLinkedImageCacheDirty();
        cache.refreshLinkedImageCache();
        tellSceneFramesChanged();
        hub.redrawCanvasAndTimeline();
    }

    std::vector<Image> images;
    std::vector<ImageGroup> groups;
    PropKeyframes tracks;
    std::map<int, QColor> markers;
    std::map<int, QPixmap> thumbnails;
    SoundClips sound;
    int currentLayer;
    int currentKey;
    std::vector<int> selectedFrames;
    std::vector<int> selectedFigureIds;
    std::vector<std::pair<int, int>> selectedSegmentPairs;
    int primaryFigureId;
    int selectedSegment;
    int selectedPolyfill;
};

} // namespace

// Places the files from the playhead on, one frame each, and records the whole as one undo step.
// Returns the number of frames placed, or 0 when playing, given no files, cancelled or left with
// no usable picture; after a cancel or an empty result the earlier state is restored. An empty
// name is replaced by one made from the files.
int ImportExportService::importImageSequenceFiles(const QStringList& files, const QString& name) {
    Hub& hub = m_hub;
    if (hub.playback().playing || files.isEmpty())
        return 0;
    // Taken ahead of the first change; everything a cancel brings back comes from here.
    const SequenceImportBefore before(hub);
    const int v = std::max(hub.playback().playhead, 0);
    const int n = int(files.size());
    const QString layerName = name.isEmpty() ? sequenceName(files) : name;

    // Linking decodes every file once and each frame renders a thumbnail:
    // a long sequence shows its progress and can be cancelled.
    QProgressDialog progress(tr("Importing image sequence…"), tr("Cancel"), 0, 2 * n,
                             hub.mainWindow);
    progress.setWindowTitle(tr("Import Image Sequence"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    // Keeps the dialog from closing or resetting by itself, so it lasts until close() is called or
    // the function returns.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    // Until the dialog shows, nothing the user does reaches the window.
    const auto cancelled = [&progress](int value) {
        // A modal QProgressDialog handles events inside setValue, which lets a click on Cancel
        // through; the extra pass below leaves user input out.
        progress.setValue(value);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return progress.wasCanceled();
    };

    // A lone blank layer takes the sequence; otherwise a new layer does.
    const bool reuse = hub.layers.size() == 1 && isBlankLayer(hub.layers.front());
    int target = 0;
    Layer reusedBefore;
    LayerKeysSnapshot keysBefore;
    if (reuse) {
        // Two records of the same layer: the whole layer serves a cancel, the key snapshot serves
        // undo. Both are taken before the name changes on the next lines.
        reusedBefore = hub.layers.front();
        keysBefore = hub.keys().snapshotLayerKeys(0);
        hub.layers.front().name = layerName;
    } else {
        // The index the new layer will have once it is pushed at the end of the list.
        target = int(hub.layers.size());
        Layer layer;
        Frame start;
        start.tweenType = hub.defaultInterpolation();
        layer.frames[0] = start;
        layer.visible = true;
        layer.name = layerName;
        layer.color = LayerService::newLayerColor(target);
        hub.layers.push_back(layer);
        hub.frames().updateLayerButtons();
    }

    // Room for the sequence: later keys and everything timed move on.
    int moved = 0;
    const auto& targetKeys = hub.layers[std::size_t(target)].frames;
    // Looks strictly after v, because a key at v itself is overwritten by the first picture. A new
    // layer holds key 0 alone, so nothing is found and nothing moves.
    const auto next = targetKeys.upper_bound(v);
    if (next != targetKeys.end() && next->first < v + n) {
        // With v 10, 5 files and the next key at 12, that key must reach 15, so everything from 12
        // on moves by 3. A next key at 15 or later leaves room enough. The number is copied out
        // before the shift changes the map.
        const int movedFrom = next->first;
        moved = v + n - movedFrom;
        hub.frames().shiftLayerKeys(target, movedFrom, moved);
        hub.frames().shiftFrameThumbnails(movedFrom, moved);
        hub.frames().shiftSceneKeys(movedFrom, moved);
    }

    ImageGroup group;
    group.groupId = nextImageGroupId(hub.imageGroups);
    Utilities& utilities = *hub.utilities;
    // All frames share this one figure id, so the sequence is a single figure whose image index
    // changes from key to key.
    const int figureId = utilities.nextFigureId();
    const double sceneWidth = hub.sceneWidth;
    int count = 0;
    QStringList refused;
    // Each picture left out, named with its reason, once the import is done.
    const auto reportRefused = [&] {
        if (!refused.isEmpty())
            m_importMessageRunner(tr("These pictures were left out of the sequence:\n%1\n\nCopy "
                                     "them again from the camera or card, or save them as 8-bit "
                                     "PNG or JPEG files, then import them again.")
                                      .arg(refused.join(QLatin1Char('\n'))),
                                  tr("Import Image Sequence"));
    };
    for (int i = 0; i < n; ++i) {
        // The hub already holds images and keys from earlier rounds, so a cancel has to restore
        // before it returns. The pictures refused so far are not reported then.
        if (cancelled(i)) {
            before.restore(hub, reuse, reusedBefore);
            return 0;
        }
        const QString& file = files[i];
        Image image;
        if (!image.linkToFile(file, false)) {
            refused.append(refusedPictureLine(file, tr("It could not be found or opened.")));
            continue;
        }
        // A header says nothing of whether the pixels decode (a file cut
        // short, a 16-bit CMYK TIFF): each picture is decoded once here, and
        // one that does not is left out by name rather than linked as a
        // frame that never shows.
        QString problem;
        QImageReader reader(file);
        const QSize size = readBoundedImage(reader, &problem).size();
        if (size.isEmpty()) {
            refused.append(refusedPictureLine(file, problem));
            continue;
        }
        // The id is taken from the growing table, so each image must be pushed before the next one
        // asks for an id.
        image.id = nextImageId(hub.images);
        hub.images.push_back(image);
        group.addImageId(image.id, true);
        // Scales the picture to the scene's width: 1920 by 1080 in a scene 1280 wide gets a length
        // of 720. The width cannot be zero here, as empty sizes were refused above; a scene
        // narrower than 1 uses the picture's own height.
        const double length =
            sceneWidth >= 1 ? double(size.height()) * sceneWidth / size.width() : size.height();
        Frame frame;
        frame.tweenType = 0;
        frame.tweenStepAmount = 1;
        // The image index is the position of the id just added to the group, hence the size less
        // one.
        frame.figures.push_back(buildImageSequenceFigure(
            figureId, 1, group.groupId, int(group.imageIds.size()) - 1, length, utilities));
        // Uses count, not i, so a refused file leaves no hole: if the second of three is refused,
        // the third lands on v + 1.
        hub.layers[std::size_t(target)].frames[v + count] = frame;
        ++count;
    }
    // Files that could not be linked leave no gap before the moved keys.
    if (count > 0 && count < n && moved > 0) {
        // Room was made for n frames, so the surplus is taken back: with v 10, 5 files and 3
        // placed, the keys from 15 on move by -2 and start at 13. If nothing was moved earlier,
        // there is nothing to take back.
        hub.frames().shiftLayerKeys(target, v + n, count - n);
        hub.frames().shiftFrameThumbnails(v + n, count - n);
        hub.frames().shiftSceneKeys(v + n, count - n);
    }

    if (count == 0) {
        progress.close();
        before.restore(hub, reuse, reusedBefore);
        reportRefused();
        return 0;
    }

    hub.keys().ensureLayerStartKey(target);
    const auto& keys = hub.layers[std::size_t(target)].frames;
    const auto first = keys.find(0);
    // When the sequence starts later than frame 0 and the start key is empty, that key is
    // stretched up to the next one: a sequence at 10 gives it 9 tween frames.
    if (v > 0 && first != keys.end() && first->second.figures.empty() &&
        !first->second.clipOnlyChange) {
        const auto after = keys.upper_bound(0);
        if (after != keys.end()) {
            hub.keys().setTweenFrames(0, target, std::max(after->first - 1, 0), false, false);
            hub.updateThumbnail(0);
        }
    }
    // The group joins the hub only now that its ids are complete; the figures have carried its id
    // since they were built.
    hub.imageGroups.push_back(group);

    // The playhead first: a key selection follows it.
    hub.currentLayer = target;
    // currentLayer is set first because the playhead looks up its key in that layer.
    hub.setPlayheadFrame(v, true, false);
    hub.playback().currentKey = v;
    std::vector<int> selected;
    for (int f = v; f < v + count; ++f)
        selected.push_back(f);
    SelectionService& selection = hub.selection();
    selection.selectedFrames = selected;
    // Segment 1 is the id given to each figure's single segment in the loop above.
    selection.pickSegment(figureId, 1);

    StopMotionServices& cache = stopMotionServices();
    // The new images must be known to the cache before the thumbnails below are drawn.
    cache.markLinkedImageCacheDirty();
    cache.refreshLinkedImageCache();
    for (int f = v; f < v + count; ++f) {
        // The second half of the progress range: with n 5 and v 10, frame 10 reports 5 and frame
        // 14 reports 9. A cancel can still restore everything, since no undo step exists yet.
        if (cancelled(n + f - v)) {
            before.restore(hub, reuse, reusedBefore);
            return 0;
        }
        // Loads the frame's linked picture before the thumbnail that shows it is rendered.
        cache.ensureLinkedImagesForFrame(f);
        hub.updateThumbnail(f);
    }
    progress.close();
    cache.markLinkedImageCacheDirty();
    cache.refreshLinkedImageCache();

    // Undo takes the images away again with their group; the linked ones
    // are kept without pixmaps, the cache loads them when wanted.
    std::vector<Image> imagesAfter = hub.images;
    for (Image& image : imagesAfter)
        if (image.linkedExternal)
            image.clearPixmaps();
    Undo* undo = Undo::instance();
    // A new layer is undone as one insertion, its keys going with it. A reused layer needs its
    // keys before and after instead.
    if (!reuse) {
        undo->addLayerInsert(hub.layers[std::size_t(target)], target);
    } else {
        LayerKeysSnapshot keysAfter = hub.keys().snapshotLayerKeys(target);
        // Markers, sounds, thumbnails and prop tracks changed only if keys were moved; otherwise
        // empty values are passed and the flag says so.
        const bool timed = moved > 0;
        undo->addTimelineEdit(
            keysBefore.keys, keysBefore.frames, keysAfter.keys, keysAfter.frames, target,
            timed ? before.tracks : PropKeyframes(), timed ? hub.propKeyframes : PropKeyframes(),
            timed, timed ? before.markers : std::map<int, QColor>(),
            timed ? hub.markers : std::map<int, QColor>(),
            timed ? before.thumbnails : std::map<int, QPixmap>(),
            timed ? hub.thumbnails : std::map<int, QPixmap>(), timed ? before.sound : SoundClips(),
            timed ? hub.soundClips : SoundClips(), timed);
        // The name is changed outside the key snapshots, so it is added to the step separately.
        undo->attachLayerName(reusedBefore.name, layerName);
    }
    // Comes after both branches, once the step it belongs to has been added. The tables before the
    // import are the ones copied at the start.
    undo->attachImages(before.images, std::move(imagesAfter), before.groups, hub.imageGroups);

    tellKeyCountChanged();
    tellTimelineChanged();
    tellSceneFramesChanged();
    hub.redrawCanvasAndTimeline();
    hub.markModified();
    const QString firstName = QFileInfo(files.front()).fileName();
    hub.showTransientStatus(
        count == 1 ? tr("Imported 1 frame (%1)").arg(firstName)
                   : tr("Imported %1 frames (%2 – %3)")
                         .arg(count)
                         .arg(firstName, QFileInfo(files[std::min(count, n) - 1]).fileName()),
        4000);
    emit hub.asDirector().frameNumberChanged(v);
    // Comes last, when the edit is recorded and the views have been told, so the message appears
    // over the finished result.
    reportRefused();
    return count;
}
