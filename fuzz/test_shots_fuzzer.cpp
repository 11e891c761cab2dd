// The stop-motion test-shot index: listed beside a shot that has its
// thumbnail, as the capture panel lists it, then appended to, as the next
// test shot does.
#include "FuzzEnvironment.h"

#include "stopmotion/TestShots.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    static QTemporaryDir folder;
    static const QString root = [] {
        const QString made = folder.path() + QLatin1Char('/');
        QDir().mkpath(made + QStringLiteral("Tests"));
        QDir().mkpath(made + QStringLiteral("TestsThumbs"));
        QImage shot(8, 6, QImage::Format_RGB32);
        shot.fill(Qt::gray);
        shot.save(made + QStringLiteral("Tests/shot_0001.jpg"));
        shot.save(made + QStringLiteral("TestsThumbs/shot_0001.jpg"));
        return made;
    }();
    const QString index = root + QStringLiteral("Tests/shot_tests.xml");
    writeFuzzFile(index, fuzzInput(data, size));
    (void)listTestShots(root, QStringLiteral("shot"));
    appendTestShotEntry(index, testShotBaseName(QStringLiteral("shot"), 2),
                        {{QStringLiteral("ISO"), QStringLiteral("400")}});
    return 0;
}
