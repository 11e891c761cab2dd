#pragma once

#include "core/Director.h"
#include "core/ImportExportService.h"
#include "render/StandaloneRender.h"

// As the program does: exports, thumbnails and previews render in a context
// of their own (of `format`), installed while this lives. Made before the
// window, it goes after it.
class InstalledRender {
public:
    explicit InstalledRender(const QSurfaceFormat& format = CanvasTargets::surfaceFormat())
        : render(Director::instance(), format) {
        Director::instance()->exports().installRender(&render);
    }
    ~InstalledRender() { Director::instance()->exports().installRender(nullptr); }
    InstalledRender(const InstalledRender&) = delete;
    InstalledRender& operator=(const InstalledRender&) = delete;

    StandaloneRender render;
};
