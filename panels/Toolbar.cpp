/*
 * Builds a fixed vertical strip of tool buttons whose icons, texts and triggers come from commands
 * looked up by id. Buttons appear in the order they are added, and the same order is recorded for
 * Tab navigation and linked once the strip is complete. The handles and camera buttons also keep
 * the toolbar's own action for them, so that they can be shown or hidden later without leaving a
 * gap.
 */
#include "panels/Toolbar.h"

#include "core/Commands.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

namespace {

QAction* command(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

// Shows or hides a strip button, the room it takes and its command together.
void showToolButton(QAction* barAction, QToolButton* button, bool visible) {
    // The toolbar wraps each added widget in an action and lays out by that action's visibility,
    // so hiding the button alone is not enough.
    if (barAction)
        barAction->setVisible(visible);
    if (!button)
        return;
    button->setVisible(visible);
    button->setEnabled(visible);
    // The command is switched as well, so its shortcut does not work while the button is hidden.
    if (QAction* action = button->defaultAction()) {
        action->setVisible(visible);
        action->setEnabled(visible);
    }
}

} // namespace

Toolbar::Toolbar(QWidget* parent)
    : QToolBar(parent) {
    setObjectName(QStringLiteral("ToolBar"));
    setContentsMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(tr("Tools toolbar"));
    setAccessibleDescription(tr("Tool buttons for selecting the current editing mode."));
    setContextMenuPolicy(Qt::PreventContextMenu);
    setOrientation(Qt::Vertical);
    setAllowedAreas(Qt::LeftToolBarArea);
    setFloatable(false);
    setMovable(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral(
        "QToolBar#ToolBar{border:none;margin:0;padding:0;spacing:3px;background:transparent;}"));
    // Leaves 3 px on each side of the 24 px buttons, which are centred below.
    setFixedWidth(30);

    auto* top = new QWidget(this);
    top->setFixedSize(1, 8);
    top->setAttribute(Qt::WA_TransparentForMouseEvents);
    addWidget(top);
    addToolButton("move_tool");
    addToolButton("ik_tool");
    m_handlesButton = addToolButton("handles_tool");
    // addWidget() appends its action at the end, so this must be read before anything else is
    // added. The camera button below relies on the same order.
    m_handlesBarAction = actions().constLast();
    // The clip handles belong to the Character workspace.
    showToolButton(m_handlesBarAction, m_handlesButton, false);
    for (const char* id : {"bind_tool", "tween_tool", "edit_tool"})
        addToolButton(id);
    addSpacer(14, QSizePolicy::Fixed);
    for (const char* id : {"draw_tool", "pen_tool", "blob_tool"})
        addToolButton(id);
    m_shapeButton = addToolButton("shape_tool");
    m_shapeButton->setObjectName(QStringLiteral("ShapeToolButton"));
    // A click takes the shape tool; a press held opens its variants.
    m_shapeButton->setPopupMode(QToolButton::DelayedPopup);
    auto* variants = new QMenu(m_shapeButton);
    for (const char* id :
         {"shape_ellipse", "shape_rect", "shape_diamond", "shape_star", "shape_heart"}) {
        // Ids without a registered command are left out of the menu.
        if (QAction* variant = command(id))
            variants->addAction(variant);
    }
    m_shapeButton->setMenu(variants);
    for (const char* id : {"bucket_tool", "eraser_tool", "sculpt_tool", "width_tool"})
        addToolButton(id);
    addSpacer(14, QSizePolicy::Fixed);
    for (const char* id : {"line_tool", "circle_tool", "pencil_tool", "fill_tool"})
        addToolButton(id);
    addSpacer(14, QSizePolicy::Fixed);
    addToolButton("text_tool");
    m_cameraButton = addToolButton("camera_tool");
    m_cameraBarAction = actions().constLast();
    addToolButton("pan_tool");
    addSeparator();
    // Takes up the free height, pushing undo, redo and the panel toggle to the bottom of the
    // strip.
    addSpacer(0, QSizePolicy::Expanding);
    addToolButton("undo");
    addToolButton("redo");
    addSpacer(14, QSizePolicy::Fixed);
    addToolButton("hide_panels");
    addSpacer(20, QSizePolicy::Fixed);

    layout()->setContentsMargins(0, 0, 0, 0);
    // Runs after the last addition so that spacers and separators are centred along with the
    // buttons.
    for (int i = 0; i < layout()->count(); ++i) {
        if (layout()->itemAt(i)->widget())
            layout()->itemAt(i)->setAlignment(Qt::AlignHCenter);
    }
    chainTabOrder();
}

// Adds a button even when no command has the given id; it then stays blank but keeps its place in
// the strip and in the Tab order.
QToolButton* Toolbar::addToolButton(const char* id) {
    auto* button = new QToolButton(this);
    button->setFixedSize(24, 24);
    if (QAction* action = command(id))
        button->setDefaultAction(action);
    button->setFocusPolicy(Qt::TabFocus);
    addWidget(button);
    m_tabChain.append(button);
    return button;
}

void Toolbar::addSpacer(int height, QSizePolicy::Policy vertical) {
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Preferred, vertical);
    // An expanding spacer ignores the requested height and may shrink to nothing when the window
    // is short.
    if (vertical == QSizePolicy::Expanding)
        spacer->setMinimumHeight(0);
    else
        spacer->setFixedHeight(height);
    // Only the 14 px gaps let mouse events through; heights of 0 and 20 pass false here.
    spacer->setAttribute(Qt::WA_TransparentForMouseEvents, height == 14);
    addWidget(spacer);
}

// Links each button to the one before it, so the list must be complete by then. With fewer than
// two buttons the loop does nothing.
void Toolbar::chainTabOrder() {
    for (qsizetype i = 1; i < m_tabChain.size(); ++i)
        QWidget::setTabOrder(m_tabChain[i - 1], m_tabChain[i]);
}

void Toolbar::setCameraToolVisible(bool visible) {
    showToolButton(m_cameraBarAction, m_cameraButton, visible);
}

void Toolbar::setHandlesToolVisible(bool visible) {
    showToolButton(m_handlesBarAction, m_handlesButton, visible);
}
