#pragma once

#include "../HubTestSupport.h"

#include "core/frames/PlaybackService.h"
#include "stopmotion/CaptureStore.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"

#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <QTemporaryDir>

// Bands of colour, so that a frame and its copies can be told apart.
QImage testFrame(QSize size, QRgb tint);

// A saved project whose webcam delivers live frames: every capture goes
// through the engine, the session and the Director as in the program.
class CaptureTest : public HubTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Live view of a webcam showing the frame.
    void goLive(const QImage& frame);
    void shoot(int times = 1);
    int captureLayer() const;
    std::vector<int> captureKeys() const;
    QString capturePath(int kind, const QString& name) const;

    StopMotion* engine = nullptr;
    StopMotionSession* session = nullptr;
    QTemporaryDir folder;
    QStringList warnings;
    QList<ProjectPrompt> prompts;
    MessageRunner keptRunner;
};
