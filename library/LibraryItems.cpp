#include "core/Hub.h"

#include "core/FigureImageBadges.h"
#include "core/ImportExportService.h"
#include "core/StopMotionServices.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "geometry/Utilities.h"

#include "library/ItemNameDialog.h"
#include "library/LibraryService.h"
#include "project/ProjectFileService.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <set>

// Library items written from the stage: the frames with every clip they
// show, to any depth, and the image groups and images those use, so that an
// item read back never points at clips or images it does not carry.

namespace {

template <typename Visit> void forEachSegment(const std::vector<Layer>& layers, Visit visit) {
    for (const Layer& layer : layers)
        for (const auto& [key, frame] : layer.frames)
            for (const Figure& figure : frame.figures)
                for (const Segment& segment : figure.segments)
                    visit(segment);
}

// A capture's name means a still in this project's capture folder, which
// another project names alike for a still of its own: the item carries the
// still's bytes. A still that cannot be read stays a bare name.
void carryCaptureStill(Image& image) {
    if (image.captureFileName.isEmpty() || !image.encodedData.isEmpty())
        return;
    StopMotionServices& captures = stopMotionServices();
    const QString folder = captures.captureFolder();
    if (folder.isEmpty())
        return;
    captures.waitForCaptureWrites();
    for (const QString& file : captures.captureSourceFiles(folder, image.captureFileName,
                                                           captures.capturesFromWebcam())) {
        Image still;
        if (!still.loadFromFile(file))
            continue;
        image.encodedData = still.encodedData;
        image.hash = still.hash;
        image.pixmap = still.pixmap;
        return;
    }
}

// The gathered clips grow by every clip their frames show, to any depth;
// the image groups and images follow what the frames and the clips use.
void gatherItemContent(const Hub& hub, const std::vector<Frame>& frames, std::vector<Group>& clips,
                       std::vector<ImageGroup>& groups, std::vector<Image>& images) {
    std::set<int> clipIds;
    for (const Group& clip : clips)
        clipIds.insert(clip.id);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        std::vector<int> shown;
        forEachSegment(clips[i].clipLayers, [&](const Segment& segment) {
            if (segment.segGroupId >= 0 && clipIds.insert(segment.segGroupId).second)
                shown.push_back(segment.segGroupId);
        });
        for (const int id : shown)
            for (const Group& nested : hub.groups)
                if (nested.id == id)
                    clips.push_back(nested);
    }
    std::set<int> groupIds;
    for (const ImageGroup& group : groups)
        groupIds.insert(group.groupId);
    const auto addGroup = [&](const Segment& segment) {
        if (segment.imageGroupId == -1 || !groupIds.insert(segment.imageGroupId).second)
            return;
        if (const ImageGroup* group = findImageGroup(hub.imageGroups, segment.imageGroupId))
            groups.push_back(*group);
    };
    for (const Frame& frame : frames)
        for (const Figure& figure : frame.figures)
            std::for_each(figure.segments.begin(), figure.segments.end(), addGroup);
    for (const Group& gathered : clips)
        forEachSegment(gathered.clipLayers, addGroup);
    std::set<int> imageIds;
    for (const Image& image : images)
        imageIds.insert(image.id);
    for (const ImageGroup& group : groups)
        for (const int id : group.imageIds)
            if (imageIds.insert(id).second)
                for (const Image& image : hub.images)
                    if (image.id == id) {
                        images.push_back(image);
                        carryCaptureStill(images.back());
                    }
}

// The item's pictures share one fit, so the figures keep their place from
// picture to picture of the preview.
QRectF framesBounds(Utilities& shapes, const std::vector<Frame>& frames) {
    QRectF bounds;
    for (const Frame& frame : frames)
        for (const Figure& figure : frame.figures)
            bounds |= shapes.figureBoundingRect(figure, false).rectangle;
    return bounds;
}

QRectF frameBounds(Utilities& shapes, const Frame& frame) {
    return framesBounds(shapes, {frame});
}

// One figure, no text, one segment, and that segment shows a clip.
bool isSingleClipFrame(const Frame& frame) {
    return frame.figures.size() == 1 && frame.figures.front().text().isEmpty() &&
           frame.figures.front().segments.size() == 1 &&
           frame.figures.front().segments.front().segGroupId != -1;
}

// The clip's frames as they play, each keyed frame once, those that show nothing left out.
std::vector<Frame> composedClipFrames(const Group& clip) {
    std::set<int> keyed;
    for (const Layer& layer : clip.clipLayers)
        for (const auto& [number, key] : layer.frames)
            keyed.insert(number);
    std::vector<Frame> frames;
    for (const int number : keyed)
        if (Frame frame = clip.composedFrameAt(number); !frame.figures.empty())
            frames.push_back(std::move(frame));
    return frames;
}

