/*
 * Checks the defaults, copying, moving, lookups and simple setters of Figure. The copy, move and
 * self-assignment tests build a richly filled figure with busyFigure and hand it, with its
 * duplicate, to expectSameFields. A field is therefore guarded against being lost only when the
 * first sets it and the second compares it. The lookup and setter tests build small figures by
 * hand, with segmentWithId for segments that need only an id. No state is shared between tests.
 */
#include "model/Figure.h"
#include "model/BrushId.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Leaves everything but the id at the Segment defaults, so a test can tell entries apart by id and
// change one more field, such as dx, to mark a duplicate.
Segment segmentWithId(int id) {
    Segment s;
    s.id = id;
    return s;
}

// A figure with something other than the default in every kind of field.
Figure busyFigure() {
    // A value equal to the default would let a dropped field pass unseen, because a fresh Figure
    // would hold it too. A new field needs a different value here and a matching line in
    // expectSameFields.
    Figure f;
    f.id = 7;
    f.setText("Hello");
    f.setFont("Inter");
    f.setStrokeText(true);
    f.setTextStrokeGradient(GradientData::fromColors(Qt::red, Qt::blue, 2));
    // The link sits in a LazyRecord, and edit() gives the writable value behind it; comparisons
    // are made on the wrapper itself.
    f.textStrokeLink.edit().link("ts");
    f.setGradient(GradientData::fromColors(Qt::green, Qt::yellow, 1));
    f.gradientLink.edit().link("g");
    f.colorLink.edit().link("c");
    f.setFillGradient(GradientData::fromColor(Qt::cyan));
    f.fillLink.edit().link("f");
    f.fillPaintMode = 2;
    f.fillTexture.edit().textureId = 3;
    f.fillTexture.edit().strength = 0.5;
    f.filled = true;
    f.scale = 2.5;
    f.thickness = 4.0;
    f.location = QPointF(12, 34);
    f.rotation = 45.0;
    f.attachedFigure = 3;
    f.attachedSegment = 9;
    f.setCoMoveGroups({{1, 2}});
    f.fillUnionPath.addRect(0, 0, 5, 5);
    // A new figure has this flag set to true, so false is the value that reveals a lost copy.
    f.fillUnionPathStale = false;
    f.brush.edit().brushIndex = BrushId::LivelyInk;
    f.brush.edit().hasEndFade = true;
    f.brush.edit().endFade = 0.25;
    f.cachedOutline.addEllipse(0, 0, 10, 10);
    f.cachedOutlineValid = true;
    f.drawingStrokeSmoothing = 80.0;
    FigureFx glow;
    glow.kind = FigureFx::Glow;
    glow.glowStrength = 3.0;
    f.fxStack = {glow};
    f.wobble = true;
    f.setPhysicsEnabled(true);
    f.setPhysicsFriction(0.9);
    f.setPhysicsAngularVelocity(-2.0);
    f.tempRootSegmentId = 2;

    Segment limb = segmentWithId(1);
    limb.dx = 3.0;
    DrawingStroke stroke;
    stroke.strokeId = "abc";
    stroke.cubics.push_back(ThickCubic{{0, 0}, {1, 1}, {2, 2}, {3, 3}, 0.5, 1, 1, 0.2, true});
    limb.drawingStrokes.push_back(stroke);
    f.appendSegment(limb);
    f.appendSegment(segmentWithId(2));
    Polyfill polyfill;
    polyfill.id = 1;
    polyfill.segmentIds = {1, 2};
    f.polyfills.push_back(polyfill);
    // The arguments are the polyfill id and the position in the list, so the segments end up as 1,
    // placeholder, 2. CopiesCarryEveryField relies on finding the placeholder at index 1.
    f.insertPolyfillPlaceholder(1, 1);
    return f;
}

