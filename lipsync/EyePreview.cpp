/*
 * Draws sample eyes with QPainter, straight from the geometry functions and without building a
 * clip. EyePreview keeps a copy of the chosen settings, and its paintEvent shows five fixed poses
 * side by side through paintEyePreview. That function fits a 100-unit layout into the given area
 * and has paintPreviewEye draw each eye from back to front: white, iris, pupil, shine, outline,
 * then lids. A pose is two numbers, closure from 0 open to 1 shut and look from -1 to 1.
 */
#include "lipsync/CreateEyesDialog.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>

namespace {

// Moves only to the first point, so the pieces must follow one another end to end.
QPainterPath cubicsPath(const std::array<ThickCubic, 4>& cubics) {
    QPainterPath path;
    path.moveTo(cubics.front().p0);
    for (const ThickCubic& c : cubics)
        path.cubicTo(c.cp1, c.cp2, c.p3);
    return path;
}

bool visibleColor(const QColor& color) {
    return color.isValid() && color.alpha() > 0;
}

// An invalid colour such as QColor() means that part is left out. The width check matters too,
// since a QPen of width 0 still draws a one-pixel line.
void fillAndStrokePath(QPainter& painter, const QPainterPath& path, const QColor& fill,
                       const QColor& line, double width) {
    if (path.isEmpty())
        return;
    if (visibleColor(fill))
        painter.fillPath(path, fill);
    if (width > 0.0 && visibleColor(line))
        painter.strokePath(path, QPen(line, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QRectF centredRect(const QPointF& centre, double halfWidth, double halfHeight) {
    return QRectF(centre.x() - halfWidth, centre.y() - halfHeight, 2.0 * halfWidth,
                  2.0 * halfHeight);
}

void paintPreviewEye(QPainter& painter, const EyeGeometry& eye, EyeStyle style,
                     const EyeOptions& options, double closure, double look, double overlap) {
    const double rx = eye.radiusX;
    const double ry = eye.radiusY;
    const QPointF centre(eye.centreX, eye.centreY);
    const bool pixel = style == EyeStylePixel;
    // Pixel eyes have no stage in between: at closure 0.5 they are still drawn open.
    const bool shut = pixel && closure >= 0.9999;
    const QPointF pupil(eye.centreX + look * rx * 0.55, eye.centreY);
    const double thickness = options.thickness;

    QPainterPath outline;
    // Cells overlap a little, and the default odd-even rule would turn the overlaps into holes
    // when this path becomes the clip.
    outline.setFillRule(Qt::WindingFill);
    if (pixel) {
        for (const PixelEyeCell& cell : pixelEyeCells(eye)) {
            // Shut, the ring and the middle rows take the line colour and the rest the lid colour;
            // open, only the ring is a line.
            const QColor fill = shut ? (cell.edge || cell.middle ? options.lineColor
                                                                 : options.lidColor)
                                     : (cell.edge ? options.lineColor : options.scleraColor);
            QPainterPath cellPath;
            cellPath.addRect(cell.rect);
            fillAndStrokePath(painter, cellPath, fill, QColor(), 0.0);
            outline.addRect(cell.rect);
        }
    } else {
        outline = cubicsPath(ellipseCubics(centre, rx, ry));
        if (style == EyeStyleFlatten) {
            // The share of the height left when shut, so that the white ends 0.72 of the outline
            // width high. With ry 22.4 and thickness 1.5 it is 0.024, which makes squash about
            // 0.51 at half closure.
            const double m =
                ry < 1e-6 ? 0.0 : std::min(1.0, std::max(0.0, thickness) * 0.72 / (2.0 * ry));
            const double squash = 1.0 - (1.0 - m) * closure;
            QTransform transform;
            // Points go through these steps in reverse order: to the origin, scaled, and back, so
            // the eye flattens onto its own centre line.
            transform.translate(centre.x(), centre.y());
            transform.scale(1.0, squash);
            transform.translate(-centre.x(), -centre.y());
            outline = transform.map(outline);
        }
        fillAndStrokePath(painter, outline, options.scleraColor, QColor(), 0.0);
    }

    if (!shut) {
        painter.save();
        // Cuts off an iris that looks past the edge of the white. Intersecting keeps the area clip
        // set by paintEyePreview.
        painter.setClipPath(outline, Qt::IntersectClip);
        const double prx = eye.pupilRadiusX;
        const double pry = eye.pupilRadiusY;
        const auto shape = [pixel](const QRectF& rect) {
            QPainterPath path;
            if (pixel)
                path.addRect(rect);
            else
                path.addEllipse(rect);
            return path;
        };
        if (options.iris)
            fillAndStrokePath(painter, shape(centredRect(pupil, eye.irisRadiusX, eye.irisRadiusY)),
                              options.irisColor, QColor(), 0.0);
        fillAndStrokePath(painter, shape(centredRect(pupil, prx, pry)), options.pupilColor,
                          QColor(), 0.0);
        if (options.shine) {
            const double r = (pixel ? 0.42 : 0.38) * std::min(prx, pry);
            const QPointF at(pupil.x() - (pixel ? 0.35 : 0.32) * prx,
                             eye.centreY - (pixel ? 0.4 : 0.36) * pry);
            fillAndStrokePath(painter, shape(centredRect(at, r, r)), options.shineColor, QColor(),
                              0.0);
        }
        painter.restore();
    }
    // Drawn after the iris and pupil so that they can't cover the inner half of the line.
    if (!pixel)
        fillAndStrokePath(painter, outline, QColor(), options.lineColor, thickness);

    if (style != EyeStyleLids || shut)
        return;
    painter.save();
    QPainterPath clip = outline;
    // Widens the clip by the outer half of the outline, so a closing lid covers the line as well
    // as the white.
    if (thickness > 0.0) {
        QPainterPathStroker stroker;
        stroker.setWidth(thickness);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        clip = clip.united(stroker.createStroke(outline));
    }
    painter.setClipPath(clip, Qt::IntersectClip);
    // The lower lid comes first, so the upper one lies over it where they meet.
    for (const bool upper : {false, true}) {
        const LidShape lid = lidShape(eye, upper, 0.0);
        // Distance of the open lid's edge from the eye's centre: the eye's half height plus half
        // the line, the lid's bulge and one unit to spare.
        const double reach =
            std::max(0.0, std::max(0.0, thickness) * 0.5 + 0.16 * std::min(rx, ry) + 1.0) + ry;
        const double rest = upper ? -reach : reach;
        // Each lid goes slightly past the centre, the upper one down and the lower one up, so no
        // gap is left at closure 1.
        const double target = upper ? overlap : -overlap;
        const double y = rest + (target - rest) * closure + eye.centreY - lid.anchor.y();
        QPainterPath path = cubicsPath(lid.outline);
        path.translate(eye.centreX - lid.anchor.x(), y);
        fillAndStrokePath(painter, path, options.lidColor, options.lineColor, thickness);
    }
    painter.restore();
}

} // namespace

void paintEyePreview(QPainter& painter, const QRectF& area, EyeStyle style, bool twoEyes,
                     EyeOptions options, double closure, double look) {
    if (area.width() < 2.0 || area.height() < 2.0)
        return;
    // computeEyeLayout clamps only its own copy, while the thickness and the pen below read this
    // one.
    options.clamp();
    // At size 100 the thickness, given in hundredths of the size, can be used directly as a
    // length.
    const EyeLayout layout = computeEyeLayout(100.0, style, options, twoEyes);
    QRectF bounds;
    for (const EyeGeometry& eye : layout.eyes)
        bounds = bounds.united(
            centredRect(QPointF(eye.centreX, eye.centreY), eye.radiusX, eye.radiusY));
    // The bounds ignore closure and look, so the eyes keep one scale over all poses. The default
    // pair is 92 wide and grows by 7.5 on each side.
    const double grow = std::max(1.0, options.thickness) + 6.0;
    bounds.adjust(-grow, -grow, grow, grow);
    if (bounds.width() < 1.0 || bounds.height() < 1.0)
        return;
    painter.save();
    painter.setClipRect(area);
    painter.translate(area.center());
    const double scale =
        std::min(area.height() / bounds.height(), area.width() / bounds.width());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());
    painter.setRenderHint(QPainter::Antialiasing, style != EyeStylePixel);
    const double overlap = std::max(0.75, 0.35 * options.thickness);
    for (const EyeGeometry& eye : layout.eyes)
        paintPreviewEye(painter, eye, style, options, closure, look, overlap);
    painter.restore();
}

EyePreview::EyePreview(QWidget* parent) : QWidget(parent) {
    // At this size each of the five cells leaves a 92 × 92 area for the eyes.
    setMinimumSize(520, 118);
}

void EyePreview::setEyes(EyeStyle style, bool twoEyes, const EyeOptions& options) {
    m_style = style;
    m_twoEyes = twoEyes;
    m_options = options;
    update();
}

void EyePreview::paintEvent(QPaintEvent*) {
    struct Pose {
        const char* label;
        double closure;
        double look;
    };
    // The context marked here has to match the QWidget::tr call below, or the labels stay
    // untranslated.
    static const Pose poses[] = {{QT_TRANSLATE_NOOP("QWidget", "Open"), 0.0, 0.0},
                                 {QT_TRANSLATE_NOOP("QWidget", "Half"), 0.5, 0.0},
                                 {QT_TRANSLATE_NOOP("QWidget", "Shut"), 1.0, 0.0},
                                 {QT_TRANSLATE_NOOP("QWidget", "Left"), 0.0, -1.0},
                                 {QT_TRANSLATE_NOOP("QWidget", "Right"), 0.0, 1.0}};
    QPainter painter(this);
    // The divisor and the loop's limit both stand for the number of poses; change them together.
    const double cellWidth = width() / 5.0;
    const double h = height();
    for (int i = 0; i < 5; ++i) {
        const QRectF cell(i * cellWidth, 0.0, cellWidth, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(236, 230, 222));
        painter.drawRoundedRect(cell.adjusted(3, 0, -3, -18), 4, 4);
        paintEyePreview(painter, cell.adjusted(6, 4, -6, -22), m_style, m_twoEyes, m_options,
                        poses[i].closure, poses[i].look);
        // Text is drawn with the pen, which was switched off for the background card.
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(cell.left(), h - 18.0, cellWidth, 18.0), Qt::AlignCenter,
                         QWidget::tr(poses[i].label));
    }
}
