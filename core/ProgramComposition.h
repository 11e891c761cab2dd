#pragma once

class Director;

// The feature services are made and wired above the services, where the
// program is put together; the hub calls that composition once, while it is
// built, after its own services. main(), the tests, the benchmarks and the
// fuzzers install the same one before they first reach the hub.
using ProgramComposition = void (*)(Director&);
void setProgramComposition(ProgramComposition composition);