// A 160 by 160 picture on light grey, the frame's figures fitted inside a margin.
QImage itemPicture(ImportExportService& exports, const Frame& frame, const QRectF& bounds) {
    constexpr int side = 160;
    constexpr double margin = 6.0;
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(220, 220, 220));
    if (frame.figures.empty() || bounds.isNull())
        return picture;
    // A square around the figures' centre, so that a flat figure still gets
    // a size and every picture of the item has the same scale.
    const double extent = std::max({bounds.width(), bounds.height(), 1.0});
    const QRectF square(bounds.center() - QPointF(extent / 2, extent / 2), QSizeF(extent, extent));
    const QPixmap drawn = exports.renderFiguresToPixmap(frame, square, 0.0);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(margin, margin, side - 2 * margin, side - 2 * margin), drawn,
                       QRectF(drawn.rect()));
    return picture;
}

// Up to ten frames spread evenly, the first and the last always among them.
QList<QImage> previewPictures(ImportExportService& exports, const std::vector<Frame>& frames,
                              const QRectF& bounds) {
    QList<QImage> pictures;
    const int count = int(frames.size());
    if (count < 2)
        return pictures;
    const int n = std::min(count, 10);
    for (int i = 0; i < n; ++i)
        pictures.append(
            itemPicture(exports, frames[std::size_t((count - 1) * i / (n - 1))], bounds));
    return pictures;
}

} // namespace

void LibraryService::saveClipItem(const Figure& host, const Group& clip) {
    Frame frame;
    frame.figures.push_back(host);
    std::vector<Group> clips{clip};
    std::vector<ImageGroup> groups;
    std::vector<Image> images;
    gatherItemContent(m_hub, {frame}, clips, groups, images);
    saveItem({frame}, images, groups, clips, QString(), true, false, QString());
}

void LibraryService::frameRangeMovieClip(bool) {
    if (std::optional<ClipService::ClipOfKeys> made = m_hub.clips().makeClipOfKeys(true, false))
        saveClipItem(made->host, made->clip);
}

void LibraryService::allFrameMovieClip(bool) {
    if (std::optional<ClipService::ClipOfKeys> made = m_hub.clips().makeClipOfKeys(true, true))
        saveClipItem(made->host, made->clip);
}

QImage LibraryService::itemIcon(const std::vector<Frame>& frames,
                                const std::vector<ImageGroup>& imageGroups,
                                const std::vector<Group>& clips) const {
    if (!m_hub.utilities || frames.empty())
        return {};
    Utilities& shapes = *m_hub.utilities;
    ImportExportService& exports = m_hub.exports();
    // An item that is one clip shows that clip's first frame and length.
    if (!clips.empty() && clips.front().hasFrames() && clips.size() == 1 &&
        isSingleClipFrame(frames.front())) {
        Frame first = clips.front().composedFrameAt(0);
        if (first.figures.empty())
            first = clips.front().firstFrame();
        QImage icon = itemPicture(exports, first, frameBounds(shapes, first));
        QPainter painter(&icon);
        drawFigureImageBadges(painter, first, imageGroups, clips.front().frameCount(), true);
        return icon;
    }
    QImage icon = itemPicture(exports, frames.front(), frameBounds(shapes, frames.front()));
    QPainter painter(&icon);
    drawFigureImageBadges(painter, frames.front(), imageGroups, int(frames.size()), false);
    return icon;
}

QString LibraryService::saveItem(const std::vector<Frame>& frames, const std::vector<Image>& images,
                                 const std::vector<ImageGroup>& imageGroups,
                                 const std::vector<Group>& clips, QString name, bool addToPanel,
                                 bool overwrite, const QString& path) {
    QString folder;
    if (path.isEmpty()) {
        folder = libraryFolder();
        if (!QDir().mkpath(folder)) {
            m_hub.clips().showMessage(tr("The library folder %1 could not be made.").arg(folder));
            return QString();
        }
        if (name.isEmpty())
            name = m_nameRunner(tr("Choose a Name"), tr("Name: "));
    } else {
        folder = QFileInfo(path).absolutePath();
        name = QFileInfo(path).completeBaseName();
    }
    // A typed name stays inside the folder.
    if (name.isEmpty() || (path.isEmpty() && !isValidItemName(name)))
        return QString();
    QString file = QDir(folder).filePath(name + QStringLiteral(".vxlib"));
    const bool existed = QFileInfo::exists(file);
    if (existed && !overwrite)
        file = freeItemPath(folder, name);
    const QImage cover = itemIcon(frames, imageGroups, clips);
    QList<QImage> reel;
    if (m_hub.utilities && !frames.empty()) {
        // The reel plays the longest clip when it outlasts the frames.
        std::vector<Frame> reelFrames = frames;
        if (!clips.empty() && clips.front().hasFrames())
            for (const Group& clip : clips)
                if (clip.hasFrames() && clip.frameCount() > int(reelFrames.size()))
                    reelFrames = composedClipFrames(clip);
        reel = previewPictures(m_hub.exports(), reelFrames,
                               framesBounds(*m_hub.utilities, reelFrames));
    }
    if (!m_hub.projectFiles().saveItemToFile(frames, images, imageGroups, clips, file, cover,
                                             reel)) {
        m_hub.clips().showMessage(tr("The library item could not be saved to %1.").arg(file));
        return QString();
    }
    if (addToPanel && !(existed && overwrite))
        emit itemSaved(file);
    return file;
}

