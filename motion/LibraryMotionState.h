#pragma once

// How library poses and actions are seen and played on the driven figure:
// the turn (pi/2 the figure's left side, 0 the front, -pi/2 its right side),
// the nearest of the five facings, the camera pitch, foreshortening, travel
// and speed in percent.
struct LibraryMotionSettings {
    double turn = 1.5707963267948966;
    int facing = 0;
    double pitch = 0.0;
    bool foreshorten = false;
    bool moveFigure = false;
    int speed = 100;
};

// The pose or action shown without writing keys, and how far it has played.
struct LibraryMotionPreview {
    bool active = false;
    bool isPose = false;
    int index = -1;
    double time = 0.0;
};
