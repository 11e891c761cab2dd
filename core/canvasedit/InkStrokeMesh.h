#pragma once

#include <cstdint>
#include <vector>

// The live preview mesh of the ink stroke being drawn: triangles over x, y
// vertex pairs. Moving it moves the vectors; the Director keeps one while
// the user draws.
struct InkStrokeMesh {
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
};
