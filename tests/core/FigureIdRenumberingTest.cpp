/*
 * Checks that giving figures new ids across layers keeps their attachments and the clip changes
 * pointing at them. One id map serves the whole run, so a figure that appears in two keys gets the
 * same new id in both.
 */
#include "HubTestSupport.h"

#include "core/FigureIdRenumbering.h"

TEST(FigureIdRenumbering, FreshIdsWithAttachmentsAndReferencesFollowing) {
    std::vector<Layer> layers(2);
    setKeys(layers[0], {0, 5});
    setKeys(layers[1], {0});
    Figure root = makeFigure(1, {{1, -1}});
    Figure attached = makeFigure(2, {{1, -1}});
    attached.attachedFigure = 1;
    attached.attachedSegment = 1;
    Figure stray = makeFigure(3);
    stray.attachedFigure = 99;
    stray.attachedSegment = 4;
    layers[0].frames[0].figures = {root, attached};
    layers[0].frames[5].figures = {root};
    layers[1].frames[0].figures = {stray};
    ClipChange change;
    change.figureId = 1;
    change.segmentId = 1;
    layers[0].frames[5].clipChanges.push_back(change);

    // The entry for 3 is already there, so figure 3 takes 30 without using the counter; 1 and 2
    // take 10 and 11.
    std::map<int, int> idMap{{3, 30}};
    int next = 10;
    std::vector<int> rebuilt;
    renumberFigureIds(
        layers, idMap, [&next] { return next++; },
        [&rebuilt](Figure& figure) { rebuilt.push_back(figure.id); });

    EXPECT_EQ(idMap, (std::map<int, int>{{1, 10}, {2, 11}, {3, 30}}));
    EXPECT_EQ(layers[0].frames[0].figureIds(), (std::vector<int>{10, 11}));
    EXPECT_EQ(layers[0].frames[5].figureIds(), std::vector<int>{10}) << "one id per old id";
    EXPECT_EQ(layers[0].frames[0].figures[1].attachedFigure, 10);
    EXPECT_EQ(layers[0].frames[0].figures[1].attachedSegment, 1);
    EXPECT_EQ(layers[1].frames[0].figures[0].id, 30);
    // Id 99 belongs to no figure here, so the attachment is cleared, segment included.
    EXPECT_EQ(layers[1].frames[0].figures[0].attachedFigure, -1);
    EXPECT_EQ(layers[1].frames[0].figures[0].attachedSegment, -1);
    EXPECT_EQ(layers[0].frames[5].clipChanges.front().figureId, 10);
    // The callback runs per figure found, not per id, and sees the new id.
    EXPECT_EQ(rebuilt, (std::vector<int>{10, 11, 10, 30}));
}
