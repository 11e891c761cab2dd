/*
 * Builds a project snapshot for tests out of literal values, from single stroke curves up through
 * segments, figures, layers, media and effects. richSnapshot is the entry point: it fills the
 * scene, layers, palette and stop-motion state, then hands the same SaveSnapshot by reference to
 * addRichMedia and addRichEffects, in that order. The effects step edits layers and clips the
 * earlier steps put there, so it cannot run first. The parts refer to each other through
 * hand-matched ids, such as figure 41, segments 1 to 3 and the swatch "line", so changing one id
 * means changing the places that repeat it.
 */
#include "ProjectFixture.h"

#include "audio/ProjectSoundAssets.h"
#include "model/StrokeBrushSettings.h"
#include "particles/ParticleSprites.h"

#include <QBuffer>

namespace {

// The end point lies 3 units right of the start at the same height, so cubicAt(1, 2) ends at (4,
// 2), exactly where cubicAt(4, 2) begins. The four pressures all differ, so a mix-up between them
// shows, and as eighths they are exact in binary floating point.
ThickCubic cubicAt(double x, double y) {
    ThickCubic c;
    c.p0 = {x, y};
    c.cp1 = {x + 1, y + 0.5};
    c.cp2 = {x + 2, y - 0.5};
    c.p3 = {x + 3, y};
    c.pressure0 = 0.5;
    c.pressureCp1 = 0.625;
    c.pressureCp2 = 0.75;
    c.pressure1 = 0.875;
    c.cornerP3 = true;
    return c;
}

// Format_RGB32 has no alpha channel, so the picture stays opaque whatever alpha the colour
// carries. Width and height differ, 8 by 6, so swapping them would be noticeable.
QImage opaquePicture(const QColor& color) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The buffer writes directly into the array, so bytes is declared before it and outlives it. The
// format is named explicitly because a QBuffer has no file name from which Qt could derive one.
QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Places the first colour at position 0 and the second at 1, which are the two ends of the
// gradient.
GradientData paint(QColor a, QColor b, double angle) {
    GradientData g;
    g.setStops({{0.0, a}, {1.0, b}});
    g.setAngle(angle);
    return g;
}

} // namespace

