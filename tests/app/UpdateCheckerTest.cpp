/*
 * Checks the update checker from both sides: what it tells its backend at start, and how it
 * answers when the backend calls back from a foreign thread. The fixture installs a recording
 * backend before each of its tests; startUpdateChecker hands that backend two plain function
 * pointers, which the tests then call from std::thread. The tests outside the fixture remove the
 * backend and read the message box of a manual check instead, or feed appcast XML straight to the
 * parser. Feed variable, backend, callables and quitting flag are shared by the whole process, so
 * each test has to leave them reset.
 */
#include "app/UpdateChecker.h"
#include "FuzzCorpus.h"
#include "geometry/Utilities.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

namespace {

// Records what the program asks of the backend and asks back from its own
// thread, as an update library does.
class FakeUpdateBackend final : public UpdateBackend {
public:
    // The list belongs to the fixture and is only referenced here, so the record, "cleanup"
    // included, stays readable when the backend is gone.
    explicit FakeUpdateBackend(QStringList& calls)
        : m_calls(calls) {}

    void setAppcastUrl(const QByteArray& url) override {
        m_calls << QStringLiteral("url ") + QString::fromUtf8(url);
    }
    void setEdDsaPublicKey(const QByteArray& key) override {
        // Records the decoded length, not the text: an Ed25519 public key is 32 bytes, so a key
        // cut short in its Base64 form shows up as a smaller number.
        m_calls << QStringLiteral("key %1").arg(QByteArray::fromBase64(key).size());
    }
    void setAppDetails(const QString& company, const QString& application,
                       const QString& version) override {
        m_calls << QStringLiteral("details %1 %2 %3").arg(company, application, version);
    }
    void setAppBuildVersion(const QString& build) override { m_calls << "build " + build; }
    void setCanShutdownCallback(int (*callback)()) override {
        canShutdown = callback;
        m_calls << QStringLiteral("can-shutdown");
    }
    void setShutdownRequestCallback(void (*callback)()) override {
        shutdownRequest = callback;
        m_calls << QStringLiteral("shutdown-request");
    }
    void init() override { m_calls << QStringLiteral("init"); }
    void checkUpdateWithUi(QWidget*) override { m_calls << QStringLiteral("check"); }
    void cleanup() override { m_calls << QStringLiteral("cleanup"); }

    // Plain function pointers carry no captures. Both stay null until startUpdateChecker has run,
    // so a test must start the checker before calling them.
    int (*canShutdown)() = nullptr;
    void (*shutdownRequest)() = nullptr;

private:
    QStringList& m_calls;
};

// The answer of the can-shutdown callback asked from another thread, with
// the GUI thread's event loop turning meanwhile.
int askFromWorker(int (*canShutdown)()) {
    // -1 means no answer yet. The callback must return something else, or the loop below never
    // ends. Atomic, as the worker writes it while this thread polls.
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = canShutdown(); });
    // The question is answered on this thread, so events must be processed before the join;
    // joining first would leave both threads waiting for each other.
    while (answer == -1)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    return answer;
}

class UpdateCheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<FakeUpdateBackend>(calls);
        // Taken before the move, which gives ownership away. The pointer is borrowed and must not
        // be used after updaterCleanup.
        fake = backend.get();
        setUpdateBackend(std::move(backend));
    }
    void TearDown() override {
        qunsetenv("ZELK_APPCAST_URL");
        // The callables capture locals of the test body by reference, and those are gone by now,
        // so they are dropped before the cleanup.
        setUpdateCallbacks({}, {});
        updaterCleanup();
        // Left set, the flag would make the next test's can-shutdown question come back 0.
        setApplicationQuitting(false);
    }

    QStringList calls;
    FakeUpdateBackend* fake = nullptr;
};

