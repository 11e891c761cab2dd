#pragma once

#include "core/HubService.h"

#include <functional>
#include <optional>
#include <set>

// Colours, paints, opacity, brushes, caps, thickness, text and wobble of
// the selection, and the picture handles of a segment. Each command is one
// undo step; the slots with `dragging` make one step per slider drag, and
// the call that ends a drag writes its value too.
class StyleService : public HubService {
    Q_OBJECT

public:
    explicit StyleService(Hub& hub);
    void clearSceneState() override;
    ~StyleService() override;

    // ---- Colours and fills -----------------------------------------------------------------
    // Every stop of the paint with the alpha; a paint without stops becomes
    // a solid paint of its first colour (opaque black when that is invalid).
    static GradientData gradientWithAlpha(const GradientData& paint, int alpha);

public slots:
    // The line colour of the selected segments, else of the selected figures
    // (a filled circle whose fill follows the figure colour keeps following
    // it), else of the background keys.
    void setColor(QColor color);
    void setFillColor(QColor color);
    void setFigureFillPaint(FillPaintData paint, bool dragging = false);
    // The gradient as the figures' fill; a fill texture goes.
    void setFigureFillGradient(GradientData gradient);
    void toggleFill(bool filled);
    // toggleFill with the negation of the first target's flag.
    void toggleFillCommand(bool ignore = false);
    void toggleUseSegmentColor(bool value);

    // ---- Alpha and opacity -----------------------------------------------------------------
    // Line colour alpha, or alpha of every stop of the fill paint, by 10 within 0..255.
    void raiseAlpha(bool ignore = false);
    void lowerAlpha(bool ignore = false);
    void raiseFillAlpha(bool ignore = false);
    void lowerFillAlpha(bool ignore = false);
    // The alpha of the figure colour, or of the selected segment's colour
    // when that segment shows a clip.
    void changeOpacity(int value, bool dragging);

    // ---- Gradients --------------------------------------------------------------------------
    void setSegmentGradient(GradientData gradient);
    void setSegmentGradientColor(QColor color);
    void toggleUseSegmentGradientColor(bool value);
    // The paint of the first selected figure's letters, when it is a text figure.
    void setTextGradient(GradientData gradient);
    // The selected polyfill's fill paint, unlinked; nothing without one.
    void setPolyfillGradient(GradientData gradient);
    // The end colour, the direction code (0..5) and the gradient switch of
    // the selected polyfill, else of the first selected text figure, else
    // (nothing selected) of the background keys.
    void gradientColorChanged(QColor color);
    void gradientDirectionChanged(int value);
    void useGradientChanged(bool on);
    // Nothing while a figure is selected.
    void backgroundGradientChanged(GradientData gradient, bool dragging = false);

    // ---- Drawing-stroke styling -------------------------------------------------------------
    // The active drawing stroke, found in every selected key (the current key
    // when none is selected) of every selected figure by its id, else by its
    // index. Thickness is finite and 0 or more; a brush index 0 or more.
    void setDrawingStrokeColor(QColor color);
    void setDrawingStrokeThickness(double value, bool dragging);
    void setDrawingStrokeBrushSettings(StrokeBrushSettings brush);
    void setDrawingStrokeBrushTexture(int index);
    void setDrawingStrokeFilled(bool filled);
    void setDrawingStrokeClosed(bool closed);
    void setDrawingStrokeJoinStyle(int joinStyle);
    void setDrawingStrokeFillPaint(FillPaintData paint, bool dragging = false);
    // The gradient as the stroke's fill; its texture settings go back to their defaults.
    void setDrawingStrokeFillGradient(GradientData gradient);