// Fills one segment with the same values whatever its place in the tree; only id, parent and the
// skin bones built from them vary. A parent of -1 is what richFigure passes for the root.
Segment richSegment(int id, int parent) {
    Segment s;
    s.id = id;
    s.parent = parent;
    s.setColor(QColor(200, 10, 20));
    s.setFillColor(QColor(1, 2, 3, 4));
    s.editFillLink().link(QStringLiteral("skin"));
    // The first stop repeats the plain colour set above, so the gradient and the single colour
    // agree at the start.
    s.setGradient(paint(QColor(200, 10, 20), QColor(5, 6, 7), 180.0));
    s.useSegmentColor = true;
    s.length = 42.5;
    s.dx = 42.5; // angle 0: the vector the reader rebuilds from length and angle
    s.thickness = 3.5;
    s.ratio = 0.5;
    s.curve = 0.25;
    s.filled = true;
    s.type = Segment::Ellipse;
    s.setCurveGeometry(2);
    s.setBezierHandleMode(1);
    s.editBezierHandles().cp1 = {1.5, -2};
    s.editBezierHandles().cp2 = {3, 4.25};
    s.setTaperStart(0.5);
    s.setTaperEnd(1.5);
    s.setTaperMiddle(2);
    s.isStatic = true;
    s.anchor = true;
    s.fixedAngle = true;
    s.clipToParent = true;
    s.clipTargetId = 0;
    s.clipsChildren = true;
    s.clipMaskOnly = true;
    s.clipMaskMode = 1;
    s.drawOver = true;
    s.ignoreFillOnly = true;
    s.imageGroupId = 4;
    s.imageIndex = 2;
    s.segGroupId = 7;
    s.segGroupFrame = 3;
    s.blendGroupFrames = true;
    s.setLookOffset({0.5, -0.25});
    s.morphWeights = {{QStringLiteral("smile"), 0.75}, {QStringLiteral("blink"), 0.125}};
    s.flippedV = true;
    s.flippedH = true;
    s.capStyle = Segment::FlatCap;
    s.smart = true;
    s.setParentSideDistance(6.5);
    s.setParentRatio(0.375);
    s.stretch = true;
    s.dontRotateChildren = true;
    s.rubber = true;
    s.setRubberBend(4.5);
    s.dynamics = true;
    s.editDynamicsTuning().weight = 7;
    s.editDynamicsTuning().tension = 2.5;
    s.editDynamicsTuning().damping = 1.25;
    s.bendy = true;
    s.setImageStart({0.25, 0.125});
    s.setImageEnd({0.75, 0.875});
    // The first bone names this segment and the second its parent. For segment 2 under 1 the bones
    // are 2 and 1; for the root the second bone carries -1.
    s.setSkinBones({{id, {0.5, 0}, {0.5, 1}, true, 0.5}, {parent, {0, 0.25}, {1, 0.75}, false, 0}});
    s.curvedChain = true;
    s.flexiSolver = true;
    s.hasPicture = true;
    s.editPicture().vector = {10, 20};
    s.editPicture().origin = {-5, 2.5};
    // The table is sized and zeroed first, because writing element 17 is only valid once it
    // exists. After both lines that one element is 200 and the others are 0.
    s.editRigidity().assign(Segment::RigiditySize, 0);
    s.editRigidity()[17] = 200;
    s.setMeshEdge(16);
    DrawingStroke stroke;
    stroke.cubics = {cubicAt(1, 2), cubicAt(4, 2)};
    stroke.color = QColor(9, 8, 7);
    stroke.hasColor = true;
    stroke.thickness = 1.5;
    stroke.hasThickness = true;
    stroke.holes = {{cubicAt(0, 0)}};
    for (ThickCubic& c : stroke.holes[0]) { // holes keep points only
        c.pressure0 = c.pressureCp1 = c.pressureCp2 = c.pressure1 = 1;
        c.cornerP3 = false;
    }
    // The list stores a copy of the stroke, so the hole adjustments above have to be finished by
    // this point; later edits to the local would not reach the segment.
    s.drawingStrokes = {stroke};
    s.inkLocalSpace = true;
    s.setInkRestBounds(QRectF(0, 0, 12.5, 30));
    return s;
}

