#pragma once

#include <QDialog>
#include <QImage>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Turns a picture into an own particle sprite: one image, or a sheet of
// cells used as random variants or played as a flipbook. Pictures are read
// with the program's size cap; one that cannot be read is refused with a
// message and changes nothing.
class ParticleSpriteImportDialog : public QDialog {
    Q_OBJECT

public:
    explicit ParticleSpriteImportDialog(QWidget* parent = nullptr);

    // Loads a picture file; false, with the warning shown, when it cannot be read.
    bool loadImage(const QString& path);
    // The new sprite's "user:" reference once imported.
    QString resultRef() const { return m_resultRef; }
    QSpinBox* columnsBox() const { return m_columns; }
    QSpinBox* rowsBox() const { return m_rows; }
    QSpinBox* framesBox() const { return m_frames; }

    std::function<QString(QWidget* parent)> askImagePath;
    std::function<void(QWidget* parent, const QString& text)> warn;

    void accept() override;

private:
    void gridChanged();
    void redrawPreview();

    QImage m_image;
    QString m_resultRef;
    QLabel* m_fileLabel = nullptr;
    QLabel* m_preview = nullptr;
    QLineEdit* m_name = nullptr;
    QSpinBox* m_columns = nullptr;
    QSpinBox* m_rows = nullptr;
    QSpinBox* m_frames = nullptr;
    QCheckBox* m_flipbook = nullptr;
    QPushButton* m_importButton = nullptr;
    int m_lastMaximum = 1;
};
