#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Every standard path of these tests lies in Qt's test folders, so the
// Director's cache clearing can only ever reach a test cache.
class CoreTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override { QStandardPaths::setTestModeEnabled(true); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new CoreTestEnvironment);

} // namespace
