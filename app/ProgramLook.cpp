#include "app/ProgramLook.h"

#include <QApplication>
#include <QFile>
#include <QPalette>

void applyProgramLook(QApplication& app) {
    // The styles' own link blue is unreadable on the dark panels.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Link, QColor(0xc3, 0x9b, 0xec));
    palette.setColor(QPalette::LinkVisited, QColor(0xa8, 0x6a, 0xdd));
    QApplication::setPalette(palette);
    QFile file(QStringLiteral(":/Resources/Dark.qss"));
    app.setStyleSheet(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                     : QString());
}
