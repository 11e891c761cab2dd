/*
 * Paints the timeline track into an image and samples single pixels to check what the different
 * rows draw. A test fills hub with keys, clips and a selection, calls paintTrack() and reads the
 * result through cell(image, frame, row, x, y), where x and y are offsets inside a cell 16 pixels
 * wide and 28 high. The image is a snapshot, so a change of selection or of expanded rows shows up
 * after another paintTrack(). Many checks compare channels by a margin instead of expecting an
 * exact colour, and timelineRowAt confirms the row kind where an expansion has shifted the rows.
 */
#include "SoundTracks.h"
#include "TimelinePaneSupport.h"

#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "fx/FxTypeRegistry.h"
#include "model/FigureFx.h"
#include "sound/SoundService.h"

namespace {

// Red leads green and blue by 140, so a bar blended from this colour still passes the margin of 40
// that separates it from the grey track.
const QColor layerRed(200, 60, 60);

// A plain channel sum from 0 to 765, enough to order two shades by lightness.
int brightness(const QColor& colour) {
    return colour.red() + colour.green() + colour.blue();
}

// Keys on layer 0 (painted red); figures in the keys named filled.
class TrackPaint : public TimelinePaneTest {
protected:
    // Replaces the keys of layer 0 and selects key 0, which is therefore painted in its selected
    // shade until a test changes the selection. The empty keys are written last, so a frame named
    // in both lists ends up empty. Scene tracks and further layers keep what they had.
    void setLayerKeys(std::initializer_list<int> filled, std::initializer_list<int> empty = {}) {
        Layer& layer = hub->layers.front();
        layer.color = layerRed;
        layer.frames.clear();
        for (int key : filled)
            layer.frames[key] = makeFrame({makeFigure(1)});
        for (int key : empty)
            layer.frames[key] = makeFrame();
        hub->selection().selectedFrames = {0};
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
    }
};

} // namespace

// Keys 0, 4 and 12 hold figures and 8 does not. Bars are expected in 0..4 and 4..8, because a span
// belongs to the key on its left: the empty key at 8 ends one span but starts none, and 12 has no
// key after it.
TEST_F(TrackPaint, LayerKeysShowTheirFillTheSelectionAndTheTweensOfFilledKeys) {
    setLayerKeys({0, 4, 12}, {8});
    QImage image = paintTrack();
    // lighter(120) turns (200, 60, 60) into about (240, 72, 72), while darker(130) gives about
    // (154, 46, 46), so the selected and the unselected key are far enough apart to tell.
    EXPECT_TRUE(near(cell(image, 0, 0, 6, 14), layerRed.lighter(120))) << "selected key";
    EXPECT_TRUE(near(cell(image, 4, 0, 6, 14), layerRed.darker(130))) << "filled key";
    const QColor empty = cell(image, 8, 0, 6, 14);
    EXPECT_GT(empty.blue(), empty.red() + 8) << "an empty key is grey-blue, not the layer's";
    for (int frame : {1, 3, 5, 7})
        EXPECT_GT(cell(image, frame, 0, 8, 13).red(), cell(image, frame, 0, 8, 13).green() + 40)
            << "tween bar at " << frame;
    for (int frame : {9, 11, 14})
        EXPECT_TRUE(isGrey(cell(image, frame, 0, 8, 13)))
            << "no bar after an empty key or past the end, frame " << frame;

    // The selection moves to the key at 4: its bar is drawn stronger.
    hub->playback().selectFrameAtIndex(1, false);
    image = paintTrack();
    EXPECT_TRUE(near(cell(image, 4, 0, 6, 14), layerRed.lighter(120)));
    EXPECT_TRUE(near(cell(image, 0, 0, 6, 14), layerRed.darker(130)));
    // Both pixels lie one frame after a filled key at the same offset, so the selection is what
    // makes the bar after 4 redder than the bar after 0.
    EXPECT_GT(cell(image, 5, 0, 8, 13).red(), cell(image, 1, 0, 8, 13).red());
}