// Builds a figure with a three-segment chain, 1 as root, 2 under 1 and 3 under 2. Each figure gets
// the same segment ids, so a segment is identified only together with its figure id.
Figure richFigure(int id) {
    Figure f;
    f.id = id;
    f.setColor(QColor(0, 128, 255));
    f.colorLink.edit().link(QStringLiteral("line"));
    f.scale = 1.5;
    f.thickness = 12;
    f.location = {100.5, -20.25};
    f.setText(QStringLiteral("Hello <&>"));
    f.rotation = 15;
    f.setFillGradient(paint(QColor(10, 20, 30), QColor(40, 50, 60), 0));
    f.fillPaintMode = 1;
    f.fillTexture = {2, 64, 2, 0.5, 30, true, 1.25, 0.75, 0.5, 0.25};
    f.filled = true;
    f.setFont(QStringLiteral("Inter"));
    f.setStrokeText(true);
    f.setTextStrokeGradient(paint(QColor(1, 1, 1), QColor(2, 2, 2), 270));
    f.textStrokeLink.edit().link(QStringLiteral("outline"));
    f.setGradient(paint(QColor(0, 128, 255), QColor(255, 128, 0), 90));
    f.setTextStrokeWidth(7);
    f.setFontStyle(3);
    f.attachedFigure = 5;
    f.attachedSegment = 2;
    f.drawingStrokeSmoothing = 50;
    // The assignment replaces the whole brush, so it comes before the two overrides; placed after
    // them it would discard both.
    f.brush = StrokeBrushSettings(2);
    f.brush.edit().setOverride(BrushSetting::Spacing, 0.75);
    f.brush.edit().setOverride(BrushSetting::TileScale, 64);
    f.wobble = true;
    f.wobbleAmplitude = 8;
    f.wobbleBoil = false;
    f.wobbleBoilHoldFrames = 3;
    f.setPhysicsEnabled(true);
    f.setPhysicsBodyType(2);
    f.setPhysicsShapeMode(0);
    f.setPhysicsRagdollAmount(0.5);
    f.setPhysicsDensity(2);
    f.setPhysicsColliderPadding(1.5);
    f.setPhysicsFriction(0.25);
    f.setPhysicsRestitution(0.5);
    f.setPhysicsLinearDamping(0.125);
    f.setPhysicsAngularDamping(0.0625);
    f.setPhysicsGravityScale(-1);
    f.setPhysicsLockedRotation(true);
    f.setPhysicsPinned(true);
    f.setPhysicsAllowSleep(true);
    f.setPhysicsMotorSpeed(3);
    f.setPhysicsMotorTorque(4);
    f.setPhysicsLinearVelocityX(5);
    f.setPhysicsLinearVelocityY(0);
    f.setPhysicsAngularVelocity(-6);
    f.segments = {richSegment(1, -1), richSegment(2, 1), richSegment(3, 2)};
    f.setCoMoveGroups({{1, 2}});
    Polyfill below;
    below.id = 1;
    below.segmentIds = {1, 2, 3};
    below.setGradient(paint(QColor(0, 100, 200), QColor(9, 9, 9), 0));
    below.setStrokeGradient(paint(QColor(3, 3, 3), QColor(4, 4, 4), 180));
    below.strokeLink.link(QStringLiteral("edge"));
    below.strokeWidth = 5;
    below.strokePath = true;
    Polyfill above;
    above.id = 2;
    above.segmentIds = {3, 1};
    above.setColor(QColor(50, 60, 70));
    above.fillPaint = GradientData::fromColor(QColor(50, 60, 70));
    above.gradientEndColor = QColor(1, 2, 3);
    // The figure takes copies of both fills, so the locals below and above are out of use from
    // here on and further changes go through f.polyfills.
    f.polyfills = {below, above};
    f.insertPolyfillPlaceholder(1, 0);
    f.insertPolyfillPlaceholder(2, 2);
    // Each stored fill gets the draw order the figure reports for its id. This runs after both
    // placeholders are inserted, and by reference, so the values land in the figure's own fills.
    // Adding or moving a placeholder later would leave drawOrder stale.
    for (Polyfill& p : f.polyfills)
        p.drawOrder = f.polyfillDrawOrder(p.id);
    return f;
}

