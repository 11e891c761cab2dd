/*
 * Tests drive the motion panel through widgets looked up at run time. The scripted backend goes in
 * before the base fixture sets up and comes out after it is torn down, with the camera switched
 * off first. openPanel supplies the panel that the static lookups search, and each lookup reports
 * a miss as null or false, leaving the assertion to the test.
 */
#pragma once

// The real window with a scripted webcam, and the motion panel opened from
// its "motion_capture" action.

#include "FakeCameras.h"
#include "app/MainWindowFixture.h"

#include "core/Commands.h"
#include "motion/MotionPanel.h"
#include "motion/MotionService.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

class MotionPanelTest : public MainWindowTest {
protected:
    void SetUp() override {
        QImage picture(320, 180, QImage::Format_RGB32);
        picture.fill(QColor(90, 120, 160));
        webcam = deskCam(picture);
        setWebcamBackend(webcam);
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        Hub::instance()->motion().setMotionCameraOn(false);
        MainWindowTest::TearDown();
        setWebcamBackend(nullptr);
    }

    static QAction* action(const char* id) {
        return Commands::instance()->find(QString::fromLatin1(id));
    }

    MotionPanel* openPanel() {
        action("motion_capture")->trigger();
        auto* panel = window->findChild<MotionPanel*>();
        // A failed expectation does not end the test, so the returned panel can be null and must
        // be checked before it is passed on.
        EXPECT_TRUE(panel && QTest::qWaitForWindowExposed(panel));
        return panel;
    }

    // The panel's button whose text starts with the text; the page
    // selector's buttons only through pageButton.
    static QToolButton* button(MotionPanel* panel, const QString& text) {
        for (QToolButton* found : panel->findChildren<QToolButton*>())
            if (found->isVisible() && found->text().startsWith(text) &&
                !found->property("motionPage").isValid())
                return found;
        return nullptr;
    }
    static QToolButton* pageButton(MotionPanel* panel, int page) {
        for (QToolButton* found : panel->findChildren<QToolButton*>())
            if (found->property("motionPage") == page)
                return found;
        return nullptr;
    }

    static bool statusReads(MotionPanel* panel, const QString& text) {
        // The whole text must match, and hidden labels of that object name are searched too.
        for (const QLabel* label : panel->findChildren<QLabel*>(QStringLiteral("MotionStatus")))
            if (label->text() == text)
                return true;
        return false;
    }

    std::shared_ptr<FakeWebcamBackend> webcam;
};
