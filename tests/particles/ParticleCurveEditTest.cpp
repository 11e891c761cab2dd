/*
 * Sends real mouse events to the curve canvas and checks the resulting points, the shape name in
 * the combo and the number of change signals. The Editor fixture owns the widget and the spy, and
 * converts curve coordinates to pixels. Loading a curve must stay silent, while choosing a shape
 * or dragging a point must notify. An empty point list stands for the straight diagonal.
 */
#include "particles/ParticleCurveEdit.h"
#include "particles/ParticleCurveCanvas.h"
#include "particles/ParticlePreset.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Editor {
    ParticleCurveEdit edit;
    // Declared after edit because it connects to it: members are initialised in the order of
    // declaration.
    QSignalSpy changed{&edit, &ParticleCurveEdit::curveChanged};

    Editor() {
        edit.resize(200, 100);
        edit.show();
    }
    ParticleCurveCanvas* canvas() { return edit.canvas(); }
    // Rounds to whole pixels, so a dragged point lands near the requested value and not exactly on
    // it.
    QPoint at(QPointF curvePoint) { return canvas()->toWidget(curvePoint).toPoint(); }
    QString preset() { return edit.presetCombo()->currentText(); }
};

} // namespace

TEST(ParticleCurveEdit, LoadingIsSilentAndNamesTheShape) {
    Editor e;
    EXPECT_EQ(e.preset(), QStringLiteral("Linear"));
    // The stored list may be empty, but the canvas still shows the two end points.
    EXPECT_EQ(e.canvas()->displayedPoints().size(), 2u);
    e.edit.setPoints(particleCurveShape(5));
    EXPECT_EQ(e.preset(), QStringLiteral("Pulse"));
    e.edit.setPoints({{0, 0.2}, {1, 1}});
    EXPECT_EQ(e.preset(), QStringLiteral("Custom"));
    EXPECT_EQ(e.changed.count(), 0);
    // Emitting the signal stands for a user's choice; entry 6 is Custom, which has no shape of its
    // own to load.
    emit e.edit.presetCombo()->activated(6);
    EXPECT_EQ(e.changed.count(), 0) << "choosing Custom changes nothing";
    emit e.edit.presetCombo()->activated(1);
    EXPECT_EQ(e.changed.count(), 1);
    EXPECT_EQ(e.edit.points(), particleCurveShape(1));
}

TEST(ParticleCurveEdit, DragsKeepEndsInPlaceAndInteriorPointsApart) {
    Editor e;
    e.edit.setPoints({{0, 0}, {0.35, 0.7}, {0.5, 0.6}, {1, 1}});
    // The interior point stops 0.01 before its right neighbour.
    QTest::mousePress(e.canvas(), Qt::LeftButton, {}, e.at({0.35, 0.7}));
    // The pointer goes far beyond the neighbour at 0.5, so the point is held at 0.5 - 0.01 = 0.49
    // and the order of the points survives.
    QTest::mouseMove(e.canvas(), e.at({0.9, 0.5}));
    QTest::mouseRelease(e.canvas(), Qt::LeftButton, {}, e.at({0.9, 0.5}));
    ASSERT_EQ(e.edit.points().size(), 4u);
    EXPECT_NEAR(e.edit.points()[1].x(), 0.49, 1e-9);
    // An end point moves up and down only.
    QTest::mousePress(e.canvas(), Qt::LeftButton, {}, e.at({1, 1}));
    QTest::mouseMove(e.canvas(), e.at({0.7, 0.4}));
    QTest::mouseRelease(e.canvas(), Qt::LeftButton, {}, e.at({0.7, 0.4}));
    EXPECT_EQ(e.edit.points().back().x(), 1.0);
    // The target was 0.4; the looser bound leaves room for pixel rounding.
    EXPECT_LT(e.edit.points().back().y(), 0.6);
    EXPECT_GE(e.changed.count(), 2);
    EXPECT_EQ(e.preset(), QStringLiteral("Custom"));
}

TEST(ParticleCurveEdit, AddingAndRemovingPoints) {
    Editor e;
    e.edit.setPoints(particleCurveShape(1));
    // Removing the middle point of Ease Out leaves the diagonal: the empty curve.
    QTest::mouseClick(e.canvas(), Qt::RightButton, {}, e.at({0.35, 0.7}));
    EXPECT_TRUE(e.edit.points().empty());
    EXPECT_EQ(e.preset(), QStringLiteral("Linear"));
    QTest::mouseClick(e.canvas(), Qt::RightButton, {}, e.at({0, 0}));
    EXPECT_TRUE(e.edit.points().empty()) << "end points stay";

    // A double-click at the very left edge adds a point at 0.01.
    QTest::mouseDClick(e.canvas(), Qt::LeftButton, {}, QPoint(1, 30));
    ASSERT_EQ(e.edit.points().size(), 3u);
    EXPECT_NEAR(e.edit.points()[1].x(), 0.01, 1e-9);
    // Three points exist already and seven more are tried, so the limit of eight is reached before
    // the loop ends and the remaining clicks add nothing.
    for (double x : {0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8})
        QTest::mouseDClick(e.canvas(), Qt::LeftButton, {}, e.at({x, 0.1}));
    EXPECT_EQ(e.edit.points().size(), 8u) << "at most eight points";
    // Strictly rising positions: no two points may share an x.
    for (std::size_t i = 1; i < e.edit.points().size(); ++i)
        EXPECT_LT(e.edit.points()[i - 1].x(), e.edit.points()[i].x());
}
