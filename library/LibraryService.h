#pragma once

#include "core/DirectorService.h"

// Library items.
class LibraryService : public DirectorService {
    Q_OBJECT

public:
    explicit LibraryService(Director& director);
    ~LibraryService() override;

    // ---- Figure, segment and style commands --------------------------------------------------
    // The selection as a library item; an empty name takes the next free
    // "Figure %1". False, with a message, when nothing was stored.
    void saveToLibraryCommand(bool ignore = false);
    bool saveToLibrary(const QString& name);

public:
    void setLibrary(Library* panel);
};
