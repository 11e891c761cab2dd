// A padded picture shown on a target of its core size needs its effects only
// where it shows and as far around as the passes read: the rest of the pad
// is never seen.
#include "render/EffectWindow.h"

#include <algorithm>
#include <cmath>

// A null result makes callers compute the whole content. It also comes back when the shown part
// lies entirely off the content.
QRectF effectChainWindow(const TextureCrop& shown, QSize content, std::optional<double> reach) {
    if (!reach || content.isEmpty())
        return {};
    const double w = content.width();
    const double h = content.height();
    const QRectF whole(0, 0, 1, 1);
    // The reach is in content pixels, so it is divided by the content's size. With content 200
    // wide, a reach of 10 widens the window by 0.05 on each side; the intersection cuts off what
    // passes the content's edge.
    const QRectF window =
        QRectF(shown.origin.x(), shown.origin.y(), shown.scale.x(), shown.scale.y())
            .adjusted(-*reach / w, -*reach / h, *reach / w, *reach / h)
            .intersected(whole);
    if (window.isEmpty() || window == whole)
        return {};
    return window;
}

QRect reachBox(const QRect& reach, double ratio, QSize target) {
    if (reach.isEmpty())
        return {};
    const int left = int(std::floor(reach.left() * ratio)) - 1;
    const int top = int(std::floor(reach.top() * ratio)) - 1;
    // QRect::right() is the last column inside, hence the + 1. Columns 3 to 5 at ratio 1.5 give
    // left 4 - 1 = 3 and right 9 + 1 = 10.
    const int right = int(std::ceil((reach.right() + 1) * ratio)) + 1;
    const int bottom = int(std::ceil((reach.bottom() + 1) * ratio)) + 1;
    // The reach counts rows from the top and the box from the bottom, so its lower edge becomes
    // the box's y: bottom 20 on a target 100 high gives 80.
    return QRect(left, target.height() - bottom, right - left, bottom - top)
        .intersected(QRect(QPoint(0, 0), target));
}

TextureCrop cropWithin(const TextureCrop& shown, const QRect& box, QSize target) {
    if (target.isEmpty())
        return shown;
    const QVector2D start(float(box.x()) / float(target.width()),
                          float(box.y()) / float(target.height()));
    const QVector2D extent(float(box.width()) / float(target.width()),
                           float(box.height()) / float(target.height()));
    // The box is a fraction of the target, so it is scaled by the crop before being added. A crop
    // from 0.25 with extent 0.5 and a box starting halfway across gives 0.25 + 0.5 * 0.5 = 0.5.
    return {shown.origin + shown.scale * start, shown.scale * extent};
}

QRect effectWindowBox(const QRectF& window, QSize target) {
    if (window.isNull() || target.isEmpty())
        return {};
    const int left = std::max(int(std::floor(window.left() * target.width())) - 1, 0);
    // The window's top() is its smaller y, which is the lower edge in texture coordinates.
    const int bottom = std::max(int(std::floor(window.top() * target.height())) - 1, 0);
    const int right =
        std::min(int(std::ceil(window.right() * target.width())) + 1, target.width());
    const int top = std::min(int(std::ceil(window.bottom() * target.height())) + 1,
                             target.height());
    // A window past the target's edge would give a negative size; it becomes zero instead.
    return QRect(left, bottom, std::max(right - left, 0), std::max(top - bottom, 0));
}
