/*
 * Gives the application its font, style, link colours and style sheet. applyProgramStyleAndLook
 * does the whole setup, while applyProgramLook repeats only the palette and sheet part.
 */
#include "app/ProgramLook.h"

#include "app/DimmedIconStyle.h"
#include "geometry/TextFigureFont.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>

namespace {

QFont loadInterFont() {
    for (const char* weight : {"Thin", "Regular", "Medium", "SemiBold", "Bold"})
        QFontDatabase::addApplicationFont(
            QStringLiteral(":/Resources/fonts/Inter-%1.ttf").arg(QLatin1String(weight)));
    substituteMissingTextFonts();
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

void applyProgramLook(QApplication& app) {
    // The styles' own link blue is unreadable on the dark panels.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Link, QColor(0xc3, 0x9b, 0xec));
    palette.setColor(QPalette::LinkVisited, QColor(0xa8, 0x6a, 0xdd));
    QApplication::setPalette(palette);
    QFile file(QStringLiteral(":/Resources/Dark.qss"));
    // If the sheet can't be opened, an empty one is set, which clears any earlier sheet and leaves
    // the bare style.
    app.setStyleSheet(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                     : QString());
}

void applyProgramStyleAndLook(QApplication& app) {
    QApplication::setFont(loadInterFont());
    // The application takes ownership of the style passed to it.
    QApplication::setStyle(new DimmedIconStyle(QStyleFactory::create(QStringLiteral("windows"))));
    // Runs after the style is set, because it starts from the palette then in force.
    applyProgramLook(app);
}
