// Services of the export side that renders and the Director share.
#include "core/ExportServices.h"

#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/ImportExportService.h"
#include "core/OffscreenRender.h"
#include "core/StopMotionServices.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

QString appendRenderErrorDetails(const QString& details, const QString& message) {
    if (details.isEmpty())
        return message;
    return message + QStringLiteral("\n\nDetails:\n") + details;
}

int fileNumberWidth(int start, int count) {
    // Widening to 64 bits before the addition keeps a start near the int limit from overflowing.
    // With start 9990 and count 20 the last number is 10009, so the width is 5; with start 1 and
    // count 100 it is 100, and the minimum of 4 applies.
    const qint64 last = std::max<qint64>(count >= 2 ? qint64(start) + count - 1 : start, 0);
    return std::max(4, int(QString::number(last).size()));
}

QString fileNumberText(int number, int width) {
    return QString::number(number).rightJustified(width, QLatin1Char('0'));
}

QString exportProjectName(const QString& projectPath) {
    if (projectPath.isEmpty() || projectPath == QLatin1String("Untitled"))
        return QStringLiteral("Untitled");
    // Only the part before the first dot is kept: walk.v2.abc gives walk. A file name that begins
    // with a dot leaves nothing and becomes Untitled.
    const QString name = QFileInfo(projectPath).fileName().section(QLatin1Char('.'), 0, 0);
    return name.isEmpty() ? QStringLiteral("Untitled") : name;
}

void showExportCompleted(QWidget* parent, const QString& title, const QString& text,
                         const QString& path) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::NoButton, parent);
    box.setInformativeText(QDir::toNativeSeparators(path));
    QPushButton* show = box.addButton(QObject::tr("Show in Folder"), QMessageBox::ActionRole);
    box.addButton(QMessageBox::Ok);
    box.exec();
    if (box.clickedButton() == show)
        openInFileBrowser(path);
}

void openInFileBrowser(const QString& path) {
    const QFileInfo info(path);
    QString folder;
    if (info.isDir())
        folder = info.absoluteFilePath();
    else if (QFileInfo(info.absolutePath()).isDir())
        folder = info.absolutePath();
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// The old quality flag is read in the initialiser list, before the body overwrites it.
ExportRenderState::ExportRenderState(Hub& hub)
    : m_hub(hub)
    , m_highQuality(hub.display().highQuality) {
    hub.display().highQuality = true;
    if (const OffscreenRender* render = hub.exports().offscreen())
        m_exportScale = render->exportScale();
    // Frames show the full captured images, not their live-view copies.
    StopMotionServices& stopMotion = stopMotionServices();
    // The member flag records that this object made the switch, so a live view that was already
    // off is not turned on afterwards.
    if (stopMotion.stopMotionCaptureCount() >= 1 && stopMotion.preferLiveView()) {
        stopMotion.setPreferLiveView(false);
        m_liveViewSwitchedOff = true;
    }
}

// Runs on early returns and exceptions too. Nested objects unwind in reverse: the inner one puts
// back true, the outer one the value from before both.
ExportRenderState::~ExportRenderState() {
    m_hub.display().highQuality = m_highQuality;
    if (OffscreenRender* render = m_hub.exports().offscreen())
        render->setExportScale(m_exportScale);
    if (m_liveViewSwitchedOff)
        stopMotionServices().setPreferLiveView(true);
}
