#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/DirectorWindow.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <QColorDialog>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

int clampedAlpha(int alpha) {
    return std::clamp(alpha, 0, 255);
}

} // namespace

namespace {

using FigureEdit = std::function<bool(Frame&, Figure&)>;

FigureEdit lineAlphaEdit(int delta) {
    return [delta](Frame&, Figure& figure) {
        QColor color = figure.effectiveColor();
        const int alpha = clampedAlpha(color.alpha() + delta);
        if (alpha == color.alpha())
            return false;
        color.setAlpha(alpha);
        figure.setColor(color);
        return true;
    };
}

FigureEdit fillAlphaEdit(int delta) {
    return [delta](Frame&, Figure& figure) {
        const int current = figure.effectiveFillColor().alpha();
        const int alpha = clampedAlpha(current + delta);
        if (alpha == current)
            return false;
        GradientData paint = figure.effectiveFillGradient();
        for (GradientStop& stop : paint.stops)
            stop.color.setAlpha(alpha);
        figure.setFillGradient(paint);
        return true;
    };
}

} // namespace

void FigureEditService::raiseAlpha(bool) {
    editSelectedFigures(m_director, lineAlphaEdit(10));
}

void FigureEditService::lowerAlpha(bool) {
    editSelectedFigures(m_director, lineAlphaEdit(-10));
}

void FigureEditService::raiseFillAlpha(bool) {
    editSelectedFigures(m_director, fillAlphaEdit(10));
}

void FigureEditService::lowerFillAlpha(bool) {
    editSelectedFigures(m_director, fillAlphaEdit(-10));
}

void FigureEditService::setColorChoiceRunner(ColorChoiceRunner runner) {
    m_colorChoiceRunner = std::move(runner);
}

namespace {

std::optional<QColor> askColor(const FigureEditService::ColorChoiceRunner& runner, QWidget* parent,
                               const QColor& initial, const QString& title) {
    if (runner)
        return runner(parent, initial, title);
    const QColor chosen =
        QColorDialog::getColor(initial, parent, title, QColorDialog::ShowAlphaChannel);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

} // namespace

void FigureEditService::pickColor(bool) {
    const Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    const Figure* first = key ? m_director.firstSelectedFigureIn(*key) : nullptr;
    if (!first)
        return;
    if (m_director.selection().selectedSegment >= 0 &&
        first->segmentIndex(m_director.selection().selectedSegment) >= 0) {
        const Segment segment = first->segmentById(m_director.selection().selectedSegment);
        const QColor initial =
            segment.useSegmentColor ? segment.effectiveColor() : first->effectiveColor();
        const auto chosen = askColor(m_colorChoiceRunner, m_director.mainWindow.data(), initial,
                                     tr("Segment Color"));
        if (!chosen)
            return;
        editSelectedSegment(m_director, [&](Figure&, Segment& target) {
            target.useSegmentColor = true;
            target.setColor(*chosen);
            return true;
        });
        return;
    }
    const auto chosen = askColor(m_colorChoiceRunner, m_director.mainWindow.data(),
                                 first->effectiveColor(), tr("Figure Color"));
    if (!chosen)
        return;
    editSelectedFigures(m_director, [&](Frame&, Figure& figure) {
        if (figure.effectiveColor() == *chosen && !figure.colorLink.inForce())
            return false;
        figure.setColor(*chosen);
        return true;
    });
}

void FigureEditService::pickGradientColor(bool) {
    const Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    const Figure* first = key ? m_director.firstSelectedFigureIn(*key) : nullptr;
    if (!first)
        return;
    if (m_director.selection().selectedSegment >= 0 &&
        first->segmentIndex(m_director.selection().selectedSegment) >= 0) {
        const Segment segment = first->segmentById(m_director.selection().selectedSegment);
        const auto chosen = askColor(m_colorChoiceRunner, m_director.mainWindow.data(),
                                     segment.effectiveGradientEndColor(), tr("Gradient Color"));
        if (!chosen)
            return;
        editSelectedSegment(m_director, [&](Figure&, Segment& target) {
            target.useSegmentColor = true;
            target.setGradientEndColor(*chosen);
            target.setGradientEnabled(true);
            return true;
        });
        return;
    }
    const auto chosen = askColor(m_colorChoiceRunner, m_director.mainWindow.data(),
                                 first->effectiveGradient().lastColor(), tr("Gradient Color"));
    if (!chosen)
        return;
    editSelectedFigures(m_director, [&](Frame&, Figure& figure) {
        GradientData paint = figure.effectiveGradient();
        paint.setEndColor(*chosen);
        figure.setGradient(paint);
        return true;
    });
}
