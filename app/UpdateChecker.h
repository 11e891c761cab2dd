#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// What checks for new versions of the program. Its callbacks may arrive on
// its own thread.
class UpdateBackend {
public:
    virtual ~UpdateBackend() = default;
    virtual void setAppcastUrl(const QByteArray& url) = 0;
    virtual void setEdDsaPublicKey(const QByteArray& base64Key) = 0;
    virtual void setAppDetails(const QString& company, const QString& application,
                               const QString& version) = 0;
    virtual void setAppBuildVersion(const QString& build) = 0;
    // Non-zero from the callback means yes.
    virtual void setCanShutdownCallback(int (*callback)()) = 0;
    virtual void setShutdownRequestCallback(void (*callback)()) = 0;
    virtual void init() = 0;
    // The interactive check the user asked for.
    virtual void checkUpdateWithUi(QWidget* parent) = 0;
    // Stops the backend's work; no callback arrives afterwards.
    virtual void cleanup() = 0;
};

// Replaces the backend startUpdateChecker configures; without one it picks
// the package-manager backend, or the feed backend when "ZELK_APPCAST_URL"
// names an address.
void setUpdateBackend(std::unique_ptr<UpdateBackend> backend);

// Configures and starts the backend once: feed address, key, details, build,
// the two callbacks, then init.
void startUpdateChecker();
// The callables the backend's questions reach on the GUI thread; empty ones
// answer yes and quit directly.
void setUpdateCallbacks(std::function<bool()> canShutdown, std::function<void()> shutdownRequest);
// Given to the backend: may the program shut down for an installation?
// Blocks the calling thread until the GUI thread has answered; no without
// asking once the program is quitting.
int updaterCanShutdown();
// Given to the backend: shut down now. Queued to the GUI thread, not awaited.
void updaterShutdownRequest();
void checkForUpdatesWithUi(QWidget* parent);
// Stops and drops the backend; safe to call more than once.
void updaterCleanup();

// The newest item of an appcast feed, when it is newer than the build.
struct AppcastRelease {
    QString version;
    QString link;
};
std::optional<AppcastRelease> newerAppcastRelease(const QByteArray& feed, int currentBuild);
