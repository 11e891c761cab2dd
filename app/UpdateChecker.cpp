/*
 * Checks for updates through one process-wide backend, configured at startup, asked on demand and
 * dropped at cleanup. By default it just points the user to the package manager; an address in the
 * environment selects one that fetches a feed over https, parses it for the highest build and
 * reports in a message box. The two functions handed to a backend may be called from its own
 * thread, so they copy a stored callable under a mutex and run it on the GUI thread.
 */
#include "app/UpdateChecker.h"

#include "geometry/Utilities.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <QXmlStreamReader>

#include <mutex>

namespace {

// The maker's feed and the public half of the key its releases are signed
// with; nothing here is secret.
constexpr char builtInAppcastUrl[] = "https://vexlora.org/appcast.xml";
constexpr char releaseSigningKey[] = "Vm94bG9yYSByZWxlYXNlIHNpZ25pbmcga2V5IDIwMjY=";
constexpr char companyName[] = "Vexlora";
constexpr char applicationName[] = "Vexlora";
constexpr char applicationVersion[] = "2.2.5";
constexpr int buildNumber = 20205;
// A feed is a short list; anything larger is not one.
constexpr qint64 maxFeedBytes = 1 << 20;

QString dialogTitle() {
    return QCoreApplication::translate("MainWindow", "Check for Updates");
}

// Linux installs come from the package manager: nothing is checked here,
// and the user is told where updates come from.
class PackageManagerUpdateBackend final : public UpdateBackend {
public:
    void setAppcastUrl(const QByteArray&) override {}
    void setEdDsaPublicKey(const QByteArray&) override {}
    void setAppDetails(const QString&, const QString&, const QString&) override {}
    void setAppBuildVersion(const QString&) override {}
    void setCanShutdownCallback(int (*)()) override {}
    void setShutdownRequestCallback(void (*)()) override {}
    void init() override {}
    void checkUpdateWithUi(QWidget* parent) override {
        QMessageBox::information(
            parent, dialogTitle(),
            QCoreApplication::translate(
                "MainWindow",
                "Vexlora %1 is installed. Updates arrive through your system's package "
                "manager; Vexlora does not check for them itself.")
                .arg(QLatin1String(applicationVersion)));
    }
    void cleanup() override {}
};

// Reads an appcast feed over https and names a newer version with its page.
// Nothing is downloaded or installed.
class AppcastUpdateBackend final : public UpdateBackend {
public:
    void setAppcastUrl(const QByteArray& url) override {
        m_url = QUrl::fromEncoded(url, QUrl::StrictMode);
    }
    void setEdDsaPublicKey(const QByteArray&) override {}
    void setAppDetails(const QString&, const QString&, const QString&) override {}
    void setAppBuildVersion(const QString& build) override { m_build = build.toInt(); }
    void setCanShutdownCallback(int (*)()) override {}
    void setShutdownRequestCallback(void (*)()) override {}
    void init() override {}

    void checkUpdateWithUi(QWidget* parent) override {
        if (!m_url.isValid() || m_url.scheme() != QLatin1String("https") || m_url.host().isEmpty()) {
            QMessageBox::warning(parent, dialogTitle(),
                                 QCoreApplication::translate(
                                     "MainWindow", "The update feed address must be an https "
                                                   "address; no check was made."));
            return;
        }
        if (!m_network)
            m_network = std::make_unique<QNetworkAccessManager>();
        QNetworkRequest request(m_url);
        // Redirects are followed, but one from https to http fails the request, so the scheme
        // check above also holds for where the feed finally comes from.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        // Fifteen seconds without data abort the request; finished still arrives and report shows
        // the error.
        request.setTransferTimeout(15000);
        QNetworkReply* reply = m_network->get(request);
        // The window may close before the answer arrives: the QPointer is then null and the box
        // opens without a parent. The build is copied, so the lambda does not depend on this
        // backend object.
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [reply, parent = QPointer<QWidget>(parent), build = m_build] {
                             // Deletion waits until control is back in the outer event loop, so
                             // the reply stays valid in report even while a message box runs a
                             // loop of its own.
                             reply->deleteLater();
                             report(parent, *reply, build);
                         });
    }

