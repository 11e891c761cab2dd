#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every standard path of these tests lies in Qt's test folders or in a
// temporary home, so the Director's cache clearing, its backups and the
// folders recovered projects go to can only ever reach test files. (Qt's
// test mode leaves Documents and Desktop in the real home.)
class CoreTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        static QTemporaryDir home;
        if (home.isValid())
            qputenv("HOME", home.path().toLocal8Bit());
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new CoreTestEnvironment);

} // namespace
