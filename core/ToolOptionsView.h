#pragma once

#include "core/LiveView.h"

struct FillPaintData;
class GradientData;
class QColor;

// What a service must show on the tool option bar beyond what the bar reads
// itself on a `SceneChange::ToolOptions` notice; the bar implements it.
// Without one (tests without a window) nothing is shown.
class ToolOptionsView : public LiveView<ToolOptionsView> {
public:
    virtual void hideAllToolOptions() = 0;
    virtual void setEditSelectionMode(int mode) = 0;
    virtual void setAddBoneChecked(bool on) = 0;
    virtual void setBoneChainCurved(bool curved) = 0;
    virtual void setRigToggleIndex(int index) = 0;
    virtual void setMeshEdgeLength(double length) = 0;
    virtual void setRigidityPaintState(bool paint, bool flex, double size) = 0;
    virtual void setRigFrameLabel(int count) = 0;
    // The colour buttons read the current tool's colours again.
    virtual void refreshColorSwatches() = 0;
    virtual void setColorButtonSwatch(const GradientData& paint, bool linked) = 0;
    virtual void showFillPaintSwatch(const FillPaintData& paint, bool linked) = 0;
    virtual void showStrokeColorSwatch(const QColor& color) = 0;

protected:
    virtual ~ToolOptionsView() = default;
};
