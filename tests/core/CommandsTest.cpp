/*
 * Checks the command catalogue and the registry that finds actions and categories by command id.
 * The catalogue is examined as plain data; the other tests register actions in the one Commands
 * instance, which they all share. Each test owns its actions through a parent object, and
 * destroying that parent takes them out of the lookups again.
 */
#include "core/Commands.h"
#include "core/CommandCatalogue.h"

#include <QAction>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Registers every catalogue command the way the main window does, with the
// actions owned by a scratch parent so they disappear with the test.
std::unique_ptr<QObject> registerCatalogue() {
    // The caller has to hold on to the returned parent: letting it go destroys the actions, and
    // find() then returns null for their ids.
    auto owner = std::make_unique<QObject>();
    for (const CommandEntry& entry : commandCatalogue())
        Commands::instance()->registerAction(new QAction(owner.get()), entry.id, entry.category);
    return owner;
}

} // namespace

TEST(CommandCatalogue, IdsAreUniqueSnakeCaseWithKnownCategories) {
    // Accepts names such as pen_tool and change_all_cap_types2, but no capitals, no leading digit
    // and no doubled or trailing underscore.
    const QRegularExpression snakeCase(QStringLiteral("^[a-z][a-z0-9]*(_[a-z0-9]+)*$"));
    QSet<QString> seen;
    std::map<int, int> perCategory;
    for (const CommandEntry& entry : commandCatalogue()) {
        const QString id = QString::fromLatin1(entry.id);
        EXPECT_TRUE(snakeCase.match(id).hasMatch()) << entry.id;
        EXPECT_FALSE(seen.contains(id)) << "duplicate " << entry.id;
        seen.insert(id);
        ++perCategory[entry.category];
    }
    // The counts are fixed on purpose of comparison, so adding or moving a command means changing
    // its category here. They add up to the 272 distinct ids expected below.
    const std::map<int, int> expected{
        {PlaybackCategory, 60}, {EditingCategory, 90}, {DrawingCategory, 33}, {ViewCategory, 41},
        {FileCategory, 10},     {LibraryCategory, 3},  {SceneCategory, 28},   {OtherCategory, 7}};
    EXPECT_EQ(perCategory, expected);
    EXPECT_EQ(seen.size(), 272);
}

// The category is written as a plain number, so a reordering of the enumerators makes the table
// fail.
struct CategoryCase {
    const char* id;
    int category;
    const char* key;
};

class CommandCategories : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(CommandCategories, RegisteredActionCarriesIdAndCategory) {
    const auto owner = registerCatalogue();
    const CategoryCase c = GetParam();
    QAction* action = Commands::instance()->find(QString::fromLatin1(c.id));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->objectName(), QString::fromLatin1(c.id));
    // The category is kept in two places, as a property of the action and in the registry under
    // the id, and both must give the same answer.
    EXPECT_EQ(action->property(Commands::categoryProperty()), QVariant(c.category));
    EXPECT_EQ(Commands::instance()->categoryOf(QString::fromLatin1(c.id)), c.category);
    EXPECT_EQ(Commands::categoryKey(c.category), QString::fromLatin1(c.key));
}

// The rows cover each of the eight categories, 0 to 7, at least once.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandCategories,
    ::testing::Values(
        CategoryCase{"play", 0, "playback"},
        CategoryCase{"frame_ripple_retime_right", 0, "playback"},
        CategoryCase{"undo", 1, "editing"}, CategoryCase{"apply_rig_following", 1, "editing"},
        CategoryCase{"pen_tool", 2, "drawing"}, CategoryCase{"shape_heart", 2, "drawing"},
        CategoryCase{"zoom_in", 3, "view"}, CategoryCase{"stopmotion_path_circle", 3, "view"},
        CategoryCase{"save", 4, "file"}, CategoryCase{"import_to_library", 5, "library"},
        CategoryCase{"lip_sync", 6, "scene"}, CategoryCase{"save_timeline_action", 6, "scene"},
        CategoryCase{"change_all_cap_types2", 7, "other"}, CategoryCase{"settings", 7, "other"}));

TEST(Commands, UnknownAndCaseDifferingIdsFindNothing) {
    // With the catalogue registered, a miss below is due to the id and not to an empty registry.
    const auto owner = registerCatalogue();
    Commands* commands = Commands::instance();
    EXPECT_EQ(commands->find(QStringLiteral("no_such_command")), nullptr);
    EXPECT_EQ(commands->find(QStringLiteral("Play")), nullptr);
    EXPECT_EQ(commands->find(QStringLiteral("PEN_TOOL")), nullptr);
    // An unknown id is not an error: it counts as belonging to the "other" category.
    EXPECT_EQ(commands->categoryOf(QStringLiteral("no_such_command")), int(OtherCategory));
    EXPECT_EQ(commands->categoryOf(QStringLiteral("Play")), int(OtherCategory));
    // 8 and -1 lie just outside the valid range of 0 to 7 and fall back to the same key.
    EXPECT_EQ(Commands::categoryKey(8), QStringLiteral("other"));
    EXPECT_EQ(Commands::categoryKey(-1), QStringLiteral("other"));
}

TEST(Commands, KeepsRegistrationOrderAndFindsTheFirstOfADuplicate) {
    QObject owner;
    auto* first = new QAction(&owner);
    auto* second = new QAction(&owner);
    auto* duplicate = new QAction(&owner);
    Commands* commands = Commands::instance();
    // Other tests may have registered actions in the shared instance, so only what is added after
    // this count is compared.
    const qsizetype before = commands->allActions().size();
    // The id ending in b is registered before the one ending in a, so a list sorted by id would
    // differ from the expected order.
    commands->registerAction(first, "order_test_b", EditingCategory);
    commands->registerAction(second, "order_test_a", ViewCategory);
    commands->registerAction(duplicate, "order_test_b", SceneCategory);

    const QList<QAction*> all = commands->allActions();
    ASSERT_EQ(all.size(), before + 3);
    EXPECT_EQ(all.mid(before), (QList<QAction*>{first, second, duplicate}));
    // For a repeated id the two lookups differ: find() keeps to the first action, while the
    // category is that of the last registration.
    EXPECT_EQ(commands->find(QStringLiteral("order_test_b")), first);
    // The later registration replaces the stored category.
    EXPECT_EQ(commands->categoryOf(QStringLiteral("order_test_b")), int(SceneCategory));
}

TEST(Commands, DestroyedActionsDropOutOfLookups) {
    auto owner = std::make_unique<QObject>();
    Commands::instance()->registerAction(new QAction(owner.get()), "short_lived_command",
                                         OtherCategory);
    ASSERT_NE(Commands::instance()->find(QStringLiteral("short_lived_command")), nullptr);
    // Deleting the parent deletes the action without telling the registry directly. It must then
    // neither return the action nor leave a null in its list.
    owner.reset();
    EXPECT_EQ(Commands::instance()->find(QStringLiteral("short_lived_command")), nullptr);
    EXPECT_FALSE(Commands::instance()->allActions().contains(nullptr));
}
