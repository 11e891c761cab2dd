#pragma once

#include <QList>
#include <QWidget>

class Hub;
class OnionSkinFlyout;
class QComboBox;
class QLabel;
class QToolButton;

// The bar under the canvas: the tween controls of the current key on the
// left (advanced timeline only), the frame and playback buttons in the
// middle, the view toggles and the onion-skin switch with its settings
// flyout on the right. Its buttons carry registered commands.
class Controls : public QWidget {
    Q_OBJECT

public:
    explicit Controls(Hub* hub, QWidget* parent = nullptr);

    void setAdvancedTimelineMode(bool on);
    QWidget* firstFocusWidget() const;
    QWidget* lastFocusWidget() const;
    void applyTabOrder();

    // Null until the settings button first opens it.
    OnionSkinFlyout* onionFlyout() const { return m_flyout; }
    QToolButton* onionSettingsButton() const { return m_onionSettings; }
    QToolButton* muteButton() const { return m_mute; }
    QLabel* stepLabel() const { return m_stepLabel; }
    QList<QWidget*> focusChain() const { return m_focusChain; }

    QComboBox* tweenTypeBox = nullptr;
    QComboBox* stepBox = nullptr;
    QToolButton* bridgeButton = nullptr;

public slots:
    void onTweenStateUpdated(int tweenFrames, int tweenType, int tweenStepAmount);
    void onPropTweenStateUpdated(bool show, int tweenType);

private:
    QToolButton* addCommandButton(class QBoxLayout* group, const char* id, QSize iconSize);
    void showTweenControls(bool tweenBox, bool stepBoxes);

    Hub* m_hub;
    OnionSkinFlyout* m_flyout = nullptr;
    QToolButton* m_onionSettings = nullptr;
    QToolButton* m_mute = nullptr;
    QLabel* m_stepLabel = nullptr;
    QList<QWidget*> m_focusChain;
    bool m_advancedMode = false;
    // While the tween controls stand for a scene property key, the step box is idle.
    bool m_propertyTweenMode = false;
};
