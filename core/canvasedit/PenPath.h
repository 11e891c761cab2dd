#pragma once

class Director;

// Drops the pen tool's unfinished path and repaints; false when there is none.
bool cancelPenPath(Director& director);
// Commits the pen tool's path of two or more nodes as one stroke (closed
// while it closes) and clears it; false when there is no such path.
bool commitPenPath(Director& director);
