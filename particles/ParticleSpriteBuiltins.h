#pragma once

#include <vector>

struct ParticleSprite;

// The fourteen built-in sprites in generation order, each with the next
// revision; the sprite library takes them in on its first use.
std::vector<ParticleSprite> generateBuiltinParticleSprites();