    void cleanup() override { m_network.reset(); }

private:
    static void report(QWidget* parent, QNetworkReply& reply, int build) {
        if (reply.error() != QNetworkReply::NoError) {
            QMessageBox::warning(parent, dialogTitle(),
                                 QCoreApplication::translate(
                                     "MainWindow", "Could not read the update feed: %1")
                                     .arg(reply.errorString()));
            return;
        }
        // Asking for one byte over the limit tells a full-size feed from an oversized one without
        // reading the rest: 1048576 bytes pass, 1048577 are refused.
        const QByteArray feed = reply.read(maxFeedBytes + 1);
        if (feed.size() > maxFeedBytes) {
            QMessageBox::warning(parent, dialogTitle(),
                                 QCoreApplication::translate(
                                     "MainWindow", "The update feed is too large to be one."));
            return;
        }
        const std::optional<AppcastRelease> release = newerAppcastRelease(feed, build);
        if (!release) {
            QMessageBox::information(
                parent, dialogTitle(),
                QCoreApplication::translate("MainWindow", "Vexlora %1 is the newest version.")
                    .arg(QLatin1String(applicationVersion)));
            return;
        }
        QMessageBox::information(
            parent, dialogTitle(),
            QCoreApplication::translate("MainWindow",
                                        "Vexlora %1 is available.\nInstall it through your "
                                        "package manager, or see %2")
                .arg(release->version, release->link.isEmpty()
                                           ? QStringLiteral("https://vexlora.org")
                                           : release->link));
    }

    QUrl m_url;
    int m_build = 0;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

std::mutex& callbackMutex() {
    static std::mutex mutex;
    return mutex;
}

struct UpdateCallbacks {
    std::function<bool()> canShutdown;
    std::function<void()> shutdownRequest;
};

UpdateCallbacks& callbacks() {
    static UpdateCallbacks stored;
    return stored;
}

std::unique_ptr<UpdateBackend>& backend() {
    static std::unique_ptr<UpdateBackend> current;
    return current;
}

} // namespace

// Stores the pointer and nothing more: a backend set after startUpdateChecker has run gets no
// address, details or init call.
void setUpdateBackend(std::unique_ptr<UpdateBackend> replacement) {
    backend() = std::move(replacement);
}

void startUpdateChecker() {
    const QByteArray override = qgetenv("ZELK_APPCAST_URL");
    if (!backend()) {
        if (override.isEmpty())
            backend() = std::make_unique<PackageManagerUpdateBackend>();
        else
            backend() = std::make_unique<AppcastUpdateBackend>();
    }
    UpdateBackend& updates = *backend();
    updates.setAppcastUrl(override.isEmpty() ? QByteArray(builtInAppcastUrl) : override);
    updates.setEdDsaPublicKey(QByteArray(releaseSigningKey));
    updates.setAppDetails(QString::fromLatin1(companyName), QString::fromLatin1(applicationName),
                          QString::fromLatin1(applicationVersion));
    updates.setAppBuildVersion(QString::number(buildNumber));
    updates.setCanShutdownCallback(&updaterCanShutdown);
    updates.setShutdownRequestCallback(&updaterShutdownRequest);
    updates.init();
    // Runs when the application object is destroyed. When main has already cleaned up, this second
    // call finds no backend and returns.
    qAddPostRoutine(&updaterCleanup);
}

// Empty functions clear the pair, which is how main detaches the window before destroying it.
void setUpdateCallbacks(std::function<bool()> canShutdown, std::function<void()> shutdownRequest) {
    const std::lock_guard lock(callbackMutex());
    callbacks().canShutdown = std::move(canShutdown);
    callbacks().shutdownRequest = std::move(shutdownRequest);
}

