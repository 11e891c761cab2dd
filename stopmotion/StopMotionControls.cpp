#include "stopmotion/StopMotionControls.h"

#include "core/Commands.h"
#include "devices/Canon.h"
#include "stopmotion/StopMotion.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

StopMotionControls::StopMotionControls(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("StopMotionControls"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addStretch();
    for (const char* id :
         {"stopmotion_go_live", "stopmotion_capture", "stopmotion_delete_last_capture"}) {
        QAction* command = Commands::instance()->find(QString::fromLatin1(id));
        if (!command)
            continue;
        auto* button = new QToolButton(this);
        button->setDefaultAction(command);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        layout->addWidget(button);
    }
    layout->addStretch();
    setMinimumHeight(36);
}

StopMotionController::StopMotionController(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("StopMotionCapturePanel"));
    setMinimumWidth(300);
    setMaximumWidth(340);
    auto* layout = new QVBoxLayout(this);
    auto* cameraRow = new QHBoxLayout;
    cameraRow->addWidget(new QLabel(tr("Camera:"), this));
    m_cameraChoice = new QComboBox(this);
    m_cameraChoice->setObjectName(QStringLiteral("StopMotionCameraChoice"));
    cameraRow->addWidget(m_cameraChoice, 1);
    auto* refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("StopMotionRefreshCameras"));
    refresh->setText(tr("Refresh"));
    refresh->setToolTip(tr("Look for connected cameras again"));
    cameraRow->addWidget(refresh);
    layout->addLayout(cameraRow);
    m_cameraStatus = new QLabel(tr("Connect a camera to capture frames."), this);
    m_cameraStatus->setObjectName(QStringLiteral("StopMotionCameraStatus"));
    m_cameraStatus->setWordWrap(true);
    layout->addWidget(m_cameraStatus);
    m_liveView = new QLabel(this);
    m_liveView->setObjectName(QStringLiteral("StopMotionLiveViewPreview"));
    m_liveView->setAlignment(Qt::AlignCenter);
    m_liveView->setMinimumHeight(160);
    layout->addWidget(m_liveView);
    layout->addStretch();

    StopMotion* engine = StopMotion::instance();
    connect(refresh, &QToolButton::clicked, engine, &StopMotion::refreshCameraList);
    connect(engine, &StopMotion::updateCameraList, this, &StopMotionController::showCameraList);
    connect(m_cameraChoice, &QComboBox::activated, this, [this, engine](int index) {
        engine->selectCamera(m_cameraChoice->itemData(index).toString());
    });
    connect(engine, &StopMotion::liveViewImageChanged, this, &StopMotionController::showLiveView);
    connect(engine, &StopMotion::liveViewStopped, m_liveView, &QLabel::clear);
}

void StopMotionController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The camera search may take a moment: it runs once the panel is up.
    if (!m_listed) {
        m_listed = true;
        QTimer::singleShot(0, this, [] {
            Canon::instance().initializeSdk();
            StopMotion::instance()->refreshCameraList();
        });
    }
}

void StopMotionController::showCameraList(const QStringList& names, const QString& selected) {
    const QSignalBlocker blocker(m_cameraChoice);
    m_cameraChoice->clear();
    m_cameraChoice->setEnabled(!names.isEmpty());
    if (names.isEmpty()) {
        m_cameraChoice->addItem(tr("No camera found"));
        m_cameraStatus->setText(
            tr("No camera found. Connect a webcam or a DSLR and press Refresh."));
        return;
    }
    m_cameraChoice->addItem(tr("No camera"), QString());
    for (const QString& name : names)
        m_cameraChoice->addItem(name, name);
    m_cameraChoice->setCurrentIndex(std::max(0, m_cameraChoice->findData(selected)));
    m_cameraStatus->setText(tr("%n camera(s) found.", nullptr, int(names.size())));
}

void StopMotionController::showLiveView() {
    const QImage& picture = StopMotion::instance()->liveViewImage;
    if (picture.isNull())
        return;
    m_liveView->setPixmap(QPixmap::fromImage(picture.scaled(
        m_liveView->width(), m_liveView->height(), Qt::KeepAspectRatio, Qt::FastTransformation)));
}
