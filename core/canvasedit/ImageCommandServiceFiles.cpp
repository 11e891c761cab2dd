// Image files brought onto the canvas: dropped or imported, animated GIFs as
// their frames, each picture shared with an identical one already in the project.
#include "core/Hub.h"

#include "core/ImageIds.h"
#include "core/SceneNotices.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/canvasedit/ImageCommandService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "devices/GifFrames.h"
#include "model/Figure.h"
#include "model/ImageReading.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Goes by the name alone, in either case: "walk.GIF" counts, whatever the file holds.
bool isGifPath(const QString& path) {
    return path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive);
}

// Gives a position in the list, not an id. An id of -1 means no group, so the loop does not even
// start for it.
int imageGroupIndex(const std::vector<ImageGroup>& groups, int groupId) {
    for (std::size_t i = 0; groupId != -1 && i < groups.size(); ++i)
        if (groups[i].groupId == groupId)
            return int(i);
    return -1;
}

int imageIndexOf(const std::vector<Image>& images, int imageId) {
    for (std::size_t i = 0; i < images.size(); ++i)
        if (images[i].id == imageId)
            return int(i);
    return -1;
}

// Closes one undo step of a key edit that also added or dropped pictures.
void commitKeyAndImages(Hub& hub, Frame& key, const std::vector<Image>& imagesBefore,
                        const std::vector<ImageGroup>& groupsBefore) {
    // The caller must have opened the edit with beginFrameEdit and copied both lists before
    // touching them. The lists after the change are read from the hub here, so this has to come
    // last.
    Undo::instance()->commitFrameEdit(key);
    Undo::instance()->attachImages(imagesBefore, hub.images, groupsBefore, hub.imageGroups);
    hub.updateThumbnail(hub.playback().currentKey);
    hub.markModified(keyContentChange(hub.currentLayer, hub.playback().currentKey));
    hub.redrawCanvasAndTimeline();
}

} // namespace