TEST_F(UpdateCheckerTest, StartsTheBackendInOrderWithTheFeedAddress) {
    struct Case {
        const char* environment; // null: unset
        QString url;
    };
    // An empty variable counts as unset: both give the built-in address, while a filled one
    // replaces it whole.
    const Case cases[] = {
        {nullptr, QStringLiteral("url https://vexlora.org/appcast.xml")},
        {"", QStringLiteral("url https://vexlora.org/appcast.xml")},
        {"https://example.org/feed.xml", QStringLiteral("url https://example.org/feed.xml")},
    };
    for (const Case& c : cases) {
        calls.clear();
        if (c.environment)
            qputenv("ZELK_APPCAST_URL", c.environment);
        else
            qunsetenv("ZELK_APPCAST_URL");
        startUpdateChecker();
        // Compared as a list, so the order counts: everything has to be set before init. In the
        // version pairs of these tests 2.2.5 goes with 20205 and 2.3.0 with 20300, two digits each
        // for the later parts.
        const QStringList expected{c.url,
                                   QStringLiteral("key 32"),
                                   QStringLiteral("details Vexlora Vexlora 2.2.5"),
                                   QStringLiteral("build 20205"),
                                   QStringLiteral("can-shutdown"),
                                   QStringLiteral("shutdown-request"),
                                   QStringLiteral("init")};
        EXPECT_EQ(calls, expected) << (c.environment ? c.environment : "unset");
    }
    checkForUpdatesWithUi(nullptr);
    updaterCleanup();
    updaterCleanup(); // the second finds no backend
    // Skips the seven start entries of the last case. Two cleanups leave one "cleanup" in the
    // record.
    EXPECT_EQ(calls.mid(7), (QStringList{"check", "cleanup"}));
}

TEST_F(UpdateCheckerTest, CallbacksFromTheBackendThreadRunOnTheGuiThread) {
    startUpdateChecker();
    // Nothing registered: yes, and the shutdown request quits directly.
    EXPECT_EQ(askFromWorker(fake->canShutdown), 1);

    Qt::HANDLE answeredOn = nullptr;
    bool answer = false;
    int shutdowns = 0;
    // Plain variables are enough for the captures, because the callables run on this same thread,
    // which the check of answeredOn confirms.
    setUpdateCallbacks(
        [&] {
            answeredOn = QThread::currentThreadId();
            return answer;
        },
        [&] { ++shutdowns; });
    // With no callable the answer was 1, so a 0 can only come from the registered one.
    EXPECT_EQ(askFromWorker(fake->canShutdown), 0);
    EXPECT_EQ(answeredOn, QThread::currentThreadId());
    answer = true;
    EXPECT_EQ(askFromWorker(fake->canShutdown), 1);

    // No events are processed during this join, so it returns only if the request does not wait
    // for the GUI thread.
    std::thread([&] { fake->shutdownRequest(); }).join();
    EXPECT_EQ(shutdowns, 0); // queued, not run on the backend's thread
    QApplication::processEvents();
    EXPECT_EQ(shutdowns, 1);

    // Once quitting the question is answered no without waiting.
    setApplicationQuitting(true);
    std::atomic<int> quittingAnswer{-1};
    // The callable would still say yes, so the 0 comes from the quitting flag. The bare join would
    // hang if the question were still passed to the GUI thread.
    std::thread([&] { quittingAnswer = fake->canShutdown(); }).join();
    EXPECT_EQ(quittingAnswer, 0);
}

