#include "panels/Toolbar.h"

#include "core/Commands.h"

#include <QAction>
#include <QToolButton>

Toolbar::Toolbar(QWidget* parent)
    : QToolBar(parent) {
    setObjectName(QStringLiteral("Toolbar"));
    setOrientation(Qt::Vertical);
    setMovable(false);
    setIconSize(QSize(20, 20));
    // The bar's order, which groups the tools by what they do.
    const char* const ids[] = {
        "move_tool", "ik_tool",     "handles_tool", "bind_tool",  "tween_tool",  "edit_tool",
        "line_tool", "circle_tool", "shape_tool",   "draw_tool",  "pen_tool",    "pencil_tool",
        "blob_tool", "eraser_tool", "sculpt_tool",  "width_tool", "bucket_tool", "fill_tool",
        "text_tool", "camera_tool", "pan_tool"};
    for (const char* id : ids) {
        QAction* action = Commands::instance()->find(QString::fromLatin1(id));
        if (!action)
            continue;
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(id) + QStringLiteral("_button"));
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        // A hidden tool (the clip handles outside the Character workspace)
        // hides its button with it.
        QAction* slot = addWidget(button);
        slot->setVisible(action->isVisible());
        connect(action, &QAction::changed, slot,
                [slot, action] { slot->setVisible(action->isVisible()); });
    }
}
