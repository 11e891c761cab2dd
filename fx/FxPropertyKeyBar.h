#pragma once

#include <QString>
#include <QWidget>

#include <functional>

struct FxProperty;
class QToolButton;

// The four buttons beside one animatable effect setting: animate, previous
// key, add or remove the key at the frame, next key. It knows no effects:
// its creator gives it callbacks and refreshes it from the setting's track.
class FxPropertyKeyBar : public QWidget {
    Q_OBJECT

public:
    explicit FxPropertyKeyBar(QWidget* parent = nullptr);

    // The state a track shows at the frame; a null track is a static setting.
    void setFromProperty(const FxProperty* track, int frame);
    void setState(bool animated, bool keyHere, bool hasPrevious, bool hasNext);

    std::function<void()> onToggleAnimated;
    std::function<void()> onToggleKey;
    std::function<void()> onPreviousKey;
    std::function<void()> onNextKey;
    QString propertyId;

    QToolButton* animateButton = nullptr;
    QToolButton* previousKeyButton = nullptr;
    QToolButton* keyButton = nullptr;
    QToolButton* nextKeyButton = nullptr;
};
