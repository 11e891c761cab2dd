#include "app/UpdateChecker.h"

void startUpdateChecker()
{
    // No feed backend yet: the package manager delivers updates.
}
