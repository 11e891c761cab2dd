#pragma once

class Figure;
class Utilities;

// Drops the render caches of a figure whose segments turned, and the host's
// caches of it when it holds drawings; its shapes are made elsewhere.
void dropTurnedRenderCaches(Utilities& utilities, Figure& figure);
