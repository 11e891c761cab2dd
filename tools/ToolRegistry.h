#pragma once

class Hub;

// Gives the hub's tool service an object for each tool that keeps state
// between press and release. The program's composition calls it once.
void fillToolRegistry(Hub& hub);
