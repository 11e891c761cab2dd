// Services of the export side that renders and the Director share.
#include "core/ExportServices.h"

#include "canvas/Viewer.h"
#include "core/DisplayService.h"
#include "core/Hub.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

QString withExportErrorDetails(const Viewer& viewer, const QString& message) {
    if (viewer.lastExportError.isEmpty())
        return message;
    return message + QStringLiteral("\n\nDetails:\n") + viewer.lastExportError;
}

int fileNumberWidth(int start, int count) {
    const qint64 last = std::max<qint64>(count >= 2 ? qint64(start) + count - 1 : start, 0);
    return std::max(4, int(QString::number(last).size()));
}

QString fileNumberText(int number, int width) {
    return QString::number(number).rightJustified(width, QLatin1Char('0'));
}

QString exportProjectName(const QString& projectPath) {
    if (projectPath.isEmpty() || projectPath == QLatin1String("Untitled"))
        return QStringLiteral("Untitled");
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

ExportRenderState::ExportRenderState(Hub& director)
    : m_director(director)
    , m_highQuality(director.display().highQuality) {
    director.display().highQuality = true;
    if (Viewer* viewer = director.viewer) {
        m_dimFills = viewer->translucentFigures;
        m_exportScale = viewer->exportScale;
    }
    // Frames show the full captured images, not their live-view copies.
    StopMotionSession* session = StopMotionSession::instance();
    if (director.stopMotion().stopMotionCaptureCount() >= 1 && session->preferLiveView()) {
        session->setPreferLiveView(false);
        m_liveViewSwitchedOff = true;
    }
}

ExportRenderState::~ExportRenderState() {
    m_director.display().highQuality = m_highQuality;
    if (Viewer* viewer = m_director.viewer) {
        viewer->translucentFigures = m_dimFills;
        viewer->setExportScale(m_exportScale);
    }
    if (m_liveViewSwitchedOff)
        StopMotionSession::instance()->setPreferLiveView(true);
}
