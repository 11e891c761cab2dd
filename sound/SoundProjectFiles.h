#pragma once

#include "widgets/ProjectPrompt.h"

#include <QByteArray>
#include <QString>

// What the sound service asks of the project's files: the bytes of a sound
// the project keeps, and its messages shown through the prompts of saving and
// opening (which tests answer). The project file service implements it, so
// sound needs nothing of project/.
class SoundProjectFiles {
public:
    virtual ~SoundProjectFiles() = default;

    // Empty when neither memory nor the project file has them.
    virtual QByteArray soundAssetBytes(const QString& key) const = 0;
    virtual ProjectPromptAnswer runProjectPrompt(const ProjectPrompt& prompt) = 0;
};
