/*
 * Guards the result of the IK solver on a long chain by comparing the pose after a drag with
 * stored numbers, once without and once with an anchored segment. For each case the scene is built
 * anew, segment 30 is dragged through six points, and the angles and the hanging figure's origin
 * are flattened into one list. That list has to keep the order of the stored tables, so a change
 * to the scene, the drag path or the order of values calls for new numbers.
 */
#include "ToolTestSupport.h"

#include "geometry/Utilities.h"

#include <cmath>
#include <vector>

namespace {

// A 30-segment zigzag chain with what a drag step handles apart: a bent
// segment (8), a fixed-angle joint (12), a side branch (31, 32 on 15) and a
// second figure hanging on segment 20. The drag pulls segment 30's end round
// an arc with Alt (the whole chain), optionally with segment 10 anchored.
class IKLongChainTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        // The tool must be active before the first press, which is then handled as an IK drag.
        hub->tools().setActiveTool(ToolId::IK);
    }

    void buildScene(bool anchor) {
        Figure chain;
        chain.id = 1;
        for (int i = 1; i <= 32; ++i) {
            Segment segment;
            segment.id = i;
            // Segment 1 is the root and 31 branches off 15. The others hang on the one before, so
            // 32 follows 31.
            segment.parent = i == 1 ? -1 : i == 31 ? 15 : i - 1;
            // Odd segments go 4 down and even ones 4 back up, so the 30 segments of the main chain
            // end at (300, 0).
            segment.setVector(i > 30 ? QPointF(3, 8) : QPointF(10, i % 2 ? 4 : -4));
            segment.updateAngleAndLength();
            chain.segments.push_back(segment);
        }
        // Segments are stored in id order from 1, so each index is one less than the id: 7 is
        // segment 8, 11 is segment 12 and 9 is segment 10.
        chain.segments[7].bendy = true;
        chain.segments[7].curve = 35;
        chain.segments[11].fixedAngle = true;
        chain.segments[9].anchor = anchor;
        Figure hanging;
        hanging.id = 2;
        for (int i = 1; i <= 2; ++i) {
            Segment segment;
            segment.id = i;
            segment.parent = i - 1 == 0 ? -1 : i - 1;
            segment.setVector(QPointF(0, 6));
            segment.updateAngleAndLength();
            hanging.segments.push_back(segment);
        }
        // The link is by id, not by position in the list: figure 1 is the chain.
        hanging.attachedFigure = 1;
        hanging.attachedSegment = 20;
        key().figures = {chain, hanging};
        // The hanging figure was given no location of its own; this places it by its attachment
        // before the drag starts.
        hub->utilities->moveAttachedFigures(key(), 1);
        hub->buildFigure(key(), 0, 1);
    }

    // Segment angles of both figures, then the hanging figure's origin.
    std::vector<double> pose() {
        // Gives 36 values: 32 angles of the chain, 2 of the hanging figure, then x and y. Angles
        // are in radians.
        std::vector<double> values;
        for (const Figure& figure : key().figures)
            for (const Segment& segment : figure.segments)
                values.push_back(segment.angle);
        const QPointF origin = key().figures.back().location;
        values.push_back(origin.x());
        values.push_back(origin.y());
        return values;
    }

    void dragAlongArc() {
        const Figure& figure = key().figures.front();
        // The press point is read from the built pose, so it hits the end of segment 30 (index 29)
        // exactly.
        const QPointF end = hub->utilities->segmentPosition(figure, figure.segments[29]);
        const Keys alt{.alt = true};
        press(end, alt);
        // Had the press picked another segment, the drag would pose the chain differently and the
        // numbers would mean nothing.
        ASSERT_EQ(hub->selection().selectedSegment, 30);
        for (int step = 1; step <= 6; ++step) {
            // The phase grows from 0.3 to 1.8 on an ellipse around (200, 0), 60 wide and 70 high
            // to each side. The first target is about (257.3, 20.7), the last about (186.4, 68.2).
            const double phase = 0.3 * step;
            drag(QPointF(200 + 60 * std::cos(phase), 70 * std::sin(phase)), alt);
        }
        // Released at the sixth drag point, since 0.3 * 6 is 1.8, so the release brings no new
        // target.
        release(QPointF(200 + 60 * std::cos(1.8), 70 * std::sin(1.8)), alt);
    }
};

TEST_F(IKLongChainTest, ADragPosesTheChainAsBefore) {
    const struct {
        const char* name;
        bool anchor;
        // In the order of pose(): the last row ends with the hanging figure's second angle and its
        // origin.
        std::vector<double> pose;
    } cases[] = {
        {"plain chain",
         false,
         {
             0.21135833367942039,   -0.079530650568263722, 0.10256714751851649,
             -0.095475196847415691, 0.082836180007676077,  -0.10649464491236095,
             0.018148853821382788,  0.12040932352360291,   -0.0092218962988122113,
             -0.093533929685324813, -0.10891263032376712,  -0.81845413757125429,
             0.48057843611943807,   0.26792746281801066,   0.12721709040523024,
             0.05457526858667635,   0.037474635704495399,  0.042871380127779676,
             0.085853462895485441,  0.16914904262368238,   0.3373064397208706,
             0.61509586959246187,   1.013560261870077,     1.4645579796823436,
             1.8817415607284851,    2.2131422549149211,    2.4641834919863328,
             2.6628013592562851,    2.8320527869494372,    2.9597948217713199,
             0.95873636981718968,   0.95873636981718968,   2.1204517465309438,
             2.1204517465309438,    209.1399099869102,     2.7176635160435838,
         }},
        {"chain with a pin",
         true,
         {
             0.3691933282807085,    -0.35706877591065783, 0.35426780375264111,
             -0.34938175446973035,  0.34217596513236542,  -0.34001469523692451,
             0.19230191414089132,   -0.9952465081081695,  0.27788194920773973,
             0.16501209530264832,   0.10983820447225956,  0.014912371490363743,
             0.076334251344295487,  0.034635155926854372, 0.01164447557829165,
             0.0049236606262699619, 0.012428014006541742, 0.028739327384297908,
             0.065249450772299822,  0.13418644776511904,  0.26762829081874584,
             0.49818685872620672,   0.8482748925277217,   1.2816137661706457,
             1.7184798771553265,    2.0888934327015201,   2.3745217267323073,
             2.5946794674178006,    2.7757568130692425,   2.9188099755616466,
             0.37944747032853882,   0.79267203722281854,  2.0854891516723804,
             2.0854891516723804,    202.51241709976068,   2.0568189864010122,
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces both figures, so the second case does not start from the pose the first one
        // left.
        buildScene(c.anchor);
        dragAlongArc();
        const std::vector<double> got = pose();
        // Stops on a difference in length, because the loop below indexes both lists together.
        ASSERT_EQ(got.size(), c.pose.size());
        // Other builds (optimisation levels, sanitizers) round the solver's
        // iterations apart by up to a few 1e-7; a changed solve moves the pose
        // by far more.
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.pose[i], 1e-5) << i;
    }
}

} // namespace
