/*
 * Shows the one modal dialog that a prompt's kind asks for and waits for the user, so the caller
 * gets a finished answer back. Each kind fills at most one field of it: a path or a choice.
 */
#include "project/ProjectPrompt.h"

#include <QFileDialog>
#include <QMessageBox>

ProjectPromptAnswer showProjectPrompt(QWidget* parent, const ProjectPrompt& prompt) {
    ProjectPromptAnswer answer;
    switch (prompt.kind) {
    case ProjectPrompt::SavePath:
        // Cancelling the dialog gives an empty path.
        answer.path = QFileDialog::getSaveFileName(parent, prompt.title, prompt.folder, prompt.filter);
        break;
    case ProjectPrompt::OpenPath:
        answer.path = QFileDialog::getOpenFileName(parent, prompt.title, prompt.folder, prompt.filter);
        break;
    case ProjectPrompt::SaveChanges: {
        const auto button = QMessageBox::question(
            parent, prompt.title, prompt.text,
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        // Closing the box or pressing Escape counts as the Cancel button, so anything but Save or
        // Discard ends as Cancel.
        answer.choice = button == QMessageBox::Save      ? ProjectPromptAnswer::Save
                        : button == QMessageBox::Discard ? ProjectPromptAnswer::Discard
                                                         : ProjectPromptAnswer::Cancel;
        break;
    }
    case ProjectPrompt::Warning:
        QMessageBox::warning(parent, prompt.title, prompt.text);
        break;
    case ProjectPrompt::Information:
        QMessageBox::information(parent, prompt.title, prompt.text);
        break;
    }
    return answer;
}
