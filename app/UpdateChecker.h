#pragma once

// Starts the update check. Updates reach Linux through the package manager,
// so nothing is checked until a feed address is configured.
void startUpdateChecker();
