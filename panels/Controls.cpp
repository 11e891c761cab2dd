/*
 * Builds the playback bar from shared command actions and adds tween, step, bridge and onion skin
 * controls of its own. User changes in the tween controls go to the hub's key services, and the
 * Director's two tween signals bring the current state back. m_propertyTweenMode, set by whichever
 * signal came last, decides which service a tween type goes to. m_advancedMode decides whether the
 * tween controls may appear. m_focusChain collects the widgets as they are created and later gives
 * the tab order.
 */
#include "panels/Controls.h"

#include "core/Commands.h"
#include "core/Director.h"
#include "core/frames/Interpolation.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/SceneKeyService.h"
#include "panels/OnionSkinFlyout.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// Holding a delayed-popup button opens its menu after 250 ms.
class ProxyStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ToolButton_PopupDelay)
            return 250;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QPixmap makeDiamondPixmap(const QColor& color) {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(32, 32, 32), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(color);
    // The corners lie 7.5 pixels from the centre of the 20 by 20 pixmap, which leaves room for the
    // outline.
    const QPointF corners[] = {{10, 2.5}, {17.5, 10}, {10, 17.5}, {2.5, 10}};
    painter.drawPolygon(corners, 4, Qt::OddEvenFill);
    return pixmap;
}

// The On pixmaps are used while the button is checked, so the diamond turns red in bridge mode;
// the disabled variants keep that difference in duller colours.
QIcon tweenKeyIcon() {
    QIcon icon;
    icon.addPixmap(makeDiamondPixmap(QColor(255, 255, 255)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(makeDiamondPixmap(QColor(220, 40, 40)), QIcon::Normal, QIcon::On);
    icon.addPixmap(makeDiamondPixmap(QColor(160, 160, 160)), QIcon::Disabled, QIcon::Off);
    icon.addPixmap(makeDiamondPixmap(QColor(140, 70, 70)), QIcon::Disabled, QIcon::On);
    return icon;
}

// The layout keeps the space of a hidden widget, so its neighbours do not jump when the tween
// controls come and go.
void keepSpaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

QHBoxLayout* groupLayout() {
    auto* group = new QHBoxLayout;
    group->setContentsMargins(0, 0, 0, 0);
    return group;
}

} // namespace

Controls::Controls(Hub* hub, QWidget* parent)
    : QWidget(parent)
    , m_hub(hub) {
    setFixedHeight(25);
    setContentsMargins(0, 4, 0, 2);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Playback controls"));
    setAccessibleDescription(tr("Playback, frame navigation, and onion skin controls."));
    auto* style = new ProxyStyle;
    // QWidget::setStyle does not take ownership, so the bar owns the style and keeps it alive for
    // the buttons that share it.
    style->setParent(this);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    for (const auto& [column, stretch] : {std::pair{0, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 2}})
        grid->setColumnStretch(column, stretch);
    QHBoxLayout* left = groupLayout();
    QHBoxLayout* centre = groupLayout();
    QHBoxLayout* view = groupLayout();
    view->setSpacing(0);
    grid->addLayout(left, 0, 0, Qt::AlignLeft);
    grid->addLayout(centre, 0, 1, 1, 3, Qt::AlignCenter);
    grid->addLayout(view, 0, 4, Qt::AlignRight);

    addCommandButton(left, "reset_viewer", QSize(28, 20));
    QToolButton* dots = addCommandButton(left, "show_dot_handles", QSize(20, 20));
    // A click triggers the command itself, while holding the button opens the menu of sizes.
    dots->setPopupMode(QToolButton::DelayedPopup);
    dots->setStyle(style);
    auto* sizes = new QMenu(dots);
    for (const char* id : {"dot_handles_normal", "dot_handles_half", "dot_handles_tiny"}) {
        if (QAction* size = Commands::instance()->find(QString::fromLatin1(id)))
            sizes->addAction(size);
    }
    dots->setMenu(sizes);
    m_mute = addCommandButton(left, "mute", QSize(20, 20));
    left->addStretch(3);

    bridgeButton = new QToolButton(this);
    bridgeButton->setIcon(tweenKeyIcon());
    bridgeButton->setIconSize(QSize(20, 20));
    bridgeButton->setCheckable(true);
    bridgeButton->setToolTip(tr("Add keyframe from tween figure"));
    bridgeButton->setFocusPolicy(Qt::StrongFocus);
    keepSpaceWhenHidden(bridgeButton);
    // Stays hidden until a tween state arrives in advanced mode.
    bridgeButton->hide();
    left->addWidget(bridgeButton);
    m_focusChain.append(bridgeButton);
    tweenTypeBox = new QComboBox(this);
    fillInterpolationCombo(tweenTypeBox);
    keepSpaceWhenHidden(tweenTypeBox);
    left->addWidget(tweenTypeBox);
    m_focusChain.append(tweenTypeBox);
    m_stepLabel = new QLabel(tr("Step:"), this);
    left->addWidget(m_stepLabel);
    stepBox = new QComboBox(this);
    // Item index 0 stands for step 1 and index 9 for step 10; the conversions in both directions
    // rely on this.
    for (int step = 1; step <= 10; ++step)
        stepBox->addItem(QString::number(step));
    stepBox->setFixedWidth(48);
    stepBox->setToolTip(tr("Tween step hold frame count"));
    keepSpaceWhenHidden(stepBox);
    left->addWidget(stepBox);
    m_focusChain.append(stepBox);

    addCommandButton(centre, "new_frame", QSize(28, 20));
    addCommandButton(centre, "blank_frame", QSize(28, 20));
    addCommandButton(centre, "duplicate", QSize(28, 20));
    for (const char* id : {"first_frame", "play", "short_play", "last_frame", "loop"})
        addCommandButton(centre, id, QSize(20, 20));

    addCommandButton(view, "onion_skin", QSize(26, 20))->setStyle(style);
    m_onionSettings = new QToolButton(this);
    m_onionSettings->setObjectName(QStringLiteral("onion_settings_button"));
    m_onionSettings->setIconSize(QSize(10, 10));
    m_onionSettings->setArrowType(Qt::DownArrow);
    m_onionSettings->setToolTip(tr("Onion Skin Settings"));
    m_onionSettings->setFixedWidth(14);
    m_onionSettings->setStyle(style);
    m_onionSettings->setFocusPolicy(Qt::TabFocus);
    view->addWidget(m_onionSettings);
    m_focusChain.append(m_onionSettings);
    connect(m_onionSettings, &QToolButton::clicked, this, [this] {
        // Made at its first opening, not with the window: it loads the
        // settings every time it opens.
        if (!m_flyout)
            m_flyout = new OnionSkinFlyout(this);
        m_flyout->showNear(m_onionSettings);
    });
    addCommandButton(view, "rule_of_thirds", QSize(26, 25));
    addCommandButton(view, "show_overlays", QSize(26, 25));
    for (const char* id : {"camera_preview", "fx_preview", "frame_preview"})
        addCommandButton(view, id, QSize(28, 20));

    // Runs for user picks only, as the Director handlers block the box's signals while they set
    // it. The index itself is passed on as the tween type.
    connect(tweenTypeBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_hub) {
            if (m_propertyTweenMode)
                m_hub->sceneKeys().setPropTweenType(index);
            else
                m_hub->keys().setTweenType(index);
        }
        // The keys stay with the canvas after a preset is picked.
        QTimer::singleShot(0, this, [this] {
            tweenTypeBox->clearFocus();
            if (QWidget* focused = QApplication::focusWidget())
                focused->clearFocus();
        });
    });
    connect(stepBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Step amounts belong to figure tweens only, so nothing is sent in property mode. Index 3
        // sends an amount of 4.
        if (!m_propertyTweenMode && m_hub)
            m_hub->keys().setTweenStepAmount(index + 1, false);
    });
    connect(bridgeButton, &QToolButton::toggled, this, [this](bool on) {
        if (m_hub)
            m_hub->keys().setTweenBridgeMode(on);
    });
    // The bar can be built without a hub; the buttons made from commands are set up all the same.
    if (hub) {
        connect(&hub->asDirector(), &Director::tweenStateUpdated, this,
                &Controls::onTweenStateUpdated);
        connect(&hub->asDirector(), &Director::propTweenStateUpdated, this,
                &Controls::onPropTweenStateUpdated);
    }
}