// Has to return void, because the ASSERT_EQ inside returns from the function it stands in. A
// polyfill count mismatch therefore ends this helper early, while the calling test runs on.
void expectSameFields(const Figure& a, const Figure& b) {
    EXPECT_EQ(a.segments, b.segments);
    // Must be an ASSERT: the loop below indexes b.polyfills by the size of a.polyfills and would
    // read past the end if b had fewer.
    ASSERT_EQ(a.polyfills.size(), b.polyfills.size());
    for (size_t i = 0; i < a.polyfills.size(); ++i) {
        EXPECT_EQ(a.polyfills[i].id, b.polyfills[i].id);
        EXPECT_EQ(a.polyfills[i].segmentIds, b.polyfills[i].segmentIds);
    }
    EXPECT_EQ(a.text(), b.text());
    EXPECT_EQ(a.font(), b.font());
    EXPECT_EQ(a.strokeText(), b.strokeText());
    EXPECT_EQ(a.textStrokePaint, b.textStrokePaint);
    EXPECT_EQ(a.textStrokeLink, b.textStrokeLink);
    EXPECT_EQ(a.gradient, b.gradient);
    EXPECT_EQ(a.gradientLink, b.gradientLink);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.colorLink, b.colorLink);
    EXPECT_EQ(a.fillGradient, b.fillGradient);
    EXPECT_EQ(a.fillLink, b.fillLink);
    EXPECT_EQ(a.fillPaintMode, b.fillPaintMode);
    EXPECT_EQ(a.fillTexture, b.fillTexture);
    EXPECT_EQ(a.filled, b.filled);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.thickness, b.thickness);
    EXPECT_EQ(a.location, b.location);
    EXPECT_EQ(a.rotation, b.rotation);
    EXPECT_EQ(a.attachedFigure, b.attachedFigure);
    EXPECT_EQ(a.attachedSegment, b.attachedSegment);
    EXPECT_EQ(a.coMoveGroups, b.coMoveGroups);
    EXPECT_EQ(a.fillUnionPath, b.fillUnionPath);
    EXPECT_EQ(a.fillUnionPathStale, b.fillUnionPathStale);
    EXPECT_EQ(a.brush, b.brush);
    EXPECT_EQ(a.cachedOutline, b.cachedOutline);
    EXPECT_EQ(a.cachedOutlineValid, b.cachedOutlineValid);
    EXPECT_EQ(a.drawingStrokeSmoothing, b.drawingStrokeSmoothing);
    EXPECT_EQ(a.fxStack, b.fxStack);
    EXPECT_EQ(a.wobble, b.wobble);
    EXPECT_EQ(a.physicsEnabled(), b.physicsEnabled());
    EXPECT_EQ(a.physicsFriction(), b.physicsFriction());
    EXPECT_EQ(a.physicsAngularVelocity(), b.physicsAngularVelocity());
    EXPECT_EQ(a.tempRootSegmentId, b.tempRootSegmentId);
}

} // namespace

// Changing a default in Figure means changing it here and making sure that busyFigure still
// differs from it. Thickness, for instance, is 10 here and 4 there.
TEST(FigureTest, Defaults) {
    const Figure f;
    EXPECT_EQ(f.id, -1);
    EXPECT_TRUE(f.segments.empty());
    EXPECT_TRUE(f.polyfills.empty());
    EXPECT_TRUE(f.text().isEmpty());
    EXPECT_EQ(f.font(), "Segoe UI");
    EXPECT_FALSE(f.strokeText());
    EXPECT_EQ(f.textStrokePaint, GradientData::fromColor(QColor(1, 200, 200, 255)));
    EXPECT_EQ(f.textStrokeWidth(), 5);
    EXPECT_EQ(f.fontStyle(), 0);
    EXPECT_EQ(f.color, QColor(0, 0, 0, 255));
    EXPECT_EQ(f.gradient, GradientData::fromColor(QColor(0, 0, 0)));
    EXPECT_EQ(f.fillGradient, GradientData::fromColor(QColor(0, 0, 0)));
    // An untouched link must compare equal to a plain default SwatchLink, without edit() having
    // been called on it first.
    for (const LazyRecord<SwatchLink>* link :
         {&f.colorLink, &f.gradientLink, &f.fillLink, &f.textStrokeLink})
        EXPECT_EQ(*link, SwatchLink{});
    EXPECT_EQ(f.fillPaintMode, 0);
    EXPECT_EQ(f.fillTexture, FillTextureSettings{});
    EXPECT_FALSE(f.filled);
    EXPECT_EQ(f.scale, 1.0);
    EXPECT_EQ(f.thickness, 10.0);
    EXPECT_EQ(f.location, QPointF(0, 0));
    EXPECT_EQ(f.rotation, 0.0);
    EXPECT_EQ(f.attachedFigure, -1);
    EXPECT_EQ(f.attachedSegment, -1);
    EXPECT_TRUE(f.coMoveGroups->empty());
    EXPECT_TRUE(f.fillUnionPath.isEmpty());
    EXPECT_TRUE(f.fillUnionPathStale);
    EXPECT_EQ(f.brush, StrokeBrushSettings{});
    EXPECT_TRUE(f.cachedOutline.isEmpty());
    EXPECT_FALSE(f.cachedOutlineValid);
    EXPECT_EQ(f.drawingStrokeSmoothing, 35.0);
    EXPECT_TRUE(f.fxStack.empty());
    EXPECT_FALSE(f.wobble);
    EXPECT_EQ(f.wobbleAmplitude, 2.0);
    EXPECT_TRUE(f.wobbleBoil);
    EXPECT_EQ(f.wobbleBoilHoldFrames, 1);
    EXPECT_FALSE(f.physicsEnabled());
    EXPECT_EQ(f.physicsBodyType(), 1);
    EXPECT_EQ(f.physicsShapeMode(), 1);
    EXPECT_EQ(f.physicsRagdollAmount(), 0.0);
    EXPECT_EQ(f.physicsDensity(), 1.0);
    EXPECT_EQ(f.physicsFriction(), 0.4);
    EXPECT_EQ(f.physicsRestitution(), 0.1);
    EXPECT_EQ(f.physicsLinearDamping(), 0.02);
    EXPECT_EQ(f.physicsAngularDamping(), 0.05);
    EXPECT_EQ(f.physicsGravityScale(), 1.0);
    EXPECT_FALSE(f.physicsLockedRotation());
    EXPECT_FALSE(f.physicsPinned());
    EXPECT_FALSE(f.physicsAllowSleep());
    EXPECT_EQ(f.physicsColliderPadding(), 0.0);
    EXPECT_EQ(f.physicsMotorSpeed(), 0.0);
    EXPECT_EQ(f.physicsMotorTorque(), 0.0);
    EXPECT_EQ(f.physicsLinearVelocityX(), 0.0);
    EXPECT_EQ(f.physicsLinearVelocityY(), 0.0);
    EXPECT_EQ(f.physicsAngularVelocity(), 0.0);
    EXPECT_EQ(f.tempRootSegmentId, -1);
}

