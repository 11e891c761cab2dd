#pragma once

#include "model/ColorPalette.h"

#include <QFrame>

class ColorPickerPopup;
class QLabel;
class QLineEdit;
class QPushButton;

// The small floating window that edits one swatch's name and paint. It
// changes nothing itself: Save hands the result to whoever listens.
class SwatchEditorPopup : public QFrame {
    Q_OBJECT

public:
    explicit SwatchEditorPopup(QWidget* parent = nullptr);

    // Loads the swatch and shows the popup beside the anchor (global).
    void openForSwatch(const QString& paletteId, const ColorSwatch& swatch, const QPoint& anchor);
    // The point moved so that a widget of its size lies inside the
    // available area of the screen at the point.
    static QPoint clampToAvailableScreen(const QWidget* widget, const QPoint& p);

    ColorPickerPopup* colorEditor() const { return m_colorEditor; }
    QLineEdit* nameEdit() const { return m_nameEdit; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QWidget* headerBar() const { return m_headerBar; }

public slots:
    void commitEdit();
    void cancelEdit();

signals:
    void swatchEditCommitted(const QString& paletteId, const QString& swatchId,
                             const GradientData& paint, const QString& name);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void clearEdit();

    QString m_editedPaletteId;
    QString m_editedSwatchId;
    QString m_nameAtOpen;
    ColorPickerPopup* m_colorEditor = nullptr;
    QWidget* m_headerBar = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
