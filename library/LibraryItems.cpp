#include "core/Director.h"

#include "library/ItemNameDialog.h"
#include "library/Library.h"
#include "library/LibraryService.h"
#include "project/ProjectFileService.h"

#include <QDir>
#include <QFileInfo>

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

} // namespace

void LibraryService::saveClipItem(const Figure& host, const Group& clip) {
    std::vector<Group> clips{clip};
    std::set<int> clipIds{clip.id};
    for (std::size_t i = 0; i < clips.size(); ++i) {
        std::vector<int> shown;
        forEachSegment(clips[i].clipLayers, [&](const Segment& segment) {
            if (segment.segGroupId >= 0 && clipIds.insert(segment.segGroupId).second)
                shown.push_back(segment.segGroupId);
        });
        for (const int id : shown)
            for (const Group& nested : m_director.groups)
                if (nested.id == id)
                    clips.push_back(nested);
    }
    std::set<int> groupIds;
    for (const Group& gathered : clips)
        forEachSegment(gathered.clipLayers, [&groupIds](const Segment& segment) {
            if (segment.imageGroupId != -1)
                groupIds.insert(segment.imageGroupId);
        });
    std::vector<ImageGroup> groups;
    std::set<int> imageIds;
    for (const ImageGroup& group : m_director.imageGroups) {
        if (!groupIds.contains(group.groupId))
            continue;
        groups.push_back(group);
        imageIds.insert(group.imageIds.begin(), group.imageIds.end());
    }
    std::vector<Image> images;
    for (const Image& image : m_director.images)
        if (imageIds.contains(image.id))
            images.push_back(image);
    Frame frame;
    frame.figures.push_back(host);
    saveItem({frame}, images, groups, clips, QString(), true, false, QString());
}

QString LibraryService::saveItem(const std::vector<Frame>& frames, const std::vector<Image>& images,
                                 const std::vector<ImageGroup>& imageGroups,
                                 const std::vector<Group>& clips, QString name, bool addToPanel,
                                 bool overwrite, const QString& path) {
    QString folder;
    if (path.isEmpty()) {
        folder = libraryFolder();
        if (!QDir().mkpath(folder))
            return QString();
        if (name.isEmpty())
            name = m_nameRunner(tr("Choose a Name"), tr("Name: "));
    } else {
        folder = QFileInfo(path).absolutePath();
        name = QFileInfo(path).completeBaseName();
    }
    // A typed name stays inside the folder.
    if (name.isEmpty() || (path.isEmpty() && !isValidItemName(name)))
        return QString();
    const auto fileFor = [&folder](const QString& base) {
        return QDir(folder).filePath(base + QStringLiteral(".vxlib"));
    };
    QString file = fileFor(name);
    const bool existed = QFileInfo::exists(file);
    if (existed && !overwrite) {
        for (int n = 2; QFileInfo::exists(file); ++n)
            file = fileFor(name + QStringLiteral("_%1").arg(n));
    }
    if (!m_director.projectFiles().saveItemToFile(frames, images, imageGroups, clips, file))
        return QString();
    if (addToPanel && !(existed && overwrite) && m_director.library)
        m_director.library->addLibraryFile(file);
    return file;
}
