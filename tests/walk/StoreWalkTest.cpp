// The user's stores across restarts and a second running copy on the same
// home, walked through the real window.
#include "RouteWalk.h"

#include "assets/UserStampStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Each copy imports a tile or stamp while the other runs: the other copy's
// import took the slot this copy's next import took too, and taking in the
// other's record put its picture over this copy's own (and a restart kept
// one of the two).
TEST_F(RouteWalk, TwoCopiesImportingTilesAndStampsKeepEach) {
    expectWalkPasses({
        {"importTile", 5, 6, 7, 8},
        {"otherCopyChangesStores", 13, 14, 15, 16},
        {"importTile", 25, 26, 27, 28},
        {"restart", 0, 0, 0, 0},
    }, "Tiles");
    // A stamp's slot follows the shipped packs' stamps, which a start
    // registers after the user's own.
    expectWalkPasses({
        {"importStamp", 1, 2, 3, 4},
        {"restart", 0, 0, 0, 0},
        {"otherCopyChangesStores", 13, 14, 15, 16},
        {"importStamp", 21, 22, 23, 24},
        {"restart", 0, 0, 0, 0},
    }, "Stamps");
}

// A stamp the store's save leaves out of its file: the next start has
// everything but that stamp.
TEST_F(RouteWalk, FindsAStampItsSaveDropped) {
    kinds.push_back({"stampDroppedOnSave", 1, 0, [](RouteWalk& walk, const WalkStep& step) {
                         walk.find("importStamp")->act(walk, step);
                         const QList<UserStamp>& stamps = Director::instance()->userStamps.stamps;
                         ASSERT_FALSE(stamps.isEmpty());
                         QFile file(userStampsFilePath());
                         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                         QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
                         QJsonArray kept;
                         for (const QJsonValue& entry : root.value("entries").toArray())
                             if (entry["id"].toString() != stamps.last().id)
                                 kept.append(entry);
                         root.insert("entries", kept);
                         file.resize(0);
                         file.write(QJsonDocument(root).toJson());
                     }});
    const std::vector<WalkStep> steps{
        {"draw", 100, 200, 300, 400},
        {"stampDroppedOnSave", 1, 2, 3, 4},
        {"nextFrame", 0, 0, 0, 0},
        {"restart", 0, 0, 0, 0},
    };
    const std::optional<WalkFailure> failure = walk(steps);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->check, "stores load what they saved");
    EXPECT_NE(failure->detail.find("stamps/"), std::string::npos) << failure->detail;
    EXPECT_NE(failure->detail.find("lost"), std::string::npos) << failure->detail;
    const std::vector<WalkStep> shortest = shrink(steps, *failure);
    ASSERT_EQ(shortest.size(), 2u) << asTest(shortest, *failure, "Shortest");
    EXPECT_EQ(shortest[0].kind, "stampDroppedOnSave");
    EXPECT_EQ(shortest[1].kind, "restart");
}
