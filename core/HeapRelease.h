#pragma once

// Gives the pages of freed heap memory back to the system. After a large
// read, or start-up, malloc otherwise keeps them resident for reuse, freed
// or not.
void releaseFreedHeap();
