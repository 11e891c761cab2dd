// The frame strip finds a key's place, and the key at a place, from the
// order the layer keeps of its keys: every capture edit and its undo must
// leave that order as a walk over the keys finds it.
#include "CaptureSupport.h"

#include "core/Undo.h"
#include "core/frames/FrameService.h"

namespace {

class CaptureKeyOrder : public CaptureTest {
protected:
    void expectPlacesMatchKeys(const char* step) {
        const int layer = captureLayer();
        ASSERT_GE(layer, 0) << step;
        int index = 0;
        for (const auto& [key, frame] : hub->layers[std::size_t(layer)].frames) {
            EXPECT_EQ(hub->frames().keyIndexOf(layer, key), index) << step << ": " << key;
            EXPECT_EQ(hub->frames().keyAtIndex(layer, index), key) << step << ": " << index;
            ++index;
        }
    }
};

} // namespace

TEST_F(CaptureKeyOrder, PlacesFollowCapturesInsertedDeletedShiftedAndUndone) {
    goLive(testFrame({64, 36}, qRgb(200, 40, 40)));
    shoot(5);
    ASSERT_EQ(captureKeys().size(), 5u);
    expectPlacesMatchKeys("five captures");

    session->setCameraAt(2);
    shoot();
    ASSERT_EQ(captureKeys().size(), 6u);
    expectPlacesMatchKeys("a capture between two");

    ASSERT_TRUE(hub->stopMotion().deleteLastCapture());
    ASSERT_EQ(captureKeys().size(), 5u);
    expectPlacesMatchKeys("the last capture deleted");

    Undo::instance()->undoIt();
    ASSERT_EQ(captureKeys().size(), 6u);
    expectPlacesMatchKeys("the deletion undone");
    Undo::instance()->redo();
    ASSERT_EQ(captureKeys().size(), 5u);
    expectPlacesMatchKeys("the deletion redone");

    const int second = hub->frames().keyAtIndex(captureLayer(), 1);
    ASSERT_GE(second, 1);
    hub->frames().shiftLayerKeys(captureLayer(), 1, 3);
    expectPlacesMatchKeys("the keys after the first moved on");
    EXPECT_EQ(hub->frames().keyAtIndex(captureLayer(), 1), second + 3);
}
