#include "geometry/Utilities.h"

#include "geometry/TextFigureFont.h"
#include "model/Figure.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

Figure rootFigure(const QPointF& offset) {
    Figure figure;
    figure.thickness = 10.0;
    Segment segment;
    segment.id = 1;
    segment.setVector(offset);
    segment.updateAngleAndLength();
    figure.segments.push_back(segment);
    Utilities& utilities = Utilities::instance();
    figure.segments.front().shape = utilities.segmentPath(figure, figure.segments.front());
    return figure;
}

TEST(FigureBounds, StrokedShapeBoundsWithTheirOffset) {
    const Figure figure = rootFigure(QPointF(100, 0));
    const FigureBounds plain = Utilities::instance().figureBoundingRect(figure, false);
    EXPECT_EQ(plain.rectangle, QRectF(-5, -5, 110, 10));
    EXPECT_EQ(plain.offset, QPointF(5, 5));
    EXPECT_EQ(Utilities::instance().figureBoundingRect(figure, true).rectangle,
              QRectF(-6, -6, 112, 12));
}

TEST(FigureBounds, ZeroLengthSegmentKeepsTheOrigin) {
    Figure figure = rootFigure(QPointF(0, 0));
    figure.location = QPointF(30, 40);
    figure.segments.front().shape =
        Utilities::instance().segmentPath(figure, figure.segments.front());
    // A box of no size contains nothing in QRectF terms, so test its edges.
    const QRectF box = Utilities::instance().figureBoundingRect(figure, false).rectangle;
    EXPECT_LE(box.left(), 30.0);
    EXPECT_GE(box.right(), 30.0);
    EXPECT_LE(box.top(), 40.0);
    EXPECT_GE(box.bottom(), 40.0);
}

TEST(FigureBounds, LongGuidesCountOnlyAlone) {
    Figure guide = rootFigure(QPointF(3001, 0));
    guide.segments.front().thickness = 0.0;
    EXPECT_EQ(Utilities::instance().figureBoundingRect(guide, false).rectangle.width(), 3001.0);

    Figure figure = rootFigure(QPointF(10, 0));
    figure.segments.push_back(guide.segments.front());
    figure.segments.back().id = 2;
    EXPECT_EQ(Utilities::instance().figureBoundingRect(figure, false).rectangle,
              QRectF(-5, -5, 20, 10));
}

TEST(FigureBounds, TextFollowsItsTurnedBox) {
    substituteMissingTextFonts();
    Figure text;
    text.text = QStringLiteral("Vexlora");
    text.location = QPointF(40.5, 60.5);
    const QRectF flat =
        QRectF(QFontMetrics(textFigureFont(text)).boundingRect(text.text)).translated(40.5, 60.5);
    FigureBounds bounds = Utilities::instance().figureBoundingRect(text, true);
    EXPECT_EQ(bounds.rectangle,
              QRectF(int(flat.left()), int(flat.top()), int(flat.width()), int(flat.height())));
    EXPECT_EQ(bounds.offset, -flat.topLeft());

    // Turned a quarter about its bottom-left corner: tall where it was wide.
    text.rotation = 90;
    bounds = Utilities::instance().figureBoundingRect(text, false);
    EXPECT_NEAR(bounds.rectangle.width(), int(flat.height()), 1.0);
    EXPECT_NEAR(bounds.rectangle.height(), int(flat.width()), 1.0);
    EXPECT_NEAR(bounds.rectangle.top(), int(flat.bottom()), 1.0);
}

} // namespace
