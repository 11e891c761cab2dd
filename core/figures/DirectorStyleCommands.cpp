#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/DirectorWindow.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {} // namespace

namespace {

using FigureEdit = std::function<bool(Frame&, Figure&)>;

} // namespace
}
