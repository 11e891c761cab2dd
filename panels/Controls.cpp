#include "panels/Controls.h"

#include "core/Commands.h"
#include "core/Director.h"
#include "core/frames/Interpolation.h"
#include "core/frames/KeyEditService.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

Controls::Controls(Director* director, QWidget* parent)
    : QWidget(parent)
    , m_director(director) {
    auto* row = new QHBoxLayout(this);
    tweenTypeBox = new QComboBox(this);
    fillInterpolationCombo(tweenTypeBox);
    stepBox = new QComboBox(this);
    for (int step = 1; step <= 10; ++step)
        stepBox->addItem(QString::number(step));
    stepBox->setToolTip(tr("Tween step hold frame count"));
    stepBox->setFixedWidth(48);
    bridgeButton = new QToolButton(this);
    bridgeButton->setCheckable(true);
    bridgeButton->setToolTip(tr("Add keyframe from tween figure"));
    bridgeButton->setIconSize(QSize(20, 20));
    bridgeButton->hide();
    // The transport: these commands' shortcuts live while the bar is shown.
    for (const char* id : {"first_frame", "short_play", "play", "loop", "last_frame"}) {
        QAction* action = Commands::instance()->find(QString::fromLatin1(id));
        if (!action)
            continue;
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(id) + QStringLiteral("_button"));
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setIconSize(QSize(20, 20));
        row->addWidget(button);
    }
    row->addStretch(1);
    row->addWidget(tweenTypeBox);
    row->addWidget(new QLabel(tr("Step:"), this));
    row->addWidget(stepBox);
    row->addWidget(bridgeButton);
    connect(tweenTypeBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Scene-level cells take their preset through their own track.
        if (!m_showingSceneTween && m_director)
            m_director->keys().setTweenType(index);
    });
    connect(stepBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_showingSceneTween && m_director)
            m_director->keys().setTweenStepAmount(index + 1, false);
    });
    connect(bridgeButton, &QToolButton::toggled, this, [this](bool on) {
        if (m_director)
            m_director->keys().setTweenBridgeMode(on);
    });
    if (director) {
        connect(director, &Director::tweenStateUpdated, this, &Controls::onTweenStateUpdated);
        connect(director, &Director::propTweenStateUpdated, this,
                &Controls::onPropTweenStateUpdated);
    }
}

void Controls::onTweenStateUpdated(int, int tweenType, int tweenStepAmount) {
    m_showingSceneTween = false;
    const QSignalBlocker typeBlock(tweenTypeBox);
    const QSignalBlocker stepBlock(stepBox);
    tweenTypeBox->setCurrentIndex(clampTweenType(tweenType));
    stepBox->setCurrentIndex(std::clamp(tweenStepAmount, 1, 10) - 1);
}

void Controls::onPropTweenStateUpdated(bool show, int tweenType) {
    m_showingSceneTween = show;
    if (!show)
        return;
    const QSignalBlocker typeBlock(tweenTypeBox);
    tweenTypeBox->setCurrentIndex(clampTweenType(tweenType));
}
