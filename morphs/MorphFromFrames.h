#pragma once

class Hub;

// A morph made from the frames a clip or image segment steps through; says
// that it is not available yet.
void morphFromFrames(Hub& director);
