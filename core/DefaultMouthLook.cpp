/*
 * Maps a mouth style number to its starting line and fill, plus a teeth, tongue or inside colour
 * for some styles. The look begins with the defaults of MouthLook and a case overrides only what
 * its style needs, so the other colours keep those defaults.
 */
#include "core/DefaultMouthLook.h"

namespace {

const QColor ink(20, 16, 18);

} // namespace

MouthLook defaultMouthLook(int style) {
    MouthLook look;
    const auto set = [&look](double thickness, const QColor& line, const QColor& fill) {
        look.thickness = thickness;
        look.lineColor = line;
        look.fillColor = fill;
    };
    switch (style) {
    // Alpha 0 makes the fill fully transparent, which leaves style 1 as an outline; style 10 does
    // the reverse and hides its line.
    case 1:
        set(1.375, ink, QColor(20, 16, 18, 0));
        break;
    case 2:
        set(1.375, ink, ink);
        break;
    case 3:
        set(2.25, ink, QColor(72, 20, 30));
        break;
    case 4:
        set(2.25, ink, QColor(58, 12, 22));
        look.teethColor = QColor(246, 242, 220);
        break;
    case 5:
        set(1.5, QColor(48, 26, 30), QColor(150, 42, 54));
        look.tongueColor = QColor(236, 118, 128);
        break;
    case 6:
        set(2.0, ink, QColor(36, 8, 14));
        look.tongueColor = QColor(214, 70, 92);
        break;
    case 7:
        set(1.5, ink, QColor(214, 36, 58));
        look.insideColor = QColor(34, 10, 14);
        break;
    case 8:
        set(1.75, QColor(44, 32, 30), ink);
        break;
    case 9:
        set(1.0, ink, QColor(40, 200, 120));
        break;
    case 10:
        set(0.75, QColor(20, 16, 18, 0), QColor(60, 220, 255));
        break;
    default:
        break;
    }
    return look;
}