void LibraryService::saveToLibraryCommand(bool) {
    saveToLibrary(false, QString());
}

QString LibraryService::saveToLibrary(bool overwrite, const QString& path) {
    const SelectionService& selection = m_hub.selection();
    const QString nothing = tr("Nothing was saved to the library: select figures on a key of the "
                               "current layer first.");
    if (selection.selectedFigureIds.empty() || !m_hub.isValidLayer(m_hub.currentLayer)) {
        m_hub.clips().showMessage(nothing);
        return QString();
    }
    const Layer& layer = m_hub.layers[std::size_t(m_hub.currentLayer)];
    const auto keyOf = [&layer](int frame) {
        const auto key = layer.frames.find(frame);
        return key == layer.frames.end() ? nullptr : &key->second;
    };
    // The saved ids of a key: the selected figures it holds with their
    // attachment groups; grouped when one of those has two figures or more.
    bool grouped = false;
    const auto savedIds = [&](const Frame& key) {
        std::set<int> ids;
        for (const int id : selection.selectedFigureIds) {
            if (!key.findFigure(id))
                continue;
            const std::vector<int> group = Utilities::attachmentGroupIds(key, id);
            grouped = grouped || group.size() >= 2;
            ids.insert(group.begin(), group.end());
        }
        return ids;
    };
    std::vector<int> shownClips;
    for (const int frame : selection.selectedFrames) {
        const Frame* key = keyOf(frame);
        if (!key)
            continue;
        const std::set<int> ids = savedIds(*key);
        for (const Figure& figure : key->figures)
            if (ids.contains(figure.id))
                for (const Segment& segment : figure.segments)
                    if (segment.segGroupId != -1 &&
                        std::find(shownClips.begin(), shownClips.end(), segment.segGroupId) ==
                            shownClips.end())
                        shownClips.push_back(segment.segGroupId);
    }
    // One clip alone saves the first frame that shows it, not every frame.
    std::vector<int> frames = selection.selectedFrames;
    if (shownClips.size() == 1 && !grouped) {
        const auto showing = std::find_if(frames.begin(), frames.end(), [&](int frame) {
            const Frame* key = keyOf(frame);
            return key &&
                   std::any_of(key->figures.begin(), key->figures.end(), [&](const Figure& figure) {
                       return std::any_of(figure.segments.begin(), figure.segments.end(),
                                          [&](const Segment& segment) {
                                              return segment.segGroupId == shownClips.front();
                                          });
                   });
        });
        if (showing != frames.end())
            frames = {*showing};
    }

    std::vector<Frame> itemFrames;
    std::vector<Group> clips;
    std::set<int> clipIds;
    for (const int frame : frames) {
        // A selected frame that is no key of the layer saves an empty frame.
        Frame saved;
        if (const Frame* key = keyOf(frame)) {
            const std::set<int> ids = savedIds(*key);
            for (const Figure& figure : key->figures) {
                if (!ids.contains(figure.id))
                    continue;
                Figure copy = figure;
                for (const Segment& segment : copy.segments)
                    if (segment.segGroupId != -1 && clipIds.insert(segment.segGroupId).second)
                        for (const Group& clip : m_hub.groups)
                            if (clip.id == segment.segGroupId)
                                clips.push_back(clip);
                if (copy.attachedFigure != -1 && !ids.contains(copy.attachedFigure)) {
                    copy.attachedFigure = -1;
                    copy.attachedSegment = -1;
                }
                saved.figures.push_back(std::move(copy));
            }
        }
        itemFrames.push_back(std::move(saved));
    }
    // Selected figures that no selected key holds would make an empty item.
    if (std::all_of(itemFrames.begin(), itemFrames.end(),
                    [](const Frame& frame) { return frame.figures.empty(); })) {
        m_hub.clips().showMessage(nothing);
        return QString();
    }
    std::vector<ImageGroup> groups;
    std::vector<Image> images;
    gatherItemContent(m_hub, itemFrames, clips, groups, images);
    for (const Group& clip : clips) {
        bool cycle = false;
        forEachSegment(clip.clipLayers, [&](const Segment& segment) {
            std::set<int> visited;
            cycle = cycle || (segment.segGroupId != -1 &&
                              clipReachesClip(segment.segGroupId, clip.id, visited, {}, clips));
        });
        if (cycle) {
            m_hub.clips().showMessage(
                QObject::tr("Can't save to the library: a clip contains itself or one of its "
                            "ancestors."));
            return QString();
        }
    }
    const QString file =
        saveItem(itemFrames, images, groups, clips, QString(), true, overwrite, path);
    if (file.isEmpty())
        return file;
    // Added again later, the same file finds these clips by their path.
    const QString canonical = QFileInfo(file).canonicalFilePath();
    for (Group& clip : m_hub.groups)
        if (std::find(shownClips.begin(), shownClips.end(), clip.id) != shownClips.end())
            clip.path = canonical;
    return file;
}
