// The live-physics timer's step: the canvas redraws when the simulation has
// moved on at the frame it shows.
#include "core/Director.h"

#include "core/SceneNotices.h"
#include "core/frames/PlaybackService.h"
#include "physics/PhysicsService.h"

void Director::livePhysicsRedrawStep() {
    if (!physics().livePhysicsOn || viewer.isNull())
        return;
    const int frame = playback().playing || playback().liveViewHeld || playback().onTweenFrame
                          ? playback().displayedFrame
                          : playback().playhead;
    if (physics().livePhysicsFrameChanged(frame))
        tellPictureChanged();
}