TEST_F(TrackPaint, AClipOnlyChangeKeyIsADiamondWithItsSpanStartingUnderIt) {
    setLayerKeys({0, 12});
    Layer& layer = hub->layers.front();
    // Added after setLayerKeys, which clears the layer's frames. The key holds no figures, yet its
    // flag gives it a bar, unlike the plain empty key of the test above.
    layer.frames[6] = makeFrame();
    layer.frames[6].clipOnlyChange = true;
    const QImage image = paintTrack();
    // Raising the value of 200 by half overflows 255, and Qt takes the excess out of the
    // saturation, so the expected colour is a pale red of about (255, 121, 121).
    EXPECT_TRUE(near(cell(image, 6, 0, 8, 14), layerRed.lighter(150))) << "diamond centre";
    EXPECT_TRUE(isGrey(cell(image, 6, 0, 4, 5))) << "a diamond, not a full cell";
    EXPECT_GT(cell(image, 6, 0, 1, 13).red(), cell(image, 6, 0, 1, 13).green() + 40)
        << "its bar starts in its own cell";
}

TEST_F(TrackPaint, SceneRowsShowCameraBackgroundEffectAndWindKeys) {
    setLayerKeys({0, 10});
    PropKeyframes& tracks = hub->propKeyframes;
    // cameraKeyAt creates the key when it is absent, which is why the bare calls below are enough
    // to add one. The nonzero tweenType on key 2 produces the bar towards 6.
    tracks.cameraKeyAt(2).tweenType = 1;
    tracks.cameraKeyAt(6);
    tracks.backgroundKeyAt(0);
    tracks.windKeys[3] = WindKeyframe();
    tracks.fxStackAt(5);
    // Rows: 0 layer, 1 camera, 2 background, 3 effects, 4 sound.
    QImage image = paintTrack();
    const QColor camera = cell(image, 2, 1, 8, 14);
    EXPECT_GT(camera.green(), camera.red() + 50);
    EXPECT_GT(cell(image, 4, 1, 8, 13).green(), cell(image, 4, 1, 8, 13).red() + 30)
        << "the camera tweens from 2 to 6";
    EXPECT_TRUE(isGrey(cell(image, 7, 1, 8, 13))) << "nothing after the last camera key";
    EXPECT_GT(cell(image, 0, 2, 6, 14).red(), cell(image, 0, 2, 6, 14).blue() + 60)
        << "background key";
    EXPECT_GT(cell(image, 3, 3, 4, 5).blue(), cell(image, 3, 3, 4, 5).red() + 60)
        << "wind square in the effects row";
    EXPECT_GT(cell(image, 5, 3, 8, 14).red(), cell(image, 5, 3, 8, 14).green() + 60)
        << "scene-effect key";

    // Frame 6 becomes the selected cell while 2 stays unselected, so the two camera keys can be
    // compared within one image.
    hub->timelineCells().selectPropKeyCell(1, 6);
    image = paintTrack();
    EXPECT_GT(brightness(cell(image, 6, 1, 8, 14)), brightness(cell(image, 2, 1, 8, 14)) + 30)
        << "the selected camera key is lighter";

    // With the effects group open the wind keys have their own row.
    view->setSceneFxExpanded(true);
    image = paintTrack();
    // Row 4 was the sound row until the group opened. The assertion stops the test here if the
    // rows are not laid out as expected, since the pixels below would then belong to something
    // else.
    ASSERT_EQ(timelineRowAt(4, view.get()).kind, TimelineRowKind::Wind);
    EXPECT_TRUE(isGrey(cell(image, 3, 3, 4, 5))) << "no wind square while the Wind row shows";
    EXPECT_GT(cell(image, 3, 4, 8, 14).blue(), cell(image, 3, 4, 8, 14).red() + 60);
}

