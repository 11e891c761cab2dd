#pragma once

#include <optional>
#include <string>
#include <vector>

class Layer;
class Group;

// The first id two drawing strokes of one key share, in the scene's layers
// or a clip's, with where it is; none when every key's stroke ids are its own.
std::optional<std::string> sharedStrokeIdFault(const std::vector<Layer>& layers,
                                               const std::vector<Group>& clips);
