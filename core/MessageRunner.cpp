/*
 * Blocks in a nested event loop until the user closes the box.
 */
#include "core/MessageRunner.h"

#include <QMessageBox>

void showPlainMessageBox(const QString& text, const QString& title) {
    QMessageBox box(title.isEmpty() ? QMessageBox::Information : QMessageBox::Warning, title, text,
                    QMessageBox::Ok);
    box.exec();
}