// The main layer must stay first and keep a figure on frame 0, because addRichEffects reaches both
// through front() and at(0).
SaveSnapshot richSnapshot() {
    SaveSnapshot s;
    s.savePath = QStringLiteral("/projects/walk.vxproj");
    s.scene.frameRate = 24;
    s.scene.width = 1280;
    s.scene.height = 720;
    s.scene.physicsCanvasBounds = false;
    s.scene.gravityAngle = 45;
    s.scene.gravityStrength = 2.5;
    s.scene.windAngle = 270;
    s.scene.windStrength = 1.5;
    s.scene.windTurbulence = 4;
    PhysicsExplosion onTimeline{3, 0.25, 0.5, 10, 100, 0.125, 12, true};
    PhysicsExplosion inRun{7, 0.75, 0.5, 5, 50, 0.5, 4, false};
    s.scene.explosions = {onTimeline, inRun};
    // One above the highest explosion id in use, 7, so the next id handed out cannot collide with
    // 3 or 7.
    s.scene.nextExplosionId = 8;

    Layer main;
    main.name = QStringLiteral("Walk");
    main.visible = false;
    main.color = QColor(10, 20, 30);
    main.locked = true;
    Frame first;
    first.figures = {richFigure(41), richFigure(42)};
    first.tweenType = 2;
    first.tweenStepAmount = 3;
    first.morphChannels = {{QStringLiteral("smile"), -1, 2, {{0.5, {}}, {1, {}}}, {true, 41, 1, 2, 0, 1}}};
    main.frames[0] = first;
    Frame clips;
    // This frame holds no figures of its own. Its changes point at figure 41, segment 2 and figure
    // 42, segment 3, both of which exist on frame 0.
    clips.clipOnlyChange = true;
    ClipChange change;
    change.figureId = 41;
    change.segmentId = 2;
    change.groupFrame = 5;
    change.morphWeights = {{QStringLiteral("blink"), 0.5}};
    change.hasLook = true;
    change.lookX = 0.25;
    change.lookY = -0.5;
    // Sets only the target and an image index, leaving group frame, morph weights and look at
    // their defaults, in contrast to the fuller change before it.
    ClipChange bare;
    bare.figureId = 42;
    bare.segmentId = 3;
    bare.imageIndex = 1;
    clips.clipChanges = {change, bare};
    main.frames[5] = clips;
    // A default frame stored under 6 is still an entry in the map, which differs from having no
    // key there.
    main.frames[6] = Frame();
    Layer stopMotion;
    stopMotion.role = Layer::StopMotion;
    stopMotion.color = QColor(53, 208, 239);
    stopMotion.frames[0] = Frame();
    s.layers = {main, stopMotion};

    // The string "line" is the one the figures' colour link, the outline effect and the linked
    // background pass to link(). The outline and the background also repeat this colour, (1, 2,
    // 3), so changing the swatch means changing them too.
    ColorSwatch swatch{QStringLiteral("line"), QStringLiteral("Line"),
                       GradientData::fromColor(QColor(1, 2, 3)), ColorSwatch::Linked};
    s.palette = {QStringLiteral("project"), QStringLiteral("Project Colors"), {swatch}, false};
    StrokeBrushSettings preset(2);
    preset.setOverride(BrushSetting::Spacing, 0.5);
    // The map key repeats the number the preset was constructed with. The figures' brushes use 2
    // as well but override spacing with 0.75 rather than 0.5, so preset and figure values can be
    // told apart.
    s.brushPresets.insert(2, preset);
    // The payloads here and in the textures below are plain text, not image data, so they can be
    // carried and compared as bytes but not decoded as pictures.
    s.embeddedStamps.assets = {{QStringLiteral("st-1"), QStringLiteral("Star"), 3000, false,
                                QByteArray("stamp bytes"), false}};
    s.embeddedTextures.assets = {{QStringLiteral("tx-1"), QStringLiteral("Paper"), 12, true,
                                  QByteArray("texture bytes"), false}};
    s.stopMotion.captureRoot = QStringLiteral("/projects/walk_StopMotion");
    s.stopMotion.cameraAt = 4;
    s.stopMotion.cameraInfo.valid = true;
    s.stopMotion.cameraInfo.cameraName = QStringLiteral("Canon EOS 5D");
    s.stopMotion.cameraInfo.aperture = QStringLiteral("5.6");
    s.stopMotion.options.reviewTime = 2;
    s.stopMotion.hasOptions = true;
    MotionPath path;
    path.type = 2;
    path.setPoints({QPointF(1, 2), QPointF(30, 40)});
    s.stopMotion.paths = {path};
    s.stopMotion.hasPaths = true;
    MotionBinding binding;
    binding.figureId = 41;
    binding.partSegment[0] = 1;
    binding.partSegment[14] = 3;
    binding.partOffset[14] = 0.25;
    binding.partPad[14] = -1;
    // The map key and binding.figureId must name the same figure, here 41. Only entries 0 and 14
    // of the binding's arrays are touched; the others keep their defaults.
    s.motionBindings[41] = binding;
    addRichMedia(s);
    addRichEffects(s);
    return s;
}

// The length 16 is passed explicitly because the literal contains zero bytes; without it the array
// would end after five characters. With 20 filler bytes the result is 36 bytes that start like a
// WAV file but hold no playable audio.
QByteArray tinyWav() {
    return QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(20, '\x01');
}