TEST_F(TrackPaint, OpacityKeysMarkACollapsedLayerAndFillTheOpacityRowWhenExpanded) {
    setLayerKeys({0, 10});
    Layer& layer = hub->layers.front();
    // fxKeys[...] inserts a default key. Key 2 is given a tween and key 6 is its end, so the
    // opacity row has a span to draw across frame 4.
    layer.fxKeys[2].stackTweenType = 1;
    layer.fxKeys[6];
    hub->selection().selectedFrames.clear();
    QImage image = paintTrack();
    // Offset 25 is in the bottom strip of the 28 pixel row, below the layer's own keys and bars.
    // Frame 3 stays grey there, so the strip marks keys and not the span between them.
    EXPECT_FALSE(isGrey(cell(image, 2, 0, 6, 25))) << "mark along the collapsed row";
    EXPECT_TRUE(isGrey(cell(image, 3, 0, 6, 25)));

    view->setLayerExpanded(0, true);
    image = paintTrack();
    ASSERT_EQ(timelineRowAt(1, view.get()).kind, TimelineRowKind::LayerOpacity);
    EXPECT_TRUE(isGrey(cell(image, 2, 0, 6, 25))) << "the expanded layer has a row for them";
    EXPECT_GT(cell(image, 2, 1, 8, 14).red(), cell(image, 2, 1, 8, 14).green() + 40);
    EXPECT_GT(cell(image, 4, 1, 8, 13).red(), cell(image, 4, 1, 8, 13).green() + 40)
        << "the key at 2 tweens to 6";
}

TEST_F(TrackPaint, AnEffectClipShowsItsBarKeysAndEasedSpans) {
    setLayerKeys({0, 10});
    FxClip clip;
    clip.id = 1;
    clip.scope = LayerScope;
    clip.type = FigureFx::Glow;
    clip.layer = 0;
    // Both ends belong to the clip: frame 6 still shows the bar and frame 7 does not.
    clip.in = 2;
    clip.out = 6;
    FxProperty radius;
    radius.id = QStringLiteral("radius");
    radius.animated = true;
    // The first value of each key is its frame and the last one its tween, so 2 eases towards 5
    // and nothing follows 5.
    radius.keys = {FxPropertyKey{2, {}, 1}, FxPropertyKey{5, {}, 0}};
    clip.props = {radius};
    hub->layers.front().fxClips = {clip};
    view->setLayerExpanded(0, true);
    const QImage image = paintTrack();
    // The expanded layer takes row 0, its opacity row 1, and the effect clip comes after them in
    // row 2.
    ASSERT_EQ(timelineRowAt(2, view.get()).kind, TimelineRowKind::Fx);
    const QColor warm = FxTypeRegistry::figureFxTypeColor(FigureFx::Glow);
    for (int frame : {3, 6}) {
        const QColor bar = cell(image, frame, 2, 8, 18);
        EXPECT_GT(bar.red(), bar.blue() + 40) << "clip bar at " << frame;
    }
    EXPECT_TRUE(isGrey(cell(image, 7, 2, 8, 18))) << "the clip ends after frame 6";
    // Height 18 shows the bare bar and height 13 the line where spans are drawn. Comparing the two
    // within one cell finds the span without knowing its exact colour.
    EXPECT_GT(brightness(cell(image, 3, 2, 8, 13)), brightness(cell(image, 3, 2, 8, 18)))
        << "the eased span from 2 to 5 lies over the bar";
    EXPECT_LE(brightness(cell(image, 6, 2, 8, 13)), brightness(cell(image, 6, 2, 8, 18)))
        << "no span after the last key";
    EXPECT_TRUE(near(cell(image, 5, 2, 8, 14), warm.darker(110), 6)) << "key diamond";
}

