#pragma once

// Installs the composition that makes every feature service and wires it to
// the hub. main(), the tests, the benchmarks and the fuzzers call it first,
// so each of them builds the same program.
void installFeatureComposition();
