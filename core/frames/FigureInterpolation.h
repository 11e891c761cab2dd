#pragma once

#include <vector>

struct FigureFx;

// A's effect stack moved toward B's: effects paired by kind and occurrence;
// A's order and unpaired effects kept, B's extra effects not added.
std::vector<FigureFx> interpolateFigureFxStack(const std::vector<FigureFx>& a,
                                               const std::vector<FigureFx>& b, double t);