// Names the button after its command, so "play" becomes "play_button". The default action supplies
// its icon, tooltip, enabled and checked state; if no such command exists, the button stays
// without an action. The order of the calls becomes the tab order.
QToolButton* Controls::addCommandButton(QBoxLayout* group, const char* id, QSize iconSize) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(id) + QStringLiteral("_button"));
    if (QAction* action = Commands::instance()->find(QString::fromLatin1(id)))
        button->setDefaultAction(action);
    button->setIconSize(iconSize);
    button->setFocusPolicy(Qt::TabFocus);
    group->addWidget(button);
    m_focusChain.append(button);
    return button;
}

// The bridge button follows the type box, and the label follows the step box.
void Controls::showTweenControls(bool tweenBox, bool stepBoxes) {
    tweenTypeBox->setVisible(tweenBox);
    bridgeButton->setVisible(tweenBox);
    m_stepLabel->setVisible(stepBoxes);
    stepBox->setVisible(stepBoxes);
}

void Controls::onTweenStateUpdated(int tweenFrames, int tweenType, int tweenStepAmount) {
    // Set before the early return, so the mode is right even if the advanced timeline is switched
    // on later.
    m_propertyTweenMode = false;
    if (!m_advancedMode)
        return;
    {
        // Without the blocker the new index would be sent back to the hub as a user edit and the
        // focus would be cleared.
        const QSignalBlocker typeBlock(tweenTypeBox);
        tweenTypeBox->setCurrentIndex(clampTweenType(tweenType));
    }
    {
        const QSignalBlocker stepBlock(stepBox);
        // Amounts outside the list are pulled to its ends: 14 selects index 9 and 0 selects index
        // 0.
        stepBox->setCurrentIndex(std::clamp(tweenStepAmount, 1, 10) - 1);
    }
    // With no tween frames there is nothing to set, so all four controls disappear.
    const bool visible = tweenFrames > 0;
    showTweenControls(visible, visible);
}

