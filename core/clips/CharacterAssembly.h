#pragma once

#include "core/clips/Character.h"

#include <vector>

class Figure;
class Group;

// The bone of a part: its clip's handles on the board. Invalid, with only
// partIndex set, when the clip is missing.
CharacterBone characterBoneForPart(const CharacterPart& part, int partIndex,
                                   const std::vector<Group>& clips);

// Works out from the handles alone which part hangs from which and which
// free parts stand together. links and groups get one entry per bone; a
// group entry names the representative of a free part's set, else the bone.
void inferCharacterAssembly(const std::vector<CharacterBone>& bones,
                            std::vector<CharacterHandleLink>& links, std::vector<int>& groups,
                            double reachFactor);

// Re-orders the figure's segments so that they draw in the parts' order.
void sortSegmentsByPartOrder(Figure& figure, const std::vector<CharacterPart>& parts);
