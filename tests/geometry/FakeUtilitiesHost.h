/*
 * Answers the questions Utilities asks of its host from plain public fields, so geometry code can
 * run on state a test sets by hand. The overrides read those fields at the moment of the call, so
 * a change made halfway through a test counts from the next call on. Results travel back the same
 * way: selection changes land in the fields the getters read, while refusals and dropped figure
 * ids pile up in call order and are not cleared. Layers, key numbers and pending frames get fixed
 * answers or are ignored.
 */
#pragma once

#include "geometry/InkPlacementCapture.h"
#include "geometry/Utilities.h"
#include "geometry/UtilitiesHost.h"
#include "model/Frame.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "model/ToolId.h"

#include <QStringList>

// A document for the utilities: one frame as the current key, a tool, a
// selection and a zoom; it records refusals and cache drops. Installed for
// its lifetime.
class FakeUtilitiesHost : public UtilitiesHost {
public:
    FakeUtilitiesHost()
        : m_previous(Utilities::instance().host()) {
        Utilities::instance().setHost(this);
    }
    // Puts back whichever host was installed at construction, so nested fakes must be destroyed in
    // reverse order of creation.
    ~FakeUtilitiesHost() override { Utilities::instance().setHost(m_previous); }

    Frame* currentKeyFrame() override { return hasKey ? &frame : nullptr; }
    int activeTool() const override { return tool; }
    const std::vector<int>& selectedFigureIds() const override { return selectedFigures; }
    int selectedSegmentId() const override { return selectedSegment; }
    void setSelectedSegmentId(int segmentId) override { selectedSegment = segmentId; }
    bool middleDotsShown() const override { return middleDots; }
    bool soloRotateDrag() const override { return soloRotate; }
    // With zoom at 2, a view length of 10 is 5 on the canvas; zoom must not be 0.
    double viewToCanvasLength(double length) const override { return length / zoom; }
    // The pointer leads into the vector itself, so adding or removing clips can leave it dangling;
    // the first match wins if ids repeat.
    const Group* clipById(int clipId) const override {
        for (const Group& clip : clips)
            if (clip.id == clipId)
                return &clip;
        return nullptr;
    }
    const ImageGroup* imageGroupById(int groupId) const override {
        for (const ImageGroup& group : imageGroups)
            if (group.groupId == groupId)
                return &group;
        return nullptr;
    }
    const Image* imageById(int imageId) const override {
        for (const Image& image : images)
            if (image.id == imageId)
                return &image;
        return nullptr;
    }
    const InkPlacementCapture* inkPlacementSources() const override {
        return capture.active ? &capture : nullptr;
    }
    void dropFigureCaches(int figureId) override { droppedCaches.push_back(figureId); }
    void showRefusal(const QString& text) override { refusals.append(text); }
    Layer* currentLayer() override { return nullptr; }
    int currentLayerIndex() const override { return -1; }
    int currentKeyNumber() const override { return 0; }
    int nextFullKeyAfter(int frame) const override { return frame; }
    void selectOnlyFigure(int figureId) override {
        selectedFigures = {figureId};
        selectedSegment = -1;
    }
    void addFramesToPending(const std::vector<int>&, const std::vector<Frame>&,
                            const std::vector<Frame>&) override {}
    // Appends after the target's own effects and leaves the dragged figure unchanged; the two must
    // be different figures, since the range inserted may not come from the vector that grows.
    void mergeFigureEffects(Figure& dragged, Figure& target) override {
        target.fxStack.insert(target.fxStack.end(), dragged.fxStack.begin(),
                              dragged.fxStack.end());
    }

    Frame frame;
    bool hasKey = true;
    int tool = ToolId::Move;
    std::vector<int> selectedFigures;
    int selectedSegment = -1;
    bool middleDots = true;
    bool soloRotate = false;
    double zoom = 1.0;
    std::vector<Group> clips;
    std::vector<ImageGroup> imageGroups;
    std::vector<Image> images;
    InkPlacementCapture capture;
    std::vector<int> droppedCaches;
    QStringList refusals;

private:
    // Not owned; it has to outlive this object.
    UtilitiesHost* m_previous;
};