// Adds sounds, markers, thumbnails, images, one clip and one character. Markers, thumbnails, image
// groups, images, clips and characters are assigned, so earlier contents would be replaced.
void addRichMedia(SaveSnapshot& s) {
    const QString sound = addProjectAsset(s.soundAssets, tinyWav());
    SoundKey step;
    // The first clip refers to the sound through the name returned when it was added to the
    // project's assets, while the second keeps a bare path to a file that is not expected to
    // exist.
    step.soundFile = projectAssetRef(sound);
    step.displayName = QStringLiteral("step.wav");
    step.volume = 60;
    step.delay = 3;
    s.soundClips.addClip(2, step);
    SoundKey missing;
    missing.soundFile = QStringLiteral("/no/such/folder/rain.wav");
    missing.displayName = QStringLiteral("rain.wav");
    s.soundClips.addClip(4, missing);

    s.markers = {{1, QColor(0, 255, 0)}, {5, QColor(200, 30, 40)}};
    s.thumbnails = {{0, opaquePicture(Qt::darkBlue)}, {5, opaquePicture(Qt::yellow)}};

    ImageGroup mouths;
    mouths.groupId = 8;
    // These ids match the open and closed images created below.
    mouths.imageIds = {11, 12};
    mouths.mouthSetup.present = true;
    mouths.mouthSetup.phonemes = {{QStringLiteral("ai"), 1}};
    s.imageGroups = {mouths};
    Image open;
    open.id = 11;
    open.sourcePath = QStringLiteral("mouth_open.png");
    open.encodedData = pngBytes(opaquePicture(Qt::red)).toBase64();
    // Copying takes over the path and the encoded PNG, so both images share the same picture data
    // and differ only in id and clearImage.
    Image closed = open;
    closed.id = 12;
    closed.clearImage = true;
    // The linked image carries a path and no encoded data, and the captured one only a capture
    // file name, so together with the embedded pair three ways of locating a picture are present.
    Image linked;
    linked.id = 13;
    linked.sourcePath = QStringLiteral("/no/such/folder/f001.png");
    linked.linkedExternal = true;
    Image captured;
    captured.id = 14;
    captured.captureFileName = QStringLiteral("take_0001.jpg");
    s.images = {open, closed, linked, captured};

    Group arm;
    arm.id = 6;
    arm.name = QStringLiteral("Arm");
    arm.length = 12.5;
    Layer ink;
    ink.name = QStringLiteral("Ink");
    ink.frames[0].figures = {richFigure(2)};
    ink.frames[3] = Frame();
    arm.clipLayers = {ink};
    arm.morphLinks = {{QStringLiteral("smile"), 2, 1, QStringLiteral("grin")}};
    s.clips = {arm};

    Character hero;
    hero.id = 1;
    hero.name = QStringLiteral("Hero");
    hero.activePart = 0;
    // The part repeats the id and name of the clip above, 6 and "Arm"; keep them in step.
    hero.parts = {
        CharacterPart{6, QStringLiteral("Arm"), true, false, {2, 3}, QRectF(1, 2, 30, 40)}};
    s.characters = {hero};
}

