/*
 * Holds the quitting flag in one file-local bool, initially false.
 */
#include "tools/Utilities.h"

namespace {
bool applicationQuitting = false;
}

void setApplicationQuitting(bool quitting)
{
    applicationQuitting = quitting;
}

bool isApplicationQuitting()
{
    return applicationQuitting;
}
