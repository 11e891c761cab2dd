#include "assets/BrushCategories.h"

#include "brushes/BrushCatalogue.h"

#include <QObject>

QString brushDisplayName(int brushIndex) {
    if (brushIndex == 0)
        return QObject::tr("Ink");
    for (const QString& name : {stampDisplayName(brushIndex), userTileTextureName(brushIndex),
                                packBrushTextureName(brushIndex), projectStampName(brushIndex)})
        if (!name.isEmpty())
            return name;
    return brushTextureName(brushIndex);
}
