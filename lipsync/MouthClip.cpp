/*
 * Builds a clip whose single layer holds one generated mouth drawing per frame, with the set-up
 * that maps sound keys to those frames. buildMouthClip walks the mouthClipShapes table, has
 * shapePose fill the values for each pose key and gets the figure from buildMouthShapeFigure. One
 * loop index serves as table row, frame number and mapped value, so reordering the table moves
 * drawings and mapping together.
 */
#include "lipsync/MouthClip.h"

#include "lipsync/GeneratedMouth.h"
#include "model/Figure.h"
#include "model/Group.h"
#include "model/Layer.h"

#include <algorithm>

const std::array<MouthClipShape, 10>& mouthClipShapes() {
    static const std::array<MouthClipShape, 10> shapes{{
        {"ai", "ai", "AI"},
        {"e", "e", "E"},
        {"o", "o", "O"},
        {"u", "u", "U"},
        {"fv", "fv", "FV"},
        {"l", "l", "L"},
        {"mbp", "mbp", "MBP"},
        {"wq", "wq", "WQ"},
        // The catch-all pose answers the set-up's "other" sound.
        {"etc", "other", "etc"},
        {"rest", "rest", "rest"},
    }};
    return shapes;
}

Figure buildMouthShapeFigure(int figureId, int segmentId, double length, int style,
                             const CartoonMouth& values, const MouthLook& look) {
    Figure figure;
    figure.id = figureId;
    // Starts half the length above the origin and runs down: a length of 100 spans y from -50 to
    // 50.
    figure.location = QPointF(0.0, -length / 2.0);
    Segment segment;
    segment.id = segmentId;
    segment.setVector(QPointF(0.0, length));
    segment.updateAngleAndLength();
    // Tiny segments still draw their mouth in a readable ink frame.
    const double ink = std::max(24.0, length);
    // A length of 10 gets a 24 by 24 frame, a length of 100 one of 100 by 100. The strokes below
    // are still built with the unraised length.
    segment.setInkRestBounds(QRectF(0.0, 0.0, ink, ink));
    segment.setImageStart(QPointF(0.5, 0.0));
    segment.setImageEnd(QPointF(0.5, 1.0));
    segment.inkLocalSpace = true;
    segment.thickness = 0.0;
    segment.drawingStrokes = buildGeneratedMouthStrokes(style, values, look, length);
    figure.segments.push_back(std::move(segment));
    return figure;
}

Group buildMouthClip(int clipId, int figureId, double length, int style, MouthLook look,
                     const QString& name) {
    // look is a by-value copy, so the caller's look stays unclamped.
    look.clamp();
    Group clip;
    clip.id = clipId;
    clip.name = name;
    clip.origin = QPointF(0.0, 0.0);
    clip.length = std::max(1.0, length);
    clip.width = std::max(1.0, length);
    clip.handleStart = QPointF(0.5, 0.0);
    clip.handleEnd = QPointF(0.5, 1.0);
    Layer& layer = clip.clipLayers.emplace_back();
    layer.name = QStringLiteral("Layer 1");
    clip.mouthSetup.present = true;
    clip.mouthSetup.kind = MouthSetup::PhonemeDrawings;
    clip.mouthSetup.shapeSet = 0;
    const auto& shapes = mouthClipShapes();
    for (int k = 0; k < int(shapes.size()); ++k) {
        CartoonMouth values;
        shapePose(QString::fromLatin1(shapes[std::size_t(k)].poseKey), &values);
        Frame& frame = layer.frames[k];
        frame.figures.push_back(buildMouthShapeFigure(figureId, 1, length, style, values, look));
        // Frame 8 draws the pose "etc" but is filed under "other", so a search by sound needs
        // phonemeKey, not poseKey.
        clip.mouthSetup.phonemes[QString::fromLatin1(shapes[std::size_t(k)].phonemeKey)] = k;
    }
    return clip;
}
