#include "core/Director.h"

#include "tools/BindTool.h"
#include "tools/BucketTool.h"
#include "tools/ClipHandlesTool.h"
#include "tools/FillTool.h"
#include "tools/IKTool.h"
#include "tools/LineCircleTool.h"
#include "tools/PenTool.h"
#include "tools/ShapeTool.h"
#include "tools/TextTool.h"
#include "tools/TweenTool.h"

void Director::fillToolRegistry() {
    toolRegistry.emplace(11, std::make_unique<BucketTool>(this));
    toolRegistry.emplace(5, std::make_unique<FillTool>(this));
    toolRegistry.emplace(6, std::make_unique<TextTool>(this));
    toolRegistry.emplace(10, std::make_unique<TweenTool>(this));
    // Line and circle share a class but not their state.
    toolRegistry.emplace(2, std::make_unique<LineCircleTool>(this));
    toolRegistry.emplace(3, std::make_unique<LineCircleTool>(this));
    toolRegistry.emplace(15, std::make_unique<ShapeTool>(this));
    toolRegistry.emplace(17, std::make_unique<PenTool>(this));
    toolRegistry.emplace(18, std::make_unique<ClipHandlesTool>(this));
    toolRegistry.emplace(20, std::make_unique<BindTool>(this));
}

Tool* Director::toolObject(int toolId) const {
    const auto it = toolRegistry.find(toolId);
    return it == toolRegistry.end() ? nullptr : it->second.get();
}

void Director::switchToolObject(int toolId) {
    if (activeToolObject)
        activeToolObject->deactivate();
    activeToolObject = toolObject(toolId);
    if (activeToolObject)
        activeToolObject->activate();
}
