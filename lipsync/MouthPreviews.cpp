/*
 * Paints the previews of a generated mouth: a row of sound cells, a four-row pose meter and the
 * swatch icon of the colour buttons. setLook works out each cell's label and pose once, and
 * paintEvent only scales and draws the stored cells. The meter stores its values the same way and
 * derives the bars while painting. Both setters end in update(), so the drawing follows later from
 * the event loop. setSwatchIcon uses neither widget and works on the button it is given.
 */
#include "lipsync/MouthPreviews.h"

#include "lipsync/GeneratedMouth.h"
#include "model/MouthSetupLookup.h"

#include "brushes/BrushPreview.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

struct PreviewSound {
    const char* key;
    const char* label;
};

// The order here is the order of the cells from left to right. Its nine entries match the nine
// columns paintEvent divides the width into; a tenth would not be drawn. The labels are only
// marked for translation here and are translated in setLook.
constexpr PreviewSound previewSounds[] = {
    {"rest", QT_TRANSLATE_NOOP("LipSyncPopup", "Rest")},
    {"mbp", QT_TRANSLATE_NOOP("LipSyncPopup", "M B P")},
    {"other", QT_TRANSLATE_NOOP("LipSyncPopup", "K S T")},
    {"e", QT_TRANSLATE_NOOP("LipSyncPopup", "Eh")},
    {"ai", QT_TRANSLATE_NOOP("LipSyncPopup", "Ah")},
    {"o", QT_TRANSLATE_NOOP("LipSyncPopup", "Oh")},
    {"u", QT_TRANSLATE_NOOP("LipSyncPopup", "Oo W")},
    {"fv", QT_TRANSLATE_NOOP("LipSyncPopup", "F V")},
    {"l", QT_TRANSLATE_NOOP("LipSyncPopup", "L")},
};

CartoonMouth poseOf(const QString& key) {
    CartoonMouth values;
    shapePose(key, &values);
    return values;
}

const char* const meterLabels[] = {
    QT_TRANSLATE_NOOP("LipSyncPopup", "Open"), QT_TRANSLATE_NOOP("LipSyncPopup", "Smile"),
    QT_TRANSLATE_NOOP("LipSyncPopup", "Round"), QT_TRANSLATE_NOOP("LipSyncPopup", "Smirk")};

// Smile and Smirk run from -1 to 1 around the middle of the track, Open and Round from 0 to 1 from
// its left end.
bool signedRow(int row) {
    return row == 1 || row == 3;
}

} // namespace

MouthLookPreview::MouthLookPreview(QWidget* parent)
    : QWidget(parent) {}

void MouthLookPreview::setLook(int style, const MouthLook& look, bool openClosed) {
    m_style = style;
    m_look = look;
    // Cells are appended below, so without this a second call would leave the old ones in the nine
    // places that are drawn.
    m_cells.clear();
    for (const PreviewSound& sound : previewSounds) {
        const QString key = QString::fromLatin1(sound.key);
        // An open-closed mouth is either shut or wide open.
        const QString pose =
            openClosed ? (isClosedMouthKey(key) ? QStringLiteral("rest") : QStringLiteral("ai"))
                       : key;
        // The cell keeps the sound's own key and label even where openClosed has swapped its pose.
        m_cells.append(
            {key, QCoreApplication::translate("LipSyncPopup", sound.label), poseOf(pose)});
    }
    update();
}

void MouthLookPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    const double a = h - 16.0;
    const double b = width() / 9.0;
    // A mouth is laid out in a box of 60 by 45.6; the smaller ratio makes it fit both ways and 0.9
    // leaves a margin. A widget of 900 by 92 has a = 76 and b = 100, so s is 1.5 and the mouth 90
    // by 68.4.
    const double s = 0.9 * std::min(a / 45.6, b / 60.0);
    // Nothing is drawn before the first setLook, as there are no cells yet.
    for (int i = 0; i < std::min<int>(int(m_cells.size()), 9); ++i) {
        const QRectF cellRect(i * b, 0.0, b, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(236, 230, 222));
        painter.drawRoundedRect(cellRect.adjusted(2, 0, -2, -16), 4, 4);
        // 30 and 22.8 are half the box, which centres the mouth in the cell above the 16-pixel
        // label strip.
        const QRectF mouth(cellRect.center().x() - s * 30.0, a / 2.0 - s * 22.8, s * 60.0,
                           s * 45.6);
        paintGeneratedMouth(painter, mouth, m_style, m_cells.at(i).values, m_look);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(cellRect.left(), a, b, 16), Qt::AlignCenter, m_cells.at(i).label);
    }
}

