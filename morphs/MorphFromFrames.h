#pragma once

class Hub;

// Turns the frames of the clip, or the images of the image group, that the
// selected segment shows into a channel whose stops step through them.
void morphFromFrames(Hub& hub);
