#pragma once

class Director;

// Drops the pen tool's unfinished path and repaints; false when there is none.
bool cancelPenPath(Director& director);
// Finishes the pen tool's path when it has two nodes or more; false when
// there is nothing to finish.
bool commitPenPath(Director& director);