int updaterCanShutdown() {
    std::function<bool()> canShutdown;
    {
        // Copy under the lock, call after releasing it. Holding it through the blocking call below
        // could deadlock: this thread would wait for the GUI thread while that one waited for the
        // mutex in setUpdateCallbacks.
        const std::lock_guard lock(callbackMutex());
        canShutdown = callbacks().canShutdown;
    }
    if (!canShutdown)
        return 1;
    // A quitting program can no longer answer; waiting would never end.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || isApplicationQuitting())
        return 0;
    // A blocking queued call to the current thread would deadlock, so the GUI thread calls the
    // function directly.
    if (QThread::currentThread() == app->thread())
        return canShutdown() ? 1 : 0;
    // The lambda can write here by reference because this frame stays in place until it has run.
    bool answer = false;
    QMetaObject::invokeMethod(
        app, [&] { answer = canShutdown(); }, Qt::BlockingQueuedConnection);
    return answer ? 1 : 0;
}

void updaterShutdownRequest() {
    std::function<void()> shutdownRequest;
    {
        const std::lock_guard lock(callbackMutex());
        shutdownRequest = callbacks().shutdownRequest;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Unlike the shutdown question, this returns before the lambda runs, so the callable is
    // captured by value.
    QMetaObject::invokeMethod(
        app,
        [shutdownRequest] {
            if (shutdownRequest)
                shutdownRequest();
            else
                QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}

void checkForUpdatesWithUi(QWidget* parent) {
    if (backend())
        backend()->checkUpdateWithUi(parent);
}

void updaterCleanup() {
    if (!backend())
        return;
    // The backend stops its work while it still exists; only then is it destroyed.
    backend()->cleanup();
    backend().reset();
}

// Walks the feed once, collecting an item's fields and judging it at its end tag. For build 20205
// and items 20204, 20207 and 20206, the second is kept: 20204 is not above 20205, and 20206 is not
// above the raised mark of 20207. Of equal builds the first item stays.
std::optional<AppcastRelease> newerAppcastRelease(const QByteArray& feed, int currentBuild) {
    QXmlStreamReader xml(feed);
    std::optional<AppcastRelease> newest;
    int newestBuild = currentBuild;
    int itemBuild = 0;
    AppcastRelease item;
    // A build that is no integer, such as "2.2.6", leaves the number as it was, so an item with no
    // usable build stays at 0. An empty short version does not erase one already read.
    const auto takeVersion = [&](QStringView build, QStringView shortVersion) {
        bool ok = false;
        const int number = build.toInt(&ok);
        if (ok)
            itemBuild = number;
        if (!shortVersion.isEmpty())
            item.version = shortVersion.toString();
    };
    while (!xml.atEnd()) {
        xml.readNext();
        // The qualified name keeps the prefix, so "atom:link" is not taken for "link". It is a
        // view into the reader's current token: do not use it after readElementText, which moves
        // the reader on.
        const QStringView name = xml.qualifiedName();
        if (xml.isStartElement()) {
            if (name == u"item") {
                // Starting afresh also discards a channel link read before the first item.
                itemBuild = 0;
                item = {};
            } else if (name == u"enclosure") {
                const QXmlStreamAttributes attributes = xml.attributes();
                takeVersion(attributes.value(QStringLiteral("sparkle:version")),
                            attributes.value(QStringLiteral("sparkle:shortVersionString")));
            } else if (name == u"sparkle:version") {
                takeVersion(xml.readElementText(), {});
            } else if (name == u"sparkle:shortVersionString") {
                item.version = xml.readElementText().trimmed();
            } else if (name == u"link") {
                const QUrl link(xml.readElementText().trimmed());
                // Only a web page is ever shown; no other kind of address.
                if (link.scheme() == QLatin1String("https"))
                    item.link = link.toString();
            }
        } else if (xml.isEndElement() && name == u"item" && itemBuild > newestBuild) {
            newestBuild = itemBuild;
            if (item.version.isEmpty())
                item.version = QString::number(itemBuild);
            newest = item;
        }
    }
    // A feed cut short is an error as well, so even a complete item found before the break is
    // dropped.
    if (xml.hasError())
        return std::nullopt;
    return newest;
}
