#pragma once

#include "../HubTestSupport.h"

#include <QDir>

#include <utility>
#include <vector>

// A clip of `frames` keys (0 .. frames - 1) on each of `layers` layers; the
// figure of layer l is 100 + l, placed at x = 10 x key so frames differ.
Group makeClip(int id, int frames, int layers = 1);
// Figure `figureId` whose segment 1 shows the clip at the fixed clip frame
// (-1: keep playing).
Figure makeHost(int figureId, int clipId, int clipFrame = -1);
// Copies of a good project or item file, beside it in the folder, that the
// reader refuses: text that is no project, the file's first half, nothing.
// Each with the name it was written under.
std::vector<std::pair<QString, QString>> damagedCopies(const QString& good);
