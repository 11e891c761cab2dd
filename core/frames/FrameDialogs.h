#pragma once

#include <QString>

#include <functional>
#include <optional>

// The choices of the time-axis dialogs. The Director asks for them through
// FrameDialogRunners, which tests replace so that nothing blocks.

struct InsertTweenedFramesChoice {
    int count = 1;
    int tweenType = 1;
};

struct TweenFromFrameChoice {
    int fromKey = 1;
    int interpolation = 1;
    bool includeTweened = false;
};

// How a FrameRangePopup is set up: labels, ranges and start values of its
// fields, which optional rows it shows, its title and note.
struct FrameRangeRequest {
    QString title;
    QString note;
    QString firstLabel;
    int firstLow = 1;
    int firstHigh = 1;
    int firstValue = 1;
    bool secondShown = true;
    QString secondLabel;
    int secondLow = 1;
    int secondHigh = 1;
    int secondValue = 1;
    bool extraShown = false;
    QString extraLabel;
    int extraLow = 1;
    int extraHigh = 1;
    int extraValue = 1;
    // The check box shows only with a text.
    QString checkText;
};

struct FrameRangeChoice {
    int from = 0;
    int to = 0;
    int extra = 0;
    bool checked = false;
};

// Each runner shows its dialog modally; nullopt stands for Cancel.
struct FrameDialogRunners {
    std::function<std::optional<InsertTweenedFramesChoice>()> insertTweenedFrames;
    // The blend amount 0..1 chosen on the custom-tween slider.
    std::function<std::optional<double>()> customTween;
    // maxSource: the highest source number the field accepts.
    std::function<std::optional<TweenFromFrameChoice>(int maxSource)> tweenFromFrame;
    std::function<std::optional<FrameRangeChoice>(const FrameRangeRequest&)> frameRange;
    std::function<void(const QString& text)> message;
};
