/*
 * Asks glibc to return freed memory; does nothing elsewhere.
 */
#include "core/HeapRelease.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void releaseFreedHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
