#pragma once

// One explosion of the scene physics.
struct PhysicsExplosion {
    int id = 0;
    double x = 0.0;
    double y = 0.0;
    double power = 0.0;
    double radius = 0.0;
    double cutoff = 0.0;
    int frame = 0;
    bool frameSet = false;

    // Ids, frames and flags exactly; coordinates and strengths within a
    // relative tolerance of 1e-12.
    bool operator==(const PhysicsExplosion& other) const;
};