    // ---- Figure brush, cap style and thickness ----------------------------------------------
    // The brush of the selected figures in the current key; index 0 or more.
    void setFigureBrushSettings(StrokeBrushSettings brush);
    void setFigureBrushTexture(int index);
    // Cap style (0 round, 1 block, 2 square) of the selected segments, else
    // of every segment of the selected figures.
    void setCapStyle(int style);
    void setAllCapsRound();
    void setAllCapsBlock();
    void setAllCapsSquare();
    // The selected segments' thickness, else the figures' (the first segment's
    // for a figure made of a placed clip); finite values only, 0 or more.
    void changeThickness(double value, bool dragging);

    // ---- Text figures and fonts -------------------------------------------------------------
    // Text, font and style reach the first selected figure when it is a
    // text figure; an empty text becomes "Insert Text Here".
    void textChanged(QString text);
    void fontChanged(QString font);
    // 1 bold, 2 italic, 3 both; other values are kept and draw as normal.
    void fontStyleChanged(int style);
    // The outline of the first selected figure, with or without segments.
    void strokeTextChanged(bool stroke);
    void strokeColorChanged(QColor color);
    void strokeGradientChanged(GradientData gradient);
    // The outline width of every selected figure.
    void strokeWidthChanged(int value, bool dragging);
    // A text figure at the point in the current key, selected alone; nothing
    // for an empty text, on an in-between (with the warning) or off a key.
    void createTextFigure(QPointF position, QString text);

    // ---- Wobble settings --------------------------------------------------------------------
    // The selected figures and every figure of the clips they show, nested
    // clips included, each clip once.
    void wobbleChanged(bool value);
    void wobbleBoilChanged(bool value);
    void wobbleAmplitudeChanged(double value, bool dragging);
    // Below 1 becomes 1.
    void wobbleBoilHoldFramesChanged(int frames, bool dragging);

    // ---- Image handles ----------------------------------------------------------------------
    // The handles the "Adjust Handles" dialog saved, on the target segments
    // (the selected segments, else the first figure's selected segment) in
    // every selected key, as one undo step.
    void applyImageHandles(QPointF start, QPointF end);

public:
    // The picture a segment shows (an image, a clip frame or its drawing) and
    // its two handles as fractions of it, for the target segment (the first
    // selected pair, else the first figure's selected segment, else its first
    // drawn segment) in the current key; false without one or without a picture.
    bool getImageHandles(QPixmap& picture, QPointF& start, QPointF& end) const;
    using FigureWrite = std::function<void(Figure&)>;
    // The write on every figure of every clip the figure shows, recursively;
    // a clip in visitedGroups is skipped, and each one entered is added.
    void propagateWobbleSettingToNestedClips(const Figure& figure, const FigureWrite& apply,
                                             std::set<int>& visitedGroups);
    // The text a text figure gets for an empty one.
    static QString placeholderText();
    // How a stroke edit is recorded: one step of its own, a step of a
    // slider drag, or the call that ends the drag (it writes too).
    enum class EditCall { Single, DragStep, DragEnd };
    using StrokeEdit = std::function<void(DrawingStroke&, Figure&)>;
    // The runner of the stroke slots; true when a stroke was written (a drag
    // step) or an undo step recorded or completed.
    bool modifyActiveDrawingStroke(const StrokeEdit& edit, bool rebuild, EditCall call,
                                   bool dropInk);
    // The active stroke's id in the current key; empty when it has none.
    QString activeDrawingStrokeId() const;
    // The segment the active stroke belongs to; -1 for none.
    int activeDrawingSegmentId() const;

private:
    // One wobble slot: the write on the selected figures and their clips, as
    // one undo step that also restores the clips.
    void editWobble(const FigureWrite& apply, EditCall call);
    // The clip list from before the wobble drag under way, when it reached clips.
    std::optional<std::vector<Group>> m_wobbleDragGroups;

    // The shared gradient slots: the write of each selected key's own
    // polyfill, of the text figure, or of the background key.
    void editGradientTarget(const std::function<void(Polyfill&)>& polyfill,
                            const std::function<void(Figure&)>& text,
                            const std::function<void(BackgroundKey&)>& background);
};
