#include "core/Director.h"

std::vector<int> Director::rigTargetFrames() const {
    return selectedFrames.empty() ? std::vector<int>{currentKey} : selectedFrames;
}
