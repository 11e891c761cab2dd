#pragma once

#include <QString>

// A new stroke id: a random UUID without braces (36 lower-case characters).
QString newStrokeId();
