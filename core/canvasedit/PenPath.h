#pragma once

class Director;

// Drops the pen tool's unfinished path and repaints; false when there is none.
bool cancelPenPath(Director& director);
