// Unsaved captures of a run that ended before they were saved, crashed or
// killed: offered at the next start, removed once recovered or declined.
#include "stopmotion/StopMotionService.h"

#include "core/Hub.h"
#include "core/RunFolders.h"
#include "stopmotion/StopMotionProjectFiles.h"
#include "stopmotion/StopMotionSession.h"
#include "widgets/ProjectPrompt.h"

#include <QDir>
#include <QDirIterator>

namespace {

int filesIn(const QString& folder) {
    int files = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++files;
    }
    return files;
}

} // namespace

void StopMotionService::offerCapturesOfEndedRuns() {
    for (const QString& folder : endedRunFolders(tempCaptureRoot())) {
        const int stills =
            int(QDir(folder + QStringLiteral("/Images")).entryList(QDir::Files).size());
        // A folder with nothing in it keeps no work.
        if (filesIn(folder) == 0) {
            removeEndedRunFolder(folder);
            continue;
        }
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Recover;
        prompt.title = tr("Unsaved Captures");
        prompt.text =
            tr("An earlier session ended before its captures were saved: %1 in %2.\n\n"
               "Recover them as this scene's Stop Motion layer, discard them, or decide at the "
               "next start?")
                .arg(stills == 1 ? tr("1 still") : tr("%1 stills").arg(stills),
                     QDir::toNativeSeparators(folder));
        const ProjectPromptAnswer answer = m_projectFiles.runProjectPrompt(prompt);
        // Recovered stills are copied into this scene's own folder first.
        if ((answer.choice == ProjectPromptAnswer::Save && rebuildStopMotionFrom(folder)) ||
            answer.choice == ProjectPromptAnswer::Discard)
            removeEndedRunFolder(folder);
    }
}
