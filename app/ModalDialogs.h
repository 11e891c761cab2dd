#pragma once

#include <functional>

class QDialog;

// Runs the shell's own modal dialogs (start-up, New Scene). Tests install an
// answerer that returns a result code, so that no dialog waits for a user.
using ModalDialogAnswerer = std::function<int(QDialog& dialog)>;

// A null answerer restores exec().
void setModalDialogAnswerer(ModalDialogAnswerer answerer);
int runModalDialog(QDialog& dialog);