// Works in stages: unpack GIFs, check and load every picture, report the refused ones in one box,
// then change the project. Nothing in the project is touched until at least one picture has
// loaded, so a wholly refused import leaves no undo step.
void ImageCommandService::addImageFiles(QList<QString> paths, QPointF location, bool separate,
                                        const QStringList& refusedBefore) {
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key)
        return;
    // Every GIF's frames go to a folder of their own, gone after the import.
    QTemporaryDir frameFolder;
    // Still pictures and GIF frames are gathered apart and joined later.
    QList<QString> files;
    QList<QString> gifFrames;
    // Each file left out, named with its reason.
    QStringList refused = refusedBefore;
    int gifCount = 0;
    for (const QString& path : paths) {
        if (!isGifPath(path)) {
            files.push_back(path);
            continue;
        }
        // Each GIF gets a numbered folder, because the frames of all of them share the name
        // pattern frame_%04d.png and would otherwise overwrite one another.
        const QString folder = frameFolder.filePath(QString::number(++gifCount));
        if (!frameFolder.isValid() || !QDir().mkpath(folder)) {
            refused << refusedPictureLine(path,
                                          tr("No room for its frames in the temporary folder."));
            continue;
        }
        QString problem;
        const QStringList frames =
            extractGifFramesWithProgress(path, folder + QStringLiteral("/frame_%04d.png"),
                                         QApplication::activeWindow(), &problem);
        // An empty list means the GIF gave no frames; problem then carries the reason to show.
        if (frames.isEmpty())
            refused << refusedPictureLine(path, problem);
        gifFrames.append(frames);
    }
    // Frames go after all still pictures: a.gif followed by b.png loads b.png first. The order
    // matters when the files share a group, since the first loaded picture is the one shown and
    // sets the figure's height.
    files.append(gifFrames);

    const int side = KeyEditService::maxPastedImageSide;
    std::vector<Image> loaded;
    for (const QString& path : files) {
        // Checks the size before the picture is loaded. A file whose size cannot be read gives -1
        // by -1, passes this test and is left for loadFromFile to accept or refuse with its own
        // reason.
        const QSize size = QImageReader(path).size();
        if (size.width() > side || size.height() > side) {
            refused << refusedPictureLine(path,
                                          tr("It is larger than %1 pixels a side.").arg(side));
            continue;
        }
        Image image;
        QString problem;
        if (image.loadFromFile(path, &problem))
            loaded.push_back(image);
        else
            refused << refusedPictureLine(path, problem);
    }
    // A refusal does not stop the rest: whatever did load is still imported after the box closes.
    if (!refused.isEmpty())
        showMessage(tr("Pictures Not Imported"),
                    tr("These files were not imported:\n%1\n\nSave them as PNG or JPEG pictures "
                       "of at most %2 pixels a side, then import them again.")
                        .arg(refused.join(QLatin1Char('\n')))
                        .arg(side));
    if (loaded.empty())
        return;

    // Copied before sharedImageId and the new groups change the lists, so that undo has the state
    // to go back to.
    const std::vector<Image> imagesBefore = m_hub.images;
    const std::vector<ImageGroup> groupsBefore = m_hub.imageGroups;
    const double sceneHeight = m_hub.sceneHeight;
    // The point (-1, -1) stands for no position, as importImages passes it.
    const bool noPosition = location == QPointF(-1, -1);
    // A picture as tall as the scene hangs from the top centre at the
    // scene's height.
    const auto addFigureFor = [&](int groupId, double height) {
        // With a scene height of 600, a picture 800 tall gets the vector (0, 600) from (0, -300).
        // One 200 tall dropped at (50, 40) gets (0, 200) from that point, or from (0, -300) when
        // no position was given.
        const bool tall = height >= sceneHeight;
        Segment segment;
        segment.id = 1;
        segment.imageGroupId = groupId;
        segment.imageIndex = 0;
        segment.setVector(QPointF(0.0, tall ? sceneHeight : height));
        segment.updateAngleAndLength();
        Figure figure;
        figure.location = tall || noPosition ? QPointF(0, -sceneHeight / 2) : location;
        figure.segments.push_back(segment);
        m_hub.clips().addFigure(std::move(figure), false, -1, false, false, false, true, -1);
    };
    // Opened before the first figure is added, so the edit's starting state is the key without the
    // new figures.
    Undo::instance()->beginFrameEdit(*key, m_hub.playback().currentKey, m_hub.currentLayer);
    if (separate) {
        for (const Image& image : loaded) {
            ImageGroup group;
            // The id is worked out from the list as it stands, so each group must be pushed before
            // the next one asks for its id.
            group.groupId = nextImageGroupId(m_hub.imageGroups);
            group.addImageId(sharedImageId(m_hub.images, image), false);
            m_hub.imageGroups.push_back(group);
            addFigureFor(group.groupId, image.pixmap.height());
        }
    } else {
        ImageGroup group;
        group.groupId = nextImageGroupId(m_hub.imageGroups);
        for (const Image& image : loaded)
            group.addImageId(sharedImageId(m_hub.images, image), false);
        // The group joins the project before the figure that refers to it by id is added.
        m_hub.imageGroups.push_back(group);
        addFigureFor(group.groupId, loaded.front().pixmap.height());
    }
    commitKeyAndImages(m_hub, *key, imagesBefore, groupsBefore);
}

// ---- Image segment commands ---------------------------------------------------------------

