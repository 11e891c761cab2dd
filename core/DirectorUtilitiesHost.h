#pragma once

#include "geometry/UtilitiesHost.h"

#include <QObject>

#include <functional>

class Hub;
class Utilities;

// The Director as the figure utilities see it. Installs itself in the
// utilities for the Director's lifetime (a child of it) and removes itself
// when it goes.
class DirectorUtilitiesHost : public QObject, public UtilitiesHost {
public:
    DirectorUtilitiesHost(Hub& hub, Utilities& utilities);
    ~DirectorUtilitiesHost() override;

    Frame* currentKeyFrame() override;
    int activeTool() const override;
    const std::vector<int>& selectedFigureIds() const override;
    int selectedSegmentId() const override;
    void setSelectedSegmentId(int segmentId) override;
    bool middleDotsShown() const override;
    bool soloRotateDrag() const override;
    double viewToCanvasLength(double length) const override;
    const Group* clipById(int clipId) const override;
    const ImageGroup* imageGroupById(int groupId) const override;
    const Image* imageById(int imageId) const override;
    const InkPlacementCapture* inkPlacementSources() const override;
    void dropFigureCaches(int figureId) override;
    void showRefusal(const QString& text) override;
    Layer* currentLayer() override;
    int currentLayerIndex() const override;
    int currentKeyNumber() const override;
    int nextFullKeyAfter(int frame) const override;
    void selectOnlyFigure(int figureId) override;
    void addFramesToPending(const std::vector<int>& keys, const std::vector<Frame>& framesBefore,
                            const std::vector<Frame>& framesAfter) override;
    void mergeFigureEffects(Figure& dragged, Figure& target) override;

    // Shows refusals instead of the message box; null restores the box.
    using RefusalRunner = std::function<void(const QString& text)>;
    void setRefusalRunner(RefusalRunner runner) { m_refusalRunner = std::move(runner); }

private:
    RefusalRunner m_refusalRunner;
    Hub& m_hub;
    Utilities& m_utilities;
};