TEST_F(TrackPaint, SoundClipsTakeLanesAndColoursApartFromTheirNeighbours) {
    setLayerKeys({0, 10});
    SoundKey sound;
    sound.soundFile = QStringLiteral("a.wav");
    // Each start frame gets its own file name, so each clip finds its own cached length. The
    // silent track is what gives the clip its number of frames.
    const auto addClip = [&](int start, int frames) {
        sound.soundFile = QStringLiteral("clip%1.wav").arg(start);
        const int id = hub->soundClips.addClip(start, sound);
        hub->sound().cacheSoundTrack(sound.soundFile, silentFrames(frames, hub->fps));
        return id;
    };
    addClip(2, 4);
    std::vector<ATTrackContent::SoundClipBox> boxes = track()->layoutSoundClips(0, 16, -1);
    ASSERT_EQ(boxes.size(), 1u);
    // Start frame 2 at 16 pixels per frame gives x 32, and 4 frames give a width of 64.
    EXPECT_EQ(boxes[0].rect, QRect(32, 3, 64, 21)) << "one clip fills the row";
    EXPECT_EQ(boxes[0].colorIndex, 0);

    // Three overlapping clips stack in lanes 7 px apart; a later clip that
    // starts where the first ends reuses its lane.
    addClip(3, 4);
    // The clips now cover frames 2..5, 3..6, 4..7 and 6..7. The first three share frames 4 and 5
    // and need lanes 0, 1 and 2, at y 3, 10 and 17. Lane 0 is free again from frame 6.
    addClip(4, 4);
    addClip(6, 2);
    boxes = track()->layoutSoundClips(0, 16, -1);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].rect.y(), 3);
    EXPECT_EQ(boxes[1].rect.y(), 10);
    EXPECT_EQ(boxes[2].rect.y(), 17);
    EXPECT_EQ(boxes[2].rect.height(), 6);
    EXPECT_EQ(boxes[3].lane, 0);
    EXPECT_NE(boxes[0].colorIndex, boxes[1].colorIndex);
    EXPECT_NE(boxes[1].colorIndex, boxes[2].colorIndex);
    EXPECT_NE(boxes[0].colorIndex, boxes[2].colorIndex);

    // A clip whose sound is not decoded yet has no length and no box.
    sound.soundFile = QStringLiteral("undecoded.wav");
    hub->soundClips.addClip(20, sound);
    EXPECT_EQ(track()->layoutSoundClips(0, 16, -1).size(), 4u);

    // Drawn in the Sound row, or in their own rows once it is expanded.
    QImage image = paintTrack();
    // With three lanes in use the first one covers y 3 to 8, so offset 5 hits the clip that starts
    // at frame 2.
    const QColor clipColour = cell(image, 2, 4, 8, 5);
    EXPECT_GT(clipColour.blue(), clipColour.green() + 40);
    view->setSoundExpanded(true);
    image = paintTrack();
    EXPECT_TRUE(isGrey(cell(image, 2, 4, 8, 5))) << "the expanded Sound row shows no clips";
    ASSERT_EQ(timelineRowAt(5, view.get()).kind, TimelineRowKind::SoundClip);
    EXPECT_FALSE(isGrey(cell(image, 2, 5, 8, 14)));
}

TEST_F(TrackPaint, ThePlayheadAndCurrentColumnStayAtZeroWithoutKeys) {
    for (Layer& layer : hub->layers)
        layer.frames.clear();
    // The model may hold playhead 7 with no keys at all; painting has to fall back to frame 0 and
    // not follow the stored value.
    hub->playback().playhead = 7;
    const QImage image = paintTrack();
    const auto yellowish = [](const QColor& c) { return c.red() > 120 && c.blue() < 60; };
    // x 8 is the middle of column 0, where the playhead line runs, and y 40 lies in the second
    // row. The later check uses x 4, beside the line, to compare the column shading itself.
    EXPECT_TRUE(yellowish(image.pixelColor(8, 40)));
    EXPECT_FALSE(yellowish(image.pixelColor(7 * 16 + 8, 40)));
    EXPECT_NE(image.pixelColor(4, 40), image.pixelColor(7 * 16 + 4, 40))
        << "the current column is frame 0";
}
