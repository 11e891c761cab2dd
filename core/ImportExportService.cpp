// The import and export service is made here with the dialogs it asks
// through (runners a test replaces); the work lives in the
// ImportExportService*.cpp files by theme.
#include "core/ImportExportService.h"

#include "core/Hub.h"
#include "widgets/ImportScenePopup.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/VideoImportRangeDialog.h"

#include <QFileDialog>

namespace {

QString askProjectFile(const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(nullptr, title, folder, filter);
}

bool askImportChoice(int lastFrame, int& frame, int& importTo) {
    ImportScenePopup popup;
    popup.frameField->setRange(1, lastFrame);
    popup.frameField->setValue(frame);
    if (popup.exec() != QDialog::Accepted)
        return false;
    frame = popup.frame;
    importTo = popup.importTo;
    return true;
}

} // namespace

ImportExportService::ImportExportService(Hub& hub)
    : HubService(hub)
    , m_fileRunner(askProjectFile)
    , m_importChoiceRunner(askImportChoice)
    , m_videoRangeRunner(askVideoRange)
    , m_importMessageRunner(showPlainMessageBox) {}

ImportExportService::~ImportExportService() = default;

void ImportExportService::clearSceneState() {
    // A thumbnail asked for is of a key of the scene that is gone.
    pendingThumbnailFrame = -1;
}

void ImportExportService::setSceneImportRunners(FileRunner file, ImportChoiceRunner choice) {
    m_fileRunner = file ? std::move(file) : FileRunner(askProjectFile);
    m_importChoiceRunner = choice ? std::move(choice) : ImportChoiceRunner(askImportChoice);
}

void ImportExportService::setVideoRangeRunner(VideoRangeRunner runner) {
    m_videoRangeRunner = runner ? std::move(runner) : VideoRangeRunner(askVideoRange);
}

void ImportExportService::setImportMessageRunner(MessageRunner runner) {
    m_importMessageRunner = runner ? std::move(runner) : MessageRunner(showPlainMessageBox);
}
