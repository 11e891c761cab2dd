#include "library/LibraryService.h"

#include "core/Hub.h"
#include "library/ItemNameDialog.h"
#include "library/Library.h"

LibraryService::LibraryService(Hub& director)
    : DirectorService(director)
    , m_nameRunner(askItemName) {}

LibraryService::~LibraryService() = default;

void LibraryService::setNameRunner(NameRunner runner) {
    m_nameRunner = runner ? std::move(runner) : NameRunner(askItemName);
}

void LibraryService::setLibrary(Library* panel) {
    m_director.library = panel;
}

QString LibraryService::libraryFolder() const {
    if (!m_libraryFolder.isEmpty())
        return m_libraryFolder;
    return m_director.library ? m_director.library->userRoot() : userLibraryFolder();
}
