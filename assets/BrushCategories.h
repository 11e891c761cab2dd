#pragma once

#include <QString>

// The name the user sees for a brush: "Ink" for the plain brush, else the
// stamp, texture or catalogue name.
QString brushDisplayName(int brushIndex);
