#pragma once

#include <QString>

#include <functional>

class QWidget;

// One question or message of saving and opening.
struct ProjectPrompt {
    enum Kind {
        SavePath,    // a file dialog for the file to write
        OpenPath,    // a file dialog for the file to read
        SaveChanges, // Save, Discard or Cancel, Save being the default
        Warning,     // a warning with an OK button
        Information, // a message with an OK button
        Recover,     // Recover (answered as Save), Discard or Later (Cancel)
    };
    Kind kind = Information;
    QString title;
    QString text;
    QString folder; // where a file dialog starts
    QString filter; // its file types
};

struct ProjectPromptAnswer {
    enum Choice { Save, Discard, Cancel };
    // The chosen file; empty when the dialog was cancelled.
    QString path;
    Choice choice = Cancel;
};

// Shows a prompt modally and returns the answer. The Director runs every
// prompt of saving and opening through one runner, which tests replace so
// that nothing blocks.
using ProjectPromptRunner =
    std::function<ProjectPromptAnswer(QWidget* parent, const ProjectPrompt& prompt)>;

// The real dialogs and message boxes.
ProjectPromptAnswer showProjectPrompt(QWidget* parent, const ProjectPrompt& prompt);