// Requires a first layer with a figure on frame 0 and a first clip with at least one layer.
// front() on an empty list is undefined behaviour, and at(0) does not create a missing frame.
void addRichEffects(SaveSnapshot& s) {
    FigureFx glow;
    glow.kind = FigureFx::Glow;
    glow.glowStrength = 2;
    glow.glowColor = QColor(0, 0, 255);
    glow.glowGradient = GradientData::fromColor(glow.glowColor);
    // Matches the id of figureClip below, tying this stack entry to that clip. The grain effect
    // and sceneClip are paired the same way through 4.
    glow.clipId = 1;
    FigureFx energy;
    energy.kind = FigureFx::Energy;
    energy.auraChargeSprite = 3;
    energy.auraLightningGradient = paint(QColor(255, 244, 210), QColor(9, 9, 9), 45);
    FigureFx outline;
    outline.kind = FigureFx::Outline;
    outline.outlineLink.link(QStringLiteral("line"));
    outline.outlineGradient = GradientData::fromColor(QColor(1, 2, 3));
    outline.outlineColor = QColor(1, 2, 3);
    Layer& main = s.layers.front();
    main.frames.at(0).figures.front().fxStack = {glow, energy};
    LayerFxKey key;
    key.stack = {outline};
    key.stackTweenType = 1;
    key.stackOpacity = 0.25;
    main.fxKeys[0] = key;
    // An empty stack is stored as a key of its own, so the outline keyed on frame 0 is followed by
    // an explicit key without effects on frame 5.
    main.fxKeys[5] = LayerFxKey{{}, 0, 1.0};
    FxClip figureClip;
    figureClip.id = 1;
    figureClip.scope = FigureScope;
    figureClip.type = FigureFx::Glow;
    figureClip.layer = 0;
    // Read from the snapshot instead of repeating 41, so the clip follows the first figure if its
    // id changes.
    figureClip.figure = main.frames.at(0).figures.front().id;
    figureClip.out = 6;
    FxPropertyValue radius;
    // Neither 0.1 nor the 1/3 below has an exact binary form, so a writer that keeps too few
    // digits would give back a different double.
    radius.number = 0.1;
    FxPropertyValue wide = radius;
    wide.number = 1.0 / 3.0;
    figureClip.props = {
        {QStringLiteral("glowBlurRadius"), radius, true, {{0, radius, 1}, {6, wide, 0}}}};
    main.fxClips = {figureClip};
    // Kept one above the highest clip id in this layer, 1; nextSceneFxClipId follows the same rule
    // with 5 after 4.
    main.nextFxClipId = 2;

    Group& arm = s.clips.front();
    arm.clipLayers.front().fxKeys[3] = LayerFxKey{{glow}, 0, 0.5};

    PropKeyframes& keys = s.propKeyframes;
    keys.cameraKeys[0] = CameraKey();
    keys.cameraKeys[5] = CameraKey{10, -20, 1.5, 30, 1};
    SoundKey sound;
    sound.soundFile = QStringLiteral("/no/such/folder/wind.wav");
    sound.displayName = QStringLiteral("wind.wav");
    sound.reverb = 20;
    keys.soundKeys[1] = sound;
    BackgroundKey background;
    background.paint = paint(QColor(10, 20, 30), QColor(40, 50, 60), 90);
    keys.backgroundKeys[0] = background;
    BackgroundKey linked;
    linked.link.link(QStringLiteral("line"));
    linked.paint = GradientData::fromColor(QColor(1, 2, 3));
    linked.backgroundId = 11;
    keys.backgroundKeys[6] = linked;
    SceneFx grain;
    grain.kind = SceneFx::Grain;
    grain.tweenType = 1;
    grain.clipId = 4;
    SceneFx crt;
    crt.kind = SceneFx::Crt;
    crt.tweenType = 1;
    crt.crtLineColor = QColor(20, 0, 0);
    SceneFx snow;
    snow.kind = SceneFx::Particles;
    snow.particleSpriteRef = QStringLiteral("user:flake");
    snow.particleSizeCurve = {{0, 1}, {0.5, 0.25}, {1, 0}};
    snow.particleColor = QColor(255, 0, 0);
    // Derived from particleColor, so the colour must be set first for the two to agree.
    snow.particleColorGradient = GradientData::fromColor(snow.particleColor);
    snow.emitterMotion = {{0, 0.5, -1, 0, 0}, {24, 0.25, -0.75, 0, 0}};
    SceneFx bolt;
    bolt.kind = SceneFx::Light;
    bolt.lightMode = 2;
    bolt.lightSparksEnabled = true;
    bolt.lightGlowGradient = paint(QColor(120, 170, 255), QColor(255, 255, 255), 0);
    bolt.emitterArea = {{2, 100, 50}};
    keys.sceneFxKeys[0] = {grain, crt};
    keys.sceneFxKeys[3] = {snow, bolt};
    keys.windKeys[2] = WindKeyframe{90, 2.5, 1, 0};
    keys.physicsStartMarkers = {1};
    keys.physicsEndMarkers = {6};
    FxClip sceneClip;
    sceneClip.id = 4;
    sceneClip.type = SceneFx::Grain;
    sceneClip.in = 1;
    FxPropertyValue on;
    // A boolean property needs its kind set and its value in flag, whereas radius leaves the kind
    // at its default and uses number.
    on.kind = FxPropertyValue::Bool;
    on.flag = true;
    sceneClip.props = {{QStringLiteral("grainStrength"), radius, false, {}},
                       {QStringLiteral("enabledLook"), on, false, {}}};
    keys.sceneFxClips = {sceneClip};
    keys.nextSceneFxClipId = 5;

    ParticleSprite flake;
    flake.name = QStringLiteral("Flake");
    flake.image = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    // QImage does not initialise its pixels when built from a size, so without the fill the
    // encoded sprite could differ from run to run.
    flake.image.fill(Qt::white);
    // The key is taken from the snow effect itself, so the stored sprite and the reference to it
    // cannot drift apart.
    s.particleSprites[snow.particleSpriteRef] = encodeParticleSpriteFile(flake);
}
