#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class Library;
class QCheckBox;
class QDoubleSpinBox;
class QFormLayout;
class QPushButton;
class QSlider;
class QStackedWidget;

// The Properties panel. The Director writes its fields without their signals,
// so a refresh never comes back as an edit.
class Properties : public QWidget {
    Q_OBJECT

public:
    explicit Properties(QWidget* parent = nullptr);

    // The move box shows a segment's angle and length or a figure's x and y.
    void showSegmentMoveFields();
    void showFigureMoveFields();
    void hideMoveBox();
    void setSegmentAngleField(double degrees);
    void setSegmentLengthField(double length);
    void setFigureXField(double x);
    void setFigureYField(double y);
    // Closes the popup editors the panel has open.
    void closePopups();

    // The panel's pages: the properties of the selection first, then the
    // effects and the library.
    enum Page { PropertiesPage = 0, EffectsPage = 1, LibraryPage = 2 };
    // The effects page from the first page, else back to the first page.
    void toggleFx();
    // Between the library page and the first page.
    void toggleLibraryTab();
    int currentPage() const;
    // The effects page, the keyboard focus staying in the panel.
    void showFxFrameOnly();
    // Refreshes the effects page from the current layer and frame.
    void refreshFxWidgets();
    // The layer opacity control shows a stack opacity, without its signals.
    void showLayerFxOpacity(double stackOpacity);
    Library* library() const { return m_library; }
    // The scene (true) or a clip edited in place (false): inside a clip the
    // panel offers the faint scene behind it and its opacity.
    void setSceneLevel(bool scene);
    QCheckBox* sceneContextBox() const { return m_sceneContext; }
    QSlider* sceneContextOpacityField() const { return m_sceneContextOpacity; }

    // Runs the "Adjust Handles" dialog on a picture and its handles; the
    // saved handles, nothing after Cancel. A null runner restores the dialog.
    using HandlesRunner = std::function<std::optional<std::pair<QPointF, QPointF>>(
        QWidget* parent, const QPixmap& picture, QPointF start, QPointF end)>;
    void setHandlesRunner(HandlesRunner runner);
    QPushButton* adjustHandlesButton() const { return m_adjustHandles; }

    QWidget* moveBox() const { return m_moveBox; }
    QDoubleSpinBox* segmentAngleField() const { return m_segmentAngle; }
    QDoubleSpinBox* segmentLengthField() const { return m_segmentLength; }
    QDoubleSpinBox* figureXField() const { return m_figureX; }
    QDoubleSpinBox* figureYField() const { return m_figureY; }
    QSlider* layerFxOpacityField() const { return m_layerFxOpacity; }

public slots:
    // The handles of the selected segment's picture in the dialog; Save
    // sends them on.
    void openAdjustHandlesDialog();

signals:
    void imageHandlesChangedSignal(QPointF startPoint, QPointF endPoint);

private:
    void showMoveFields(bool segment);
    void showPage(int page);
    QWidget* makeEffectsPage();

    QStackedWidget* m_pages = nullptr;
    Library* m_library = nullptr;
    QWidget* m_moveBox = nullptr;
    QFormLayout* m_moveForm = nullptr;
    QDoubleSpinBox* m_segmentAngle = nullptr;
    QDoubleSpinBox* m_segmentLength = nullptr;
    QDoubleSpinBox* m_figureX = nullptr;
    QDoubleSpinBox* m_figureY = nullptr;
    QSlider* m_layerFxOpacity = nullptr;
    QWidget* m_sceneContextRow = nullptr;
    QCheckBox* m_sceneContext = nullptr;
    QSlider* m_sceneContextOpacity = nullptr;
    QPushButton* m_adjustHandles = nullptr;
    HandlesRunner m_handlesRunner;
};
