#include "core/MessageRunner.h"

#include <QMessageBox>

void showPlainMessageBox(const QString& text) {
    QMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::Ok);
    box.exec();
}
