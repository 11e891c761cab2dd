// The test-shot index as the capture panel reads it and the next test shot
// extends it, for every kept input: listed without a crash, and either
// extended with the new entry or left exactly as it was.
#include "stopmotion/TestShots.h"

#include "FuzzCorpus.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TestShotIndex, FuzzCorpusListsAndExtendsCleanly) {
    const auto inputs = fuzzCorpus("test_shots");
    ASSERT_FALSE(inputs.isEmpty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir folder;
        const QString root = folder.path() + QLatin1Char('/');
        for (const char* sub : {"Tests", "TestsThumbs"}) {
            QDir().mkpath(root + QLatin1String(sub));
            // The seeds' entries name shots 1 and 2; the new one is 3.
            for (const int n : {1, 3}) {
                QImage shot(8, 6, QImage::Format_RGB32);
                shot.fill(Qt::gray);
                ASSERT_TRUE(shot.save(root + QLatin1String(sub) + QLatin1Char('/') +
                                      testShotBaseName(QStringLiteral("shot"), n) +
                                      QStringLiteral(".jpg")));
            }
        }
        const QString index = root + QStringLiteral("Tests/shot_tests.xml");
        QFile file(index);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_EQ(listTestShots(root, QStringLiteral("shot")).size(), 2);

        const TestShotSettings webcam{{QStringLiteral("Webcam"), QStringLiteral("yes")},
                                      {QStringLiteral("CameraName"), QStringLiteral("Fake")},
                                      {QStringLiteral("CameraResolutionX"), QStringLiteral("64")},
                                      {QStringLiteral("CameraResolutionY"), QStringLiteral("48")}};
        if (appendTestShotEntry(index, testShotBaseName(QStringLiteral("shot"), 3), webcam)) {
            const QList<TestShot> shots = listTestShots(root, QStringLiteral("shot"));
            ASSERT_EQ(shots.size(), 2);
            EXPECT_EQ(shots[1].settings, QStringLiteral("Fake\nWidth: 64\nHeight: 48"));
        } else {
            EXPECT_EQ(fileBytes(index), bytes) << "a refused index is left as it was";
        }
        EXPECT_EQ(name.startsWith(QLatin1String("seed")), fileBytes(index).contains("Tshot_0003"))
            << "seeds are extended";
    }
}

} // namespace
