#pragma once

#include "core/Tool.h"
#include "core/ToolEditStep.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Places text figures: a click on empty stage asks for the text at release
// and puts it there; a click on a text figure picks it, and the drag moves it.
class TextTool : public Tool {
public:
    using Tool::Tool;
    bool press(const ToolPointerEvent& event) override;
    bool move(const ToolPointerEvent& event) override;
    bool release(const ToolPointerEvent& event) override;
    void deactivate() override;
    // Asks for the text of a new figure; nothing when cancelled. A null
    // runner restores the text popup.
    using TextRunner = std::function<std::optional<QString>(QWidget* parent)>;
    static void setTextRunner(TextRunner runner);

    // The picked text figure's origin less the press; (-1, -1) when none is picked.
    QPointF dragOffset{-1.0, -1.0};
    int pickedFigureId = -1;

private:
    ToolEditStep moveStep;
};
