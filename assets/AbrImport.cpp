#include "assets/AbrImport.h"

#include <QObject>

PackImportResult importAbrFile(const QString&, BrushLibrary&) {
    PackImportResult result;
    result.errorMessage = QObject::tr("Photoshop brush files (.abr) cannot be imported yet.");
    return result;
}