MouthPoseMeter::MouthPoseMeter(QWidget* parent)
    : QWidget(parent) {}

// Only the first four of the eight values are shown. live changes the bar colours, not their
// lengths.
void MouthPoseMeter::setValues(const std::array<double, 8>& values, bool live) {
    m_values = values;
    m_live = live;
    update();
}

QRectF MouthPoseMeter::barRect(int row) const {
    // Must stay the same rectangle as the track in paintEvent, or bars and tracks drift apart.
    const QRectF track(52, 18 * row + 4, width() - 54, 10);
    // Values out of range stop at the track's ends: 1.7 for Open fills it, and -0.3 gives a bar of
    // no width.
    const double v = std::clamp(m_values[std::size_t(row)], signedRow(row) ? -1.0 : 0.0, 1.0);
    if (!signedRow(row))
        return QRectF(track.left(), track.top(), track.width() * v, track.height());
    const double centre = track.center().x();
    // With a width of 254 the track runs from 52 to 252 and its centre is 152. A Smile of 0.5
    // fills 152 to 202, one of -0.5 fills 102 to 152; the min and abs below keep the width
    // positive on the left side.
    const double end = centre + track.width() * v * 0.5;
    return QRectF(std::min(centre, end), track.top(), std::abs(end - centre), track.height());
}

void MouthPoseMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor positive = m_live ? QColor(110, 190, 120) : QColor(110, 110, 110);
    const QColor negative = m_live ? QColor(200, 110, 100) : QColor(110, 110, 110);
    for (int row = 0; row < 4; ++row) {
        const QRectF rowRect(0, 18 * row, width(), 18);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(0, rowRect.top(), 52, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         QCoreApplication::translate("LipSyncPopup", meterLabels[row]));
        const QRectF track(52, rowRect.top() + 4, width() - 54, 10);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(60, 60, 60));
        painter.drawRoundedRect(track, 3, 3);
        // Without live both colours are the same grey, and only the side of the centre line tells
        // the sign.
        painter.setBrush(m_values[std::size_t(row)] >= 0.0 ? positive : negative);
        painter.drawRoundedRect(barRect(row), 3, 3);
        if (signedRow(row)) {
            // Drawn after the bar, so the zero mark stays visible on top of it.
            painter.setPen(QColor(150, 150, 150));
            painter.drawLine(QPointF(track.center().x(), track.top()),
                             QPointF(track.center().x(), track.bottom()));
        }
    }
}

// A checkerboard under the colour, so that a clear colour reads as clear; a
// line with a brush shows the brush's stroke instead of a flat fill.
void setSwatchIcon(QPushButton* button, const QColor& color, const StrokeBrushSettings* brush) {
    if (!button)
        return;
    QPixmap swatch(40, 18);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    // Two opposite quarters are grey and the other two stay transparent, so the button's own
    // background serves as the second colour of the checks.
    painter.fillRect(0, 0, 20, 9, QColor(196, 196, 196));
    painter.fillRect(20, 9, 20, 9, QColor(196, 196, 196));
    // An index of 0 or less counts as no brush and gets the flat fill, as does a null brush.
    if (brush && brush->brushIndex > 0)
        painter.drawPixmap(0, 0, strokeBrushPreviewPixmap(*brush, color, swatch.size()));
    else
        painter.fillRect(swatch.rect(), color);
    // Painting has to be over before the pixmap is handed to the icon.
    painter.end();
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
}
