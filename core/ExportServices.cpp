// Services of the export side that renders and the Director share.
#include "core/ExportServices.h"

#include "canvas/Viewer.h"
#include "core/Hub.h"
#include "core/ImportExportService.h"

QString withExportErrorDetails(const Viewer& viewer, const QString& message) {
    if (viewer.lastExportError.isEmpty())
        return message;
    return message + QStringLiteral("\n\nDetails:\n") + viewer.lastExportError;
}

// Linked image-sequence layers come with the import of image sequences; until
// then no layer links a sequence, so no image needs loading for a frame.
void ImportExportService::loadSequenceFrameImages(int) {}
