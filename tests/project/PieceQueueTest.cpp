#include "project/PieceQueue.h"

#include <gtest/gtest.h>

#include <thread>

// A filler running ahead of a slow taker: every piece comes out once, in
// order with its mark, and the room handed back is filled again.
TEST(PieceQueue, HandsPiecesOverInOrderAndReusesTheirRoom) {
    PieceQueue queue(3, 1);
    std::thread filler([&queue] {
        for (int i = 0; i < 200 && queue.waitForRoom(); ++i) {
            QByteArray piece = queue.takeSpare();
            piece.resize(0);
            piece.append(QByteArray::number(i));
            queue.add({std::move(piece), i % 3 == 0});
        }
        queue.end();
    });
    PieceQueue::Piece piece;
    int next = 0;
    while (queue.take(piece)) {
        EXPECT_EQ(piece.bytes, QByteArray::number(next));
        EXPECT_EQ(piece.plain, next % 3 == 0);
        ++next;
        queue.giveBack(std::move(piece.bytes));
    }
    filler.join();
    EXPECT_EQ(next, 200);
    EXPECT_TRUE(queue.drained());
    EXPECT_FALSE(queue.tryTake(piece));

    PieceQueue spare(2, 1);
    const QByteArray room(64, 'x');
    spare.giveBack(room);
    EXPECT_TRUE(spare.takeSpare().isSharedWith(room));
    EXPECT_TRUE(spare.takeSpare().isEmpty());
}

// A taker that goes away releases a filler waiting for room; after the end a
// filler is refused room rather than made to wait.
TEST(PieceQueue, ClosingReleasesAWaitingFiller) {
    PieceQueue queue(1, 0);
    queue.add({QByteArray("full")});
    bool room = true;
    std::thread filler([&queue, &room] { room = queue.waitForRoom(); });
    queue.close();
    filler.join();
    EXPECT_FALSE(room);

    PieceQueue ended(1, 0);
    ended.add({QByteArray("last")});
    ended.end();
    EXPECT_FALSE(ended.waitForRoom());
    PieceQueue::Piece piece;
    EXPECT_TRUE(ended.take(piece));
    EXPECT_EQ(piece.bytes, QByteArray("last"));
    EXPECT_FALSE(ended.take(piece));
}
