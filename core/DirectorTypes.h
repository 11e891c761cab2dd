#pragma once

// The headers and declarations that the Director and its services share.

#include "assets/BrushLibrary.h"
#include "assets/EmbeddedAssets.h"
#include "assets/FillTextureLibrary.h"
#include "assets/ProjectAssets.h"
#include "assets/StrokeBrushSettingsXml.h"
#include "assets/UserStampStore.h"
#include "assets/UserTileTextureStore.h"
#include "color/BrushPanelServices.h"
#include "core/GroupEditContext.h"
#include "core/OptionalWarning.h"
#include "core/TimelineRowSelection.h"
#include "core/ToolColorSlot.h"
#include "core/canvasedit/MultiStrokeBuildSession.h"
#include "core/canvasedit/StampMeshKeys.h"
#include "core/canvasedit/StrokeTransformBox.h"
#include "core/clips/Character.h"
#include "core/frames/ClipPreview.h"
#include "core/frames/FrameDialogs.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/LayerKeysSnapshot.h"
#include "core/frames/SceneState.h"
#include "geometry/InkPlacementCapture.h"
#include "model/Frame.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "model/Layer.h"
#include "model/PhysicsExplosion.h"
#include "model/PropKeyframes.h"
#include "model/SoundClips.h"
#include "model/StrokeSample.h"
#include "model/SwatchLink.h"
#include "model/WindState.h"
#include "strokes/InkMesh.h"
#include "strokes/StringStabilizer.h"
#include "strokes/StrokeEditTarget.h"
#include "widgets/ProjectPrompt.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

class AdvancedTimeline;
class IKTool;
class Library;
class DirectorWindow;
class SettingsStore;
class QAudioOutput;
class QDialog;
class QMenu;
class QMediaPlayer;
class QTimer;
class TSoundOutputDevice;
class TSoundTrack;
class Tool;
class Utilities;
struct FittedCubic;
struct LayerFxResolved;
class Viewer;
struct ProjectLoadState;
struct SaveResult;
struct SaveSnapshot;

// Asks for a new scene size, preset with the current one; nothing when the
// user cancels.
using SceneSizeRunner = std::function<std::optional<QSize>(QWidget* parent, QSize current)>;

// The settings prefix of a tool colour slot ("tools/draw/" for any index
// outside 1..6).
QString toolSettingsPrefix(int slot);
// The tools that draw strokes or create segments.
bool isDrawingToolId(int toolId);
