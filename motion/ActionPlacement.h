#pragma once

class Figure;
class Utilities;
struct MotionBinding;

// A stick figure of fifteen segments, one per body part, each in its part's
// colour, and a binding that maps every part and lets no live input drive it.
void makeStickFigure(Utilities& utilities, Figure& figure, MotionBinding& binding);
