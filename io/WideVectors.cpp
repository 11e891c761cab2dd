/*
 * Asks the processor and the environment once, on the first call; later calls reuse that answer.
 */
#include "io/WideVectors.h"

#include <QtGlobal>

bool useAvx2() {
    static const bool wide = [] {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 && !qEnvironmentVariableIsSet("VEXLORA_NO_AVX2");
#else
        return false;
#endif
    }();
    return wide;
}
