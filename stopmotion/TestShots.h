#pragma once

#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QStringList>

// Test shots check the light and the camera's settings without adding a
// frame: pictures in the capture folder's "Tests", thumbnails in
// "TestsThumbs" and an index "<prefix>_tests.xml" of the settings each was
// taken with.

using TestShotSettings = QList<QPair<QString, QString>>;

struct TestShot {
    QString imagePath;
    QPixmap thumbnail;
    // The settings as the panel shows them, one per line.
    QString settings;
};

// One past the highest number of a "<prefix>_<n>.jpg" in the folder, the
// prefix and suffix matched without regard to case; 0 when none.
int nextTestShotNumber(const QString& testsFolder, const QString& prefix);
// "<prefix>_<n>" with n at least four digits.
QString testShotBaseName(const QString& prefix, int number);
// Adds one entry named "T" + base name to the index, creating it when
// missing; the file is replaced whole, never half written. False, leaving
// the index as it was, when the index cannot be read or written.
bool appendTestShotEntry(const QString& indexPath, const QString& baseName,
                         const TestShotSettings& settings);
// The tests that have a thumbnail, with their settings from the index.
QList<TestShot> listTestShots(const QString& captureRoot, const QString& prefix);
// The settings text of one entry: the webcam's size, or the DSLR's settings.
QString testShotSettingsText(const TestShotSettings& settings);