TEST_F(UpdateCheckerTest, ShutdownWithoutCallablesQuits) {
    startUpdateChecker();
    // The request is made before any event loop runs. QCoreApplication::quit does nothing outside
    // a running loop, so the request has to sit in the queue until exec takes it up.
    std::thread([&] { fake->shutdownRequest(); }).join();
    // The queued request ends the event loop long before the guard would.
    bool timedOut = false;
    // Tells the two ways out apart: a quit makes exec return 0, the guard makes it return 1 after
    // five seconds instead of letting the test hang.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

// Starts the checker, asks it as the menu does and answers the message it
// shows; the message's text.
QString messageOfAManualCheck() {
    startUpdateChecker();
    QString shown;
    // Queued before the check, since the message box blocks that call until it is closed; the
    // timer fires inside the box's own event loop. With no box on screen the text stays empty and
    // the callers' contains checks fail.
    QTimer::singleShot(0, qApp, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    checkForUpdatesWithUi(nullptr);
    return shown;
}

// Without a backend an unset variable means there is no feed at all, unlike the fixture's case
// where the backend gets the built-in address. No fixture here, so the test cleans up itself.
TEST(UpdateChecker, WithoutAFeedThePackageManagerIsNamed) {
    setUpdateBackend(nullptr);
    qunsetenv("ZELK_APPCAST_URL");
    const QString shown = messageOfAManualCheck();
    EXPECT_TRUE(shown.contains(QStringLiteral("package manager"))) << shown.toStdString();
    updaterCleanup();
}

TEST(UpdateChecker, AFeedOtherThanHttpsIsRefusedUnread) {
    setUpdateBackend(nullptr);
    qputenv("ZELK_APPCAST_URL", "http://example.org/feed.xml");
    const QString shown = messageOfAManualCheck();
    EXPECT_TRUE(shown.contains(QStringLiteral("https"))) << shown.toStdString();
    qunsetenv("ZELK_APPCAST_URL");
    updaterCleanup();
}

TEST(UpdateChecker, AppcastNamesOnlyANewerRelease) {
    // Against build 20205 the first item is older, and the third, though newer, is below the
    // second's 20300. The number may stand in an element or in an enclosure attribute; both forms
    // occur here.
    const QByteArray feed = R"(<?xml version="1.0"?>
<rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
 <channel>
  <item><title>old</title><sparkle:version>20100</sparkle:version>
   <link>https://vexlora.org/old</link></item>
  <item><title>new</title><link>https://vexlora.org/2.3.0</link>
   <enclosure url="https://vexlora.org/x.exe" sparkle:version="20300"
              sparkle:shortVersionString="2.3.0"/></item>
  <item><title>odd</title><sparkle:version>20250</sparkle:version>
   <link>file:///etc/passwd</link></item>
 </channel>
</rss>)";
    const std::optional<AppcastRelease> newer = newerAppcastRelease(feed, 20205);
    ASSERT_TRUE(newer);
    // The release carries the readable short version, not the build number that was compared.
    EXPECT_EQ(newer->version, QStringLiteral("2.3.0"));
    EXPECT_EQ(newer->link, QStringLiteral("https://vexlora.org/2.3.0"));
    // Equal is not newer: 20300 against 20300 gives none.
    EXPECT_FALSE(newerAppcastRelease(feed, 20300));
    // The 9 is above 1 and already readable where the text breaks off, yet a feed that does not
    // parse to its end gives none.
    EXPECT_FALSE(newerAppcastRelease("<rss><item><sparkle:version>9", 1)); // truncated
}

// Every feed the fuzzer keeps reads to a release or none; the seeds name the
// ones they were written with.
TEST(UpdateChecker, FuzzCorpusFeedsReadToAReleaseOrNone) {
    const auto corpus = fuzzCorpus("update_feed");
    // An empty corpus would let the loop below pass without checking anything.
    ASSERT_FALSE(corpus.isEmpty());
    for (const auto& [name, feed] : corpus) {
        SCOPED_TRACE(name.toStdString());
        // Build 0 lets any positive version count as newer, while INT_MAX must leave none.
        const std::optional<AppcastRelease> release = newerAppcastRelease(feed, 0);
        EXPECT_FALSE(newerAppcastRelease(feed, INT_MAX));
        if (name == QLatin1String("seed-element-versions.xml")) {
            ASSERT_TRUE(release);
            EXPECT_EQ(release->version, QStringLiteral("2.4.0"));
            EXPECT_EQ(release->link, QStringLiteral("https://vexlora.org/2.4.0"));
        } else if (name == QLatin1String("seed-three-items.xml")) {
            ASSERT_TRUE(release);
            EXPECT_EQ(release->version, QStringLiteral("2.3.0"));
        } else if (name.startsWith(QLatin1String("seed-"))) {
            // A new seed that holds a release needs its own branch above, or it fails here. Files
            // without the seed- prefix get just the general checks.
            EXPECT_FALSE(release);
        }
        if (release) {
            EXPECT_TRUE(release->link.isEmpty() ||
                        release->link.startsWith(QLatin1String("https:")));
        }
    }
}

} // namespace
