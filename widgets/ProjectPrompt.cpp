/*
 * Shows one modal dialog chosen by the prompt's kind and folds its result into a
 * ProjectPromptAnswer. The answer starts as an empty path with Cancel; the file dialogs fill only
 * the path, the questions only the choice and the two messages neither, so a caller must read the
 * field that fits the kind.
 */
#include "widgets/ProjectPrompt.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

ProjectPromptAnswer showProjectPrompt(QWidget* parent, const ProjectPrompt& prompt) {
    ProjectPromptAnswer answer;
    switch (prompt.kind) {
    case ProjectPrompt::SavePath:
        answer.path =
            QFileDialog::getSaveFileName(parent, prompt.title, prompt.folder, prompt.filter);
        break;
    case ProjectPrompt::OpenPath:
        answer.path =
            QFileDialog::getOpenFileName(parent, prompt.title, prompt.folder, prompt.filter);
        break;
    case ProjectPrompt::SaveChanges: {
        const auto button = QMessageBox::question(
            parent, prompt.title, prompt.text,
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        // Whatever is not Save or Discard, such as closing the box with Escape, counts as Cancel.
        answer.choice = button == QMessageBox::Save      ? ProjectPromptAnswer::Save
                        : button == QMessageBox::Discard ? ProjectPromptAnswer::Discard
                                                         : ProjectPromptAnswer::Cancel;
        break;
    }
    case ProjectPrompt::Recover: {
        QMessageBox box(QMessageBox::Question, prompt.title, prompt.text, QMessageBox::NoButton,
                        parent);
        QPushButton* recover = box.addButton(QMessageBox::tr("Recover"), QMessageBox::AcceptRole);
        QPushButton* discard =
            box.addButton(QMessageBox::tr("Discard"), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::tr("Later"), QMessageBox::RejectRole);
        box.exec();
        // The box is on the stack and owns its buttons, so the pointers are compared before it
        // goes out of scope. Later, or closing the box, ends up as Cancel.
        answer.choice = box.clickedButton() == recover   ? ProjectPromptAnswer::Save
                        : box.clickedButton() == discard ? ProjectPromptAnswer::Discard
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
