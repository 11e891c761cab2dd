#pragma once

#include "core/HubService.h"

#include <QImage>

#include <functional>

// Library items.
class LibraryService : public HubService {
    Q_OBJECT

public:
    explicit LibraryService(Hub& hub);
    // Its folder, panel and dialog are the user's, whatever scene is open.
    void clearSceneState() override {}
    ~LibraryService() override;

    // ---- Figure, segment and style commands --------------------------------------------------
    // The selected figures of the selected keys as a library item, with
    // the clips, image groups and images they need; the clips they show
    // are then linked to the file. Overwrite replaces an item of that name;
    // a path skips the name dialog. The file's path, or empty.
    void saveToLibraryCommand(bool ignore = false);
    QString saveToLibrary(bool overwrite, const QString& path);
    // Saves one frame holding the host figure, with the clip it shows and
    // what that clip nests, as a library item under a name the user gives.
    void saveClipItem(const Figure& host, const Group& clip);
    // The same for a clip of every layer's figures at the selected keys, or
    // at every key; the scene is left alone.
    void frameRangeMovieClip(bool ignore = false);
    void allFrameMovieClip(bool ignore = false);
    // Writes a library item (the frames as its keys, with the images, image
    // groups and clips given) and returns its path; empty when nothing was
    // written. An empty path names the item in the library folder after a
    // name the user gives; overwrite false numbers a name already taken.
    QString saveItem(const std::vector<Frame>& frames, const std::vector<Image>& images,
                     const std::vector<ImageGroup>& imageGroups, const std::vector<Group>& clips,
                     QString name, bool addToPanel, bool overwrite, const QString& path);
    // The icon of an item: its first frame's figures fitted on light grey
    // with the frame count, or, for an item that is one clip, that clip's
    // first frame with its length and the clip badge. Null without frames.
    QImage itemIcon(const std::vector<Frame>& frames, const std::vector<ImageGroup>& imageGroups,
                    const std::vector<Group>& clips) const;
    // Places a library item's frames on the current key and the keys after
    // it, the anchor figure at the scene point, merging its images, image
    // groups and clips with fresh ids. -1 for a missing or empty item, 0
    // when a clip of it would contain the clip being edited, else the last
    // figure id given out. "zelk" places the default figure.
    int addFigureFromLibrary(const QString& path, QPointF pos);
    // Asks for an item name (title, prompt); empty when cancelled. Tests
    // replace it; null restores the real dialog.
    using NameRunner = std::function<QString(const QString& title, const QString& prompt)>;
    void setNameRunner(NameRunner runner);
    // The folder items are saved to when no path is given.
    QString libraryFolder() const;
    void setLibraryFolder(const QString& folder) { m_libraryFolder = folder; }

    // The library panel asked where the user's items live.
    void setLibrary(Library* panel);

signals:
    // An item was written to the library folder: the panel lists it.
    void itemSaved(const QString& path);

private:
    NameRunner m_nameRunner;
    QString m_libraryFolder;
};
