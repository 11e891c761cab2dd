#pragma once

// Whether the body's reading takes its 32-byte (AVX2) steps: where the
// processor has them, unless VEXLORA_NO_AVX2 is set, which keeps any
// processor on the 16-byte steps (so that those are tried on machines that
// would take the wider ones, and a fault can be told to be one or the other's).
bool useAvx2();
