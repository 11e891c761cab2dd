#pragma once

#include "widgets/ProjectPrompt.h"

#include <QString>

// What stop motion asks of the project's files: the project's path, next to
// which its captures are kept, a Save As for a scene that has none, and its
// questions shown through the prompts of saving and opening (which tests
// answer). The project file service implements it, so stop motion needs
// nothing of project/.
class StopMotionProjectFiles {
public:
    virtual ~StopMotionProjectFiles() = default;

    // "Untitled" or empty while the scene has never been saved.
    virtual QString getProjectPath() const = 0;
    // Asks for a path; true only when the file was written.
    virtual bool saveAs() = 0;
    virtual ProjectPromptAnswer runProjectPrompt(const ProjectPrompt& prompt) = 0;
};
