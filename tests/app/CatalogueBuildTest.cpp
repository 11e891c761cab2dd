#include "TestPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The build's step that makes an interface catalogue (resources/BuildCatalogue.cmake),
// run as the build runs it, in a folder of its own.
class CatalogueBuild : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(cmake.isEmpty()) << "cmake is not on PATH";
        ASSERT_TRUE(QFile::exists(lrelease)) << lrelease.toStdString();
    }

    QString catalogue() const { return dir.filePath(QStringLiteral("Vexlora_de.qm")); }

    // Runs the step with `tool` in lrelease's place; returns its exit code
    // (-1 when it did not finish) and keeps what it printed.
    int build(const QString& tool) {
        QProcess step;
        step.setProcessChannelMode(QProcess::MergedChannels);
        step.start(cmake,
                   {QStringLiteral("-DLRELEASE=") + tool,
                    QStringLiteral("-DSOURCE=" VEXLORA_SOURCE_DIR "/resources/i18n/Vexlora_de.ts"),
                    QStringLiteral("-DCATALOGUE=") + catalogue(), QStringLiteral("-P"),
                    QStringLiteral(VEXLORA_SOURCE_DIR "/resources/BuildCatalogue.cmake")});
        const bool finished = step.waitForFinished(60000);
        printed = QString::fromLocal8Bit(step.readAll()).toStdString();
        return finished && step.exitStatus() == QProcess::NormalExit ? step.exitCode() : -1;
    }

    // A stand-in for lrelease that runs `body` with lrelease's arguments
    // (-silent <ts> -qm <catalogue>).
    QString fakeLrelease(const QString& body) {
        const QString path = dir.filePath(QStringLiteral("fake-lrelease"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("#!/bin/sh\n%1\n").arg(body).toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir dir;
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    const QString lrelease =
        QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/lrelease");
    std::string printed;
};

TEST_F(CatalogueBuild, MakesACatalogueTheTranslatorReads) {
    ASSERT_EQ(build(lrelease), 0) << printed;
    QTranslator translator;
    ASSERT_TRUE(translator.load(catalogue()));
    EXPECT_EQ(translator.language().toStdString(), "de");
    EXPECT_EQ(translator.translate("MainWindow", "OpenGL Required").toStdString(),
              "OpenGL erforderlich");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("Vexlora_de.qm")});
}

// lrelease exits 0 when it could not write (a full disk leaves an empty file);
// what it wrote is refused and the catalogue already built stays whole.
TEST_F(CatalogueBuild, RefusesWhatIsNoWholeCatalogueAndKeepsTheOneBuilt) {
    ASSERT_EQ(build(lrelease), 0) << printed;
    const QByteArray whole = readAll(catalogue());
    ASSERT_GT(whole.size(), 40);
    const QString good = dir.filePath(QStringLiteral("good.qm"));
    ASSERT_TRUE(QFile::copy(catalogue(), good));

    const struct {
        const char* fault;
        QString body;
    } faults[] = {
        {"empty file, exit 0 (full disk)", QStringLiteral(": > \"$4\"")},
        {"nothing written, exit 0", QStringLiteral("exit 0")},
        {"whole catalogue, exit 1", QStringLiteral("cp '%1' \"$4\"; exit 1").arg(good)},
        {"not a catalogue", QStringLiteral("echo 'not a catalogue at all' > \"$4\"")},
        {"cut in a block header", QStringLiteral("head -c 19 '%1' > \"$4\"").arg(good)},
        {"cut in a block",
         QStringLiteral("head -c %2 '%1' > \"$4\"").arg(good).arg(whole.size() - 3)},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.fault);
        EXPECT_NE(build(fakeLrelease(fault.body)), 0) << printed;
        EXPECT_NE(printed.find("Vexlora_de.qm"), std::string::npos) << printed;
        EXPECT_EQ(readAll(catalogue()), whole);
        EXPECT_FALSE(QFile::exists(catalogue() + QStringLiteral(".partial")));
    }
}

} // namespace
