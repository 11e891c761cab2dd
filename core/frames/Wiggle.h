#pragma once

class Frame;
class Utilities;

// The plain linear progress of a Wiggle frame, its offset held to every
// stepAmount-th frame; 0.5 in a tween without in-between frames.
double wiggleProgress(int span, int offset, int stepAmount);
// The Wiggle motion at progress w: four cycles over the tween; every figure
// moves by the same offset, every segment turns by a phase of its id.
void applyWiggleMotion(Frame& frame, double w, Utilities& utilities);
