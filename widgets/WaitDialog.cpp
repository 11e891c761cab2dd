/*
 * Shows a one-label dialog and pumps events by hand, so that it is on screen before the caller
 * starts blocking work.
 */
#include "widgets/WaitDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

std::unique_ptr<QDialog> showWaitDialog(QWidget* parent, const QString& text) {
    if (!parent || !parent->isVisible())
        return nullptr;
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(dialog.get());
    layout->addWidget(new QLabel(text, dialog.get()));
    dialog->show();
    // Other pending events are delivered here too, so unrelated slots may run before this returns.
    QCoreApplication::processEvents();
    dialog->repaint();
    QCoreApplication::processEvents();
    return dialog;
}
