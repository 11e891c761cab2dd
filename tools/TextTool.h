#pragma once

#include "tools/Tool.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Places text figures: a release asks for the text and puts it there.
class TextTool : public Tool {
public:
    using Tool::Tool;

    bool release(const ToolPointerEvent& event) override;

    // Asks for the text of a new figure; nothing when cancelled. A null
    // runner restores the text popup.
    using TextRunner = std::function<std::optional<QString>(QWidget* parent)>;
    static void setTextRunner(TextRunner runner);
};
