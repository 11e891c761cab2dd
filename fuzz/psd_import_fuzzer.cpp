// The whole Photoshop import of the character workspace: the document read,
// every frame-group candidate chosen as frames, and the clips and parts
// built from it. Memory and time must follow the file's real pixels.
#include "FuzzEnvironment.h"

#include "core/Director.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "io/PsdDocument.h"
#include "io/PsdFrameGroupDialog.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("import.psd"));
    Director* hub = Director::instance();
    hub->clips().setMessageRunner([](const QString&, const QString&) {});
    setPsdFrameGroupRunner([](QWidget*, const PsdImportResult& result, const QString&,
                              std::vector<int>& framesFolders, std::map<int, std::vector<int>>&) {
        for (const PsdFolder& folder : result.folders)
            if (folder.offersFrames)
                framesFolders.push_back(folder.index);
        return true;
    });
    writeFuzzFile(path, fuzzInput(data, size));
    hub->characterCommands().importPhotoshopAsClips(path);
    hub->resetScene(1920, 1080);
    return 0;
}
