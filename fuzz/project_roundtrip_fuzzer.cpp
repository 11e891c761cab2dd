// Opens arbitrary bytes as a project through the Director, saves what opened
// and opens the saved file again. Opening must never change the file, and
// whatever opened must save into a file that opens.
#include "FuzzEnvironment.h"

#include "core/Director.h"
#include "project/ProjectFileService.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    static QTemporaryDir folder;
    static const QString opened = folder.filePath(QStringLiteral("opened.vxproj"));
    static const QString saved = folder.filePath(QStringLiteral("saved.vxproj"));
    Director* hub = Director::instance();
    ProjectFileService& files = hub->projectFiles();
    // Prompts answer at once: changes are discarded, saves go to `saved`.
    files.setProjectPromptRunner([](QWidget*, const ProjectPrompt& prompt) {
        ProjectPromptAnswer answer;
        answer.choice = ProjectPromptAnswer::Discard;
        if (prompt.kind == ProjectPrompt::SavePath)
            answer.path = saved;
        return answer;
    });
    const QByteArray bytes = fuzzInput(data, size);
    writeFuzzFile(opened, bytes);
    QFile::remove(saved);
    hub->modified = false;
    files.projectPath = QStringLiteral("Untitled");
    if (!files.openProject(opened))
        return 0;
    if (bytesOf(opened) != bytes)
        std::abort(); // opening wrote to the file
    if (!files.saveAs())
        std::abort();
    files.projectPath = QStringLiteral("Untitled");
    if (!files.openProject(saved))
        std::abort(); // a saved project that does not open again
    return 0;
}
