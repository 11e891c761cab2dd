// The library service is made here, with its item-name dialog and folder;
// saving and placing items live in the library's other sources.
#include "library/LibraryService.h"

#include "core/Hub.h"
#include "library/ItemNameDialog.h"
#include "library/Library.h"

LibraryService::LibraryService(Hub& hub)
    : HubService(hub)
    , m_nameRunner(askItemName) {}

LibraryService::~LibraryService() = default;

void LibraryService::setNameRunner(NameRunner runner) {
    m_nameRunner = runner ? std::move(runner) : NameRunner(askItemName);
}

void LibraryService::setLibrary(Library* panel) {
    m_hub.library = panel;
}

QString LibraryService::libraryFolder() const {
    if (!m_libraryFolder.isEmpty())
        return m_libraryFolder;
    return m_hub.library ? m_hub.library->userRoot() : userLibraryFolder();
}
