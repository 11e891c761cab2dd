#pragma once

// How the corners of a stroke's outline are joined; stored as an int.
enum StrokeJoinStyle : int {
    StrokeJoinRound = 0,
    StrokeJoinMiter = 1, // miter limit 6
    StrokeJoinBevel = 2,
};
