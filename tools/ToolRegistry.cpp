#include "tools/ToolRegistry.h"

#include "core/Hub.h"
#include "core/ToolService.h"
#include "tools/BindTool.h"
#include "tools/BucketTool.h"
#include "tools/ClipHandlesTool.h"
#include "tools/FillTool.h"
#include "tools/LineCircleTool.h"
#include "tools/PenTool.h"
#include "tools/ShapeTool.h"
#include "tools/TextTool.h"
#include "tools/TweenTool.h"

void fillToolRegistry(Hub& director) {
    auto& registry = director.tools().toolRegistry;
    registry.emplace(ToolId::Bucket, std::make_unique<BucketTool>(&director));
    registry.emplace(ToolId::Fill, std::make_unique<FillTool>(&director));
    registry.emplace(ToolId::Text, std::make_unique<TextTool>(&director));
    registry.emplace(ToolId::Tween, std::make_unique<TweenTool>(&director));
    // Line and circle share a class but not their state.
    registry.emplace(ToolId::Line, std::make_unique<LineCircleTool>(&director));
    registry.emplace(ToolId::Circle, std::make_unique<LineCircleTool>(&director));
    registry.emplace(ToolId::Shape, std::make_unique<ShapeTool>(&director));
    registry.emplace(ToolId::Pen, std::make_unique<PenTool>(&director));
    registry.emplace(ToolId::ClipHandles, std::make_unique<ClipHandlesTool>(&director));
    registry.emplace(ToolId::Bone, std::make_unique<BindTool>(&director));
}
