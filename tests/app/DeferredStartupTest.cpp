#include "app/MainWindow.h"
#include "app/ModalDialogs.h"
#include "canvas/Viewer.h"
#include "geometry/Utilities.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(DeferredStartup, CanvasHasOpenGL32UnderMesa)
{
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QString reason;
    EXPECT_TRUE(Viewer::checkOpenGLSupport(window.viewer(), &reason)) << reason.toStdString();
}

TEST(DeferredStartup, SkipsStartupFlowWhenAlreadyQuitting)
{
    int dialogs = 0;
    setModalDialogAnswerer([&dialogs](QDialog&) { return ++dialogs, 0; });
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    setApplicationQuitting(true);
    window.runDeferredStartup();
    EXPECT_FALSE(window.startupFlowRan());

    setApplicationQuitting(false);
    window.runDeferredStartup();
    EXPECT_TRUE(window.startupFlowRan());
    EXPECT_EQ(dialogs, 1) << "the start-up dialog";
    setModalDialogAnswerer(nullptr);
}

TEST(DeferredStartup, ViewerWithoutContextReportsWhy)
{
    Viewer viewer; // never shown: no context yet
    QString reason;
    EXPECT_FALSE(Viewer::checkOpenGLSupport(&viewer, &reason));
    EXPECT_EQ(reason, QStringLiteral("No OpenGL context is available."));
}

} // namespace
