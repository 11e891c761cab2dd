/*
 * Creates the tool objects and hands them to the hub's tool service, each filed under a ToolId.
 * All of them are built from the hub's address, so the hub has to outlive them. The lasso fallback
 * goes into a field of its own beside the registry. The switch to the active tool comes last, when
 * the objects it may need are in place.
 */
#include "tools/ToolRegistry.h"

#include "core/Hub.h"
#include "core/ToolService.h"
#include "tools/BindTool.h"
#include "tools/BlobTool.h"
#include "tools/BucketTool.h"
#include "tools/CameraTool.h"
#include "tools/ClipHandlesTool.h"
#include "tools/DrawTool.h"
#include "tools/EditTool.h"
#include "tools/EraserTool.h"
#include "tools/FillTool.h"
#include "tools/LassoFallback.h"
#include "tools/LineCircleTool.h"
#include "tools/MoveTool.h"
#include "tools/PanTool.h"
#include "tools/PenTool.h"
#include "tools/PencilTool.h"
#include "tools/SculptTool.h"
#include "tools/ShapeTool.h"
#include "tools/TextTool.h"
#include "tools/TweenTool.h"
#include "tools/WidthTool.h"

void fillToolRegistry(Hub& hub) {
    auto& registry = hub.tools().toolRegistry;
    registry.emplace(ToolId::Move, std::make_unique<MoveTool>(&hub));
    registry.emplace(ToolId::Edit, std::make_unique<EditTool>(&hub));
    registry.emplace(ToolId::Bucket, std::make_unique<BucketTool>(&hub));
    registry.emplace(ToolId::Fill, std::make_unique<FillTool>(&hub));
    registry.emplace(ToolId::Text, std::make_unique<TextTool>(&hub));
    registry.emplace(ToolId::Tween, std::make_unique<TweenTool>(&hub));
    // Line and circle share a class but not their state.
    registry.emplace(ToolId::Line, std::make_unique<LineCircleTool>(&hub));
    // Built exactly like the line entry, from the hub alone: nothing passed here tells the object
    // which of the two ids it serves.
    registry.emplace(ToolId::Circle, std::make_unique<LineCircleTool>(&hub));
    registry.emplace(ToolId::Shape, std::make_unique<ShapeTool>(&hub));
    registry.emplace(ToolId::Pen, std::make_unique<PenTool>(&hub));
    registry.emplace(ToolId::ClipHandles, std::make_unique<ClipHandlesTool>(&hub));
    registry.emplace(ToolId::Bind, std::make_unique<BindTool>(&hub));
    registry.emplace(ToolId::Draw, std::make_unique<DrawTool>(&hub));
    registry.emplace(ToolId::Blob, std::make_unique<BlobTool>(&hub));
    registry.emplace(ToolId::Pencil, std::make_unique<PencilTool>(&hub));
    registry.emplace(ToolId::Eraser, std::make_unique<EraserTool>(&hub));
    registry.emplace(ToolId::Sculpt, std::make_unique<SculptTool>(&hub));
    // WidthTool derives from SculptTool, yet it needs its own entry so that its timer and
    // held-back move stay apart from the sculpt tool's state.
    registry.emplace(ToolId::Width, std::make_unique<WidthTool>(&hub));
    registry.emplace(ToolId::Camera, std::make_unique<CameraTool>(&hub));
    registry.emplace(ToolId::Pan, std::make_unique<PanTool>(&hub));
    // Set before the switch below, so it already exists when the first tool comes into force.
    hub.tools().lassoFallback = std::make_unique<LassoFallback>(&hub);
    // The tool in force from the start takes the pointer through its object too.
    hub.tools().switchToolObject(hub.tools().activeTool);
}
