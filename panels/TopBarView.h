#pragma once

#include "core/ToolOptionsView.h"

#include <QObject>

class Frame;
class Hub;
class TopBar;

// The option bar's side of the services: it shows what they push and, on a
// tool-options notice, reads the tool, the selection and the current key
// itself. A child of the bar, made first so that it goes before the rows.
class TopBarView final : public QObject, public ToolOptionsView {
    Q_OBJECT
public:
    explicit TopBarView(TopBar& bar);

    void hideAllToolOptions() override;
    void setEditSelectionMode(int mode) override;
    void setAddBoneChecked(bool on) override;
    void setBoneChainCurved(bool curved) override;
    void setRigToggleIndex(int index) override;
    void setMeshEdgeLength(double length) override;
    void setRigidityPaintState(bool paint, bool flex, double size) override;
    void setRigFrameLabel(int count) override;
    void refreshColorSwatches() override;
    void setColorButtonSwatch(const GradientData& paint, bool linked) override;
    void showFillPaintSwatch(const FillPaintData& paint, bool linked) override;
    void showStrokeColorSwatch(const QColor& color) override;

private:
    void showToolState(Hub& hub);
    void showMoveRows(Hub& hub, const Frame& frame, bool stopMotion);

    TopBar& m_bar;
};
