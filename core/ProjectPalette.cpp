#include "core/ProjectPalette.h"

#include <QCoreApplication>

ColorPalette& projectPalette() {
    static ColorPalette& palette = []() -> ColorPalette& {
        static ColorPalette created{QStringLiteral("project"),
                                    QCoreApplication::translate("Director", "Project Colors"),
                                    {},
                                    false};
        setDefaultLinkPalette(&created);
        return created;
    }();
    return palette;
}