TEST(FigureTest, CopiesCarryEveryField) {
    Figure source = busyFigure();

    const Figure copy(source);
    expectSameFields(copy, source);
    // The field comparison would also pass if both figures had lost the flag, so this checks that
    // it is really set.
    EXPECT_TRUE(copy.cachedOutlineValid);
    // Ids stay as they are, placeholders included.
    EXPECT_EQ(copy.segments[1].id, Figure::placeholderId(1));

    // Declared first and assigned afterwards, because "Figure target = source" would run the copy
    // constructor again instead of copy assignment.
    Figure target;
    target = source;
    expectSameFields(target, source);

    Figure moved(std::move(target));
    expectSameFields(moved, source);

    // Figures live in vectors by value.
    std::vector<Figure> frameFigures(3, source);
    // The list grows to four, then erase shifts the last three down by assignment. The figure at
    // back() has thus been copied in and then assigned into its final slot.
    frameFigures.push_back(source);
    frameFigures.erase(frameFigures.begin());
    expectSameFields(frameFigures.back(), source);
}

// A list of figures that grows or lets go of its spare room (a frame read
// figure by figure) moves them: their segments stay where they are. Move
// assignment too keeps every field.
TEST(FigureTest, AListGrownOrFittedMovesItsFigures) {
    std::vector<Figure> figures(3, busyFigure());
    // After pop_back two figures are left, so shrink_to_fit has spare room to release only if the
    // capacity is above 2. Without it nothing would be relocated and the address check below would
    // prove nothing.
    ASSERT_GT(figures.capacity(), 2u);
    figures.pop_back();
    // The buffer address tells a move from a copy: a moved std::vector hands over its buffer,
    // while a copied one allocates its own.
    const Segment* segments = figures[0].segments.data();
    figures.shrink_to_fit();
    EXPECT_EQ(figures[0].segments.data(), segments) << "the figure was copied, not moved";
    expectSameFields(figures[0], busyFigure());

    // One growth, so that a copy could not land in the room it left.
    std::vector<Figure> grown;
    grown.reserve(1);
    grown.push_back(busyFigure());
    const Segment* first = grown[0].segments.data();
    // With room reserved for one, this second push makes the list reallocate. When it does,
    // std::vector moves its elements only if their move constructor is noexcept or they cannot be
    // copied. Figure can be copied, so a move constructor that lost noexcept would make the next
    // check fail.
    grown.push_back(busyFigure());
    EXPECT_EQ(grown[0].segments.data(), first) << "a growing list copied its figure";

    Figure target;
    // figures[0] still owns the segment buffer noted before shrink_to_fit, so move assignment must
    // bring that same address into target.
    target = std::move(figures[0]);
    expectSameFields(target, busyFigure());
    EXPECT_EQ(target.segments.data(), segments);
}

