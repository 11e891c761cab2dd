#pragma once

#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "model/Layer.h"

#include <QString>

#include <vector>

// Another project's content read to bring into the open scene.
struct ImportedScene {
    std::vector<Layer> layers;
    std::vector<Image> images;
    std::vector<ImageGroup> imageGroups;
    std::vector<Group> clips;
    // The file's own capture folder; empty when it names none.
    QString captureRoot;
};

// What the scene services ask of the project's files: the path the scene is
// saved under, the saves playback held back, a backup before a clip edit,
// the saved layers while a clip is edited, and another project read for
// import. The project file service implements it; the program's composition
// hands it over.
class SceneProjectFiles {
public:
    virtual QString getProjectPath() const = 0;
    // A new scene: no file yet, and no recovered path to confirm.
    virtual void forgetProjectPath() = 0;
    virtual bool saveAs() = 0;
    virtual void autosave() = 0;
    // A user save awaits its result.
    virtual bool saveInProgress() const = 0;
    // Waits for every save under way; the scene they read must stay till then.
    virtual void finishSaves() = 0;
    virtual const std::vector<Layer>& topLevelLayers() const = 0;
    // Runs the save, save as or autosave asked for while playback ran.
    virtual void runDeferredRequests() = 0;
    // False, having told the user why, when the file holds nothing to bring.
    virtual bool readImportedScene(const QString& path, ImportedScene& scene) = 0;

protected:
    ~SceneProjectFiles() = default;
};

SceneProjectFiles& sceneProjectFiles();
void setSceneProjectFiles(SceneProjectFiles* files);
