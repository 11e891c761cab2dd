#include "app/FeatureComposition.h"
#include "app/MainWindow.h"
#include "app/ProgramLook.h"
#include "app/QuitWatcher.h"
#include "app/Translations.h"
#include "app/UpdateChecker.h"
#include "core/Hub.h"
#include "core/ImportExportService.h"
#include "project/ProjectFileService.h"
#include "project/ProjectSaveThread.h"
#include "render/OpenGLProbe.h"
#include "render/StandaloneRender.h"
#include "stopmotion/CaptureFileWriter.h"

#include <QApplication>
#include <QLocale>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace {

void chooseLanguage(QApplication& app, QTranslator& translator) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                       QStringLiteral("Vexlora"));
    const QString language = settings.value(QStringLiteral("ui/language")).toString();
    if (loadInterfaceTranslation(translator, language, QLocale::system().uiLanguages()))
        app.installTranslator(&translator);
}

// Test hooks for the tests that run the program as a child process:
// "--test-autosave-interval=<ms>" autosaves at that interval instead of every
// five minutes; "--test-save-pause=<ms>" stops every save halfway through its
// file for that long, so that a test can kill the program mid-save.
void applyTestHooks(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        bool valid = false;
        const int ms = argument.section(QLatin1Char('='), 1).toInt(&valid);
        if (!valid || ms < 0)
            continue;
        if (name == QLatin1String("--test-autosave-interval") && ms > 0)
            Hub::instance()->projectFiles().autosaveTimer->start(ms);
        else if (name == QLatin1String("--test-save-pause"))
            setSavePauseForTesting(ms);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents);
    auto app = std::make_unique<QApplication>(argc, argv);
    installFeatureComposition();
    QCoreApplication::setApplicationName(QStringLiteral("Vexlora"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.2.5"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vexlora"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("vexlora.org"));

    auto translator = std::make_unique<QTranslator>();
    chooseLanguage(*app, *translator);

    applyProgramStyleAndLook(*app);

    // Without usable OpenGL the canvas cannot draw: say so before any GL widget
    // shows rather than fail inside one. The probe's driver load runs while the
    // window is built; a platform that makes no GL widget answers here.
    OpenGLProbeTask openGLProbe;
    QString openGLProblem;
    if (!openGLProbe.runsOnWorker() && !openGLProbe.wait(&openGLProblem)) {
        MainWindow::reportOpenGLRequired(nullptr, openGLProblem);
        return 1;
    }

    // Exports, thumbnails, previews and the bucket's mask render in a context
    // of their own, with or without the window.
    Hub* const renderHub = Hub::instance();
    auto render = std::make_unique<StandaloneRender>(renderHub);
    renderHub->exports().installRender(render.get());

    auto* quitWatcher = new QuitWatcher(app.get());
    app->installEventFilter(quitWatcher);

    auto window = std::make_unique<MainWindow>();
    MainWindow* target = window.get();
    setUpdateCallbacks([target] { return target->promptSaveBeforeUpdate(); },
                       [target] { target->quitForUpdate(); });
    if (!openGLProbe.wait(&openGLProblem)) {
        setUpdateCallbacks({}, {});
        window.reset();
        MainWindow::reportOpenGLRequired(nullptr, openGLProblem);
        return 1;
    }
    window->resize(1280, 800);
    window->showMaximized();
    QCoreApplication::processEvents();

    applyTestHooks(QCoreApplication::arguments());
    QTimer::singleShot(0, window.get(), &MainWindow::runDeferredStartup);

    const int result = app->exec();
    // A shot taken just before quitting lands on disk before the window goes.
    CaptureFileWriter::finishEveryWrite();

    // No update question may reach the window once it is gone.
    setUpdateCallbacks({}, {});
    updaterCleanup();
    // Teardown in the reverse order of creation; the window goes first.
    window.reset();
    renderHub->exports().installRender(nullptr);
    render.reset();
    translator.reset();
    app.reset();
    return result;
}