void Controls::onPropTweenStateUpdated(bool show, int tweenType) {
    // The same flag sets the mode and the visibility, so hiding the property controls also sends
    // later picks back to figure keys.
    m_propertyTweenMode = show;
    if (!m_advancedMode)
        return;
    {
        const QSignalBlocker typeBlock(tweenTypeBox);
        tweenTypeBox->setCurrentIndex(clampTweenType(tweenType));
    }
    // Property tweens have no step amount here, so the step box stays hidden.
    showTweenControls(show, false);
}

// Switching on does not show the tween controls by itself; they wait for the next tween signal.
// Switching off hides them at once and brings the mute button back.
void Controls::setAdvancedTimelineMode(bool on) {
    m_advancedMode = on;
    m_mute->setVisible(!on);
    if (!on)
        showTweenControls(false, false);
}

QWidget* Controls::firstFocusWidget() const {
    return m_focusChain.isEmpty() ? nullptr : m_focusChain.front();
}

QWidget* Controls::lastFocusWidget() const {
    return m_focusChain.isEmpty() ? nullptr : m_focusChain.back();
}

// Links neighbours from front to back, so A, B, C gives A to B and then B to C. setTabOrder moves
// its second widget behind the first, so another order of calls could break links already made.
void Controls::applyTabOrder() {
    for (qsizetype i = 1; i < m_focusChain.size(); ++i)
        QWidget::setTabOrder(m_focusChain[i - 1], m_focusChain[i]);
}