namespace {

// The macro only marks the text for translation; chooseFiles translates it through
// ImageCommandService::tr, so the context named here must stay the same as that class.
const char* imageFilesFilter =
    QT_TRANSLATE_NOOP("ImageCommandService", "Image Files (*.png *.jpg *.jpeg *.webp *.gif)");

// Asks through the given chooser or, when that is empty, the file dialog. An empty answer shows a
// status note and leaves the remembered folder alone; otherwise the first file's folder is where
// browsing starts next.
QStringList chooseFiles(Hub& hub, const ImageCommandService::FileChooser& chooser) {
    const QString folder = hub.toolSettings().browseStartFolder();
    const QString caption = ImageCommandService::tr("Add Images");
    const QString filter = ImageCommandService::tr(imageFilesFilter);
    QStringList files = chooser ? chooser(caption, filter, folder)
                                : QFileDialog::getOpenFileNames(QApplication::activeWindow(),
                                                                caption, folder, filter);
    if (files.isEmpty())
        hub.showTransientStatus(ImageCommandService::tr("No files chosen."), 4000);
    else
        hub.toolSettings().updateBrowseFolder(QFileInfo(files.front()).absolutePath());
    return files;
}

// The selected segment of the first selected figure on the current key, when
// it shows an image group that exists.
struct ImageTarget {
    Frame* key = nullptr;
    Segment* segment = nullptr;
    ImageGroup* group = nullptr;
    int position = -1;
};

// Fills the target step by step and returns early when something is absent. A position of 0 or
// more means that key, segment and group are all set, so callers need to test only position. The
// pointers lead into the hub's own lists and must not be used after those lists are resized.
ImageTarget selectedImage(Hub& hub) {
    ImageTarget target;
    const SelectionService& selection = hub.selection();
    if (selection.selectedFigureIds.empty() || selection.selectedSegment == -1)
        return target;
    target.key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    Figure* figure =
        target.key ? target.key->findFigure(selection.selectedFigureIds.front()) : nullptr;
    const int index = figure ? figure->segmentIndex(selection.selectedSegment) : -1;
    if (index < 0)
        return target;
    target.segment = &figure->segments[std::size_t(index)];
    const int group = imageGroupIndex(hub.imageGroups, target.segment->imageGroupId);
    if (group < 0)
        return target;
    target.group = &hub.imageGroups[std::size_t(group)];
    // A segment stepping through its group acts on the first image.
    target.position = std::max(target.segment->imageIndex, 0);
    // An index past the end names no image: in a group of two, index 2 gives -1.
    if (target.position >= int(target.group->imageIds.size()))
        target.position = -1;
    return target;
}

// Returns true to go on. The runner, when set, answers in place of the message box.
bool confirmSharedImageChange(const ImageCommandService::QuestionRunner& runner) {
    const QString text = ImageCommandService::tr(
        "This will affect any segments that use this image id across all frames.\nDo you want "
        "to continue?");
    if (runner)
        return runner(text);
    return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("Vexlora"), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

} // namespace

// An empty function brings back the file dialog, because chooseFiles tests the chooser before
// calling it.
void ImageCommandService::setFileChooser(FileChooser chooser) {
    m_fileChooser = std::move(chooser);
}

void ImageCommandService::setQuestionRunner(QuestionRunner runner) {
    m_questionRunner = std::move(runner);
}

void ImageCommandService::setMessageRunner(MessageRunner runner) {
    m_messageRunner = std::move(runner);
}

// The runner takes the text first and the title second, the reverse of this method's own
// parameters.
void ImageCommandService::showMessage(const QString& title, const QString& text) {
    (m_messageRunner ? m_messageRunner : MessageRunner(showPlainMessageBox))(text, title);
}

void ImageCommandService::importImages(bool) {
    const QStringList files = chooseFiles(m_hub, m_fileChooser);
    if (!files.isEmpty())
        addImageFiles(files, QPointF(-1, -1), false);
}

// Loads the chosen files, then extends the segment's group, or makes one if it has none. Loading
// comes first so that a cancelled dialog or a choice with no usable file leaves the key unedited.
void ImageCommandService::addImages(bool) {
    const SelectionService& selection = m_hub.selection();
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    Figure* figure = key && !selection.selectedFigureIds.empty()
                         ? key->findFigure(selection.selectedFigureIds.front())
                         : nullptr;
    if (!figure || figure->segments.empty())
        return;
    // With no segment selected, the figure's first segment is used, but only if it already names
    // an image group. A selected segment may be without one.
    const int index =
        selection.selectedSegment == -1 ? 0 : figure->segmentIndex(selection.selectedSegment);
    if (index < 0 ||
        (selection.selectedSegment == -1 && figure->segments.front().imageGroupId == -1))
        return;
    const QStringList files = chooseFiles(m_hub, m_fileChooser);
    if (files.isEmpty())
        return;
    const std::vector<Image> imagesBefore = m_hub.images;
    const std::vector<ImageGroup> groupsBefore = m_hub.imageGroups;
    std::vector<int> ids;
    for (const QString& path : files) {
        const QSize size = QImageReader(path).size();
        Image image;
        // An unreadable size of -1 by -1 passes both limits, so loadFromFile decides about such
        // files.
        if (size.width() <= KeyEditService::maxPastedImageSide &&
            size.height() <= KeyEditService::maxPastedImageSide && image.loadFromFile(path))
            ids.push_back(sharedImageId(m_hub.images, image));
    }
    if (ids.empty())
        return;
    Undo::instance()->beginFrameEdit(*key, m_hub.playback().currentKey, m_hub.currentLayer);
    Segment& segment = figure->segments[std::size_t(index)];
    // Negative both for a segment without a group and for one whose group id is no longer in the
    // list; either way a new group is made.
    int group = imageGroupIndex(m_hub.imageGroups, segment.imageGroupId);
    if (group < 0) {
        ImageGroup created;
        created.groupId = nextImageGroupId(m_hub.imageGroups);
        m_hub.imageGroups.push_back(created);
        // Kept as an index rather than a pointer, since adding to the vector may move its
        // elements.
        group = int(m_hub.imageGroups.size()) - 1;
        segment.imageGroupId = created.groupId;
        segment.imageIndex = 0;
    }
    // The images join the group itself, so other segments that name it gain them too. A segment
    // that already had a group keeps its image index.
    for (const int id : ids)
        m_hub.imageGroups[std::size_t(group)].addImageId(id, false);
    m_hub.buildFigure(*key, m_hub.currentLayer, figure->id);
    commitKeyAndImages(m_hub, *key, imagesBefore, groupsBefore);
}

// Takes one entry out of the group, then corrects the image index of segments that name it,
// because those indices are positions and the later images have moved down by one.
void ImageCommandService::removeImage(bool) {
    const ImageTarget target = selectedImage(m_hub);
    if (target.position < 0 || !confirmSharedImageChange(m_questionRunner))
        return;
    const std::vector<ImageGroup> groupsBefore = m_hub.imageGroups;
    const int groupId = target.group->groupId;
    const int p = target.position;
    std::vector<int>& ids = target.group->imageIds;
    // Read before the erase, after which this position belongs to the next image or to none.
    const int removedId = ids[std::size_t(p)];
    ids.erase(ids.begin() + p);
    const bool groupEmpty = ids.empty();
    // Segments that showed the removed image go to the one before it: removing position 2 gives 1,
    // and removing position 0 stays at 0, now the image that followed.
    const int q = p <= 0 ? 0 : p - 1;
    const int imageIndex = imageIndexOf(m_hub.images, removedId);
    // The image keeps its entry in the project's list, so other indices into that list stay right.
    // Only captured or externally linked images drop their pixmaps.
    if (imageIndex >= 0) {
        Image& image = m_hub.images[std::size_t(imageIndex)];
        if (!image.captureFileName.isEmpty() || image.linkedExternal)
            image.clearPixmaps();
    }
    // Every key of every layer showing the group follows, as one undo step.
    struct LayerEdit {
        // keys, before and after run in parallel: the same index in each refers to the same key.
        int layer;
        std::vector<int> keys;
        std::vector<Frame> before;
        std::vector<Frame> after;
    };
    std::vector<LayerEdit> edits;
    for (std::size_t l = 0; l < m_hub.layers.size(); ++l) {
        LayerEdit edit{int(l), {}, {}, {}};
        for (auto& [frameNumber, frame] : m_hub.layers[l].frames) {
            bool uses = false;
            for (const Figure& figure : frame.figures)
                for (const Segment& segment : figure.segments)
                    uses = uses || segment.imageGroupId == groupId;
            if (!uses)
                continue;
            edit.keys.push_back(frameNumber);
            // Copied before the segments change; the matching copy for after is made once the
            // whole frame is done.
            edit.before.push_back(frame);
            for (Figure& figure : frame.figures) {
                for (Segment& segment : figure.segments) {
                    // A negative index steps through the group and names no single position, so
                    // there is nothing to shift.
                    if (segment.imageGroupId != groupId || segment.imageIndex < 0)
                        continue;
                    // In a group A, B, C with B removed, p is 1 and q is 0: index 1 becomes 0 and
                    // shows A, index 2 becomes 1 and still shows C, and index 0 stays. If B had
                    // been the sole image, its segments would lose their group instead.
                    if (segment.imageIndex == p && groupEmpty) {
                        segment.imageGroupId = -1;
                        segment.imageIndex = 0;
                    } else if (segment.imageIndex == p) {
                        segment.imageIndex = q;
                    } else if (segment.imageIndex > p) {
                        --segment.imageIndex;
                    }
                }
                figure.invalidateRenderCache();
            }
            edit.after.push_back(frame);
            if (int(l) == m_hub.currentLayer)
                m_hub.updateThumbnail(frameNumber);
        }
        if (!edit.keys.empty())
            edits.push_back(std::move(edit));
    }
    // Each changed layer gets its own undo entry, and the link modes join them into one step.
    // Three layers are marked first, inside and last; two are marked first and last; a single one
    // needs no mark. The mode goes to the top entry, so it must be set straight after that entry
    // is added.
    for (std::size_t i = 0; i < edits.size(); ++i) {
        Undo::instance()->addFramesWithState(edits[i].keys, edits[i].before, edits[i].after,
                                             edits[i].layer, -1, QPointF(), QPointF());
        if (edits.size() > 1)
            Undo::instance()->setTopEntryMode(i == 0                  ? LinkFirst
                                              : i + 1 == edits.size() ? LinkLast
                                                                      : LinkInside);
    }
    // No image was added or dropped, so the same image list serves as before and after; only the
    // groups differ. The selected segment names the group, so at least one entry was added above.
    Undo::instance()->attachImages(m_hub.images, m_hub.images, groupsBefore, m_hub.imageGroups);
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    m_hub.markModified(sceneFramesChange());
}

// Adds the turned picture as a new image instead of altering the old one, so other groups that use
// the old id keep it unturned.
void ImageCommandService::rotateImage(double degrees) {
    const ImageTarget target = selectedImage(m_hub);
    if (target.position < 0)
        return;
    const int imageIndex =
        imageIndexOf(m_hub.images, target.group->imageIds[std::size_t(target.position)]);
    // Captured images and those without a pixmap are turned down before the question is asked.
    if (imageIndex < 0 || !m_hub.images[std::size_t(imageIndex)].captureFileName.isEmpty() ||
        m_hub.images[std::size_t(imageIndex)].pixmap.isNull() ||
        !confirmSharedImageChange(m_questionRunner))
        return;
    const std::vector<Image> imagesBefore = m_hub.images;
    const std::vector<ImageGroup> groupsBefore = m_hub.imageGroups;
    // A reference into the list that grows below. Everything needed from it must be read before
    // the push_back, which may move the elements.
    const Image& old = m_hub.images[std::size_t(imageIndex)];
    Image rotated;
    // A failure here returns before the lists or the key have changed.
    if (!rotated.setFromPixmap(
            old.pixmap.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation)))
        return;
    rotated.clearImage = old.clearImage;
    rotated.id = nextImageId(m_hub.images);
    m_hub.images.push_back(rotated);
    // The group entry now names the rotated image: every segment showing it turns.
    target.group->imageIds[std::size_t(target.position)] = rotated.id;
    Undo::instance()->beginFrameEdit(*target.key, m_hub.playback().currentKey, m_hub.currentLayer);
    // Segments keep their group id and index, so the cached renders are what still shows the old
    // picture and must go.
    for (Figure& figure : target.key->figures)
        figure.invalidateRenderCache();
    commitKeyAndImages(m_hub, *target.key, imagesBefore, groupsBefore);
}