TEST(FigureTest, SelfAssignmentChangesNothing) {
    Figure f = busyFigure();
    // Taken before the assignment, since a damaged figure could not be checked against itself.
    const Figure before(f);
    // Going through a reference puts the same object on both sides without the compiler warning
    // that a plain "f = f" can raise.
    Figure& alias = f;
    f = alias;
    expectSameFields(f, before);
}

TEST(FigureTest, Lookups) {
    Figure f;
    f.appendSegment(segmentWithId(4));
    // Shares id 4 with the segment before it and differs only in dx, 99 against 0, so a lookup
    // shows which of the two it picked: the first.
    Segment duplicate = segmentWithId(4);
    duplicate.dx = 99.0;
    f.appendSegment(duplicate);
    f.appendSegment(segmentWithId(1));
    Polyfill polyfill;
    polyfill.id = 2;
    f.polyfills.push_back(polyfill);
    // The list is now placeholder, 4, 4, 1, which is where the expected indexes 1 and 3 below come
    // from.
    f.insertPolyfillPlaceholder(2, 0);

    EXPECT_EQ(f.segmentIndex(4), 1); // the placeholder sits at 0
    EXPECT_EQ(f.segmentById(4).dx, 0.0);
    EXPECT_EQ(f.segmentIndex(1), 3);
    EXPECT_EQ(f.segmentIndex(8), -1);
    // Placeholders never answer to -1 ("none").
    EXPECT_EQ(f.segmentIndex(-1), -1);
    EXPECT_EQ(f.segmentIndex(Figure::placeholderId(2)), 0);

    // A miss is no error: it yields a segment with id -1. Callers have to check the id, or ask
    // segmentIndex, to tell it from a real segment.
    const Segment missing = f.segmentById(8);
    EXPECT_EQ(missing.id, -1);
    EXPECT_EQ(missing.length, -1.0);
    EXPECT_EQ(missing.thickness, 1.0);

    // Only the placeholder is left out. Order and duplicates are kept, giving 4, 4, 1 with the dx
    // of 99 still on the second.
    const std::vector<Segment> real = f.segmentsWithoutPlaceholders();
    ASSERT_EQ(real.size(), 3u);
    EXPECT_EQ(real[0].id, 4);
    EXPECT_EQ(real[1].dx, 99.0);
    EXPECT_EQ(real[2].id, 1);

    EXPECT_EQ(f.polyfillIndex(2), 0);
    EXPECT_EQ(f.polyfillIndex(3), -1);
}

TEST(FigureTest, SimpleSetters) {
    Figure f;
    // The figure is empty and has no polyfill with id 1, yet the placeholder goes in: a position
    // equal to the list size is accepted, and no matching entry in polyfills is needed.
    f.insertPolyfillPlaceholder(1, 0);
    f.appendSegment(segmentWithId(5));
    EXPECT_EQ(f.segments.back().id, 5);
    EXPECT_TRUE(f.segments.front().polyfillPlaceholder);

    f.setText("Title");
    EXPECT_EQ(f.text(), "Title");

    f.appendSegment(segmentWithId(6));
    f.setLocation(QPointF(3, 4));
    EXPECT_EQ(f.location, QPointF(3, 4));
    EXPECT_EQ(f.segments.back().shape.get(), SegmentShape{});

    // Filled and marked valid by hand so that both halves of the reset show: the path must be
    // emptied and the flag cleared.
    f.cachedOutline.addRect(0, 0, 1, 1);
    f.cachedOutlineValid = true;
    f.invalidateRenderCache();
    EXPECT_TRUE(f.cachedOutline.isEmpty());
    EXPECT_FALSE(f.cachedOutlineValid);
}

TEST(FigureTest, ContentIsSegmentsOrAText) {
    Figure figure;
    EXPECT_FALSE(figure.hasContent());
    figure.setText(QStringLiteral("A"));
    EXPECT_TRUE(figure.hasContent()) << "a text figure needs no segments";
    // The text is taken away again so that the segment alone has to count as content; an untouched
    // default Segment is enough.
    figure.setText(QString());
    figure.segments.push_back(Segment());
    EXPECT_TRUE(figure.hasContent());
}
