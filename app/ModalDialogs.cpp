/*
 * Runs a dialog with exec(), or, while an answerer is set, shows it, takes the answerer's result
 * and hides it again.
 */
#include "app/ModalDialogs.h"

#include <QDialog>

namespace {
ModalDialogAnswerer& answerer() {
    static ModalDialogAnswerer current;
    return current;
}
} // namespace

void setModalDialogAnswerer(ModalDialogAnswerer newAnswerer) {
    answerer() = std::move(newAnswerer);
}

int runModalDialog(QDialog& dialog) {
    if (answerer()) {
        dialog.show();
        const int result = answerer()(dialog);
        dialog.hide();
        return result;
    }
    return dialog.exec();
}
