#pragma once

#include <QComboBox>

#include <functional>

// The sprite menu of the particle card: built-in, own and project sprites
// with thumbnails, then importing an image, deleting an own sprite or saving
// a project sprite as an own one. Reports the reference the user picked.
class ParticleSpriteCombo : public QComboBox {
    Q_OBJECT

public:
    explicit ParticleSpriteCombo(QWidget* parent = nullptr);

    // Empty means "builtin:circle"; reports nothing.
    void setRef(const QString& ref);
    QString ref() const { return m_currentRef; }

    // The import dialog's result reference, empty when cancelled.
    std::function<QString(QWidget* parent)> runImport;
    // Whether the user agrees to delete the named sprite.
    std::function<bool(QWidget* parent, const QString& name)> confirmDelete;

signals:
    void refChanged(QString ref);

private:
    void rebuild();
    void activate(int index);
    void reselect();
    void pick(const QString& ref);

    QString m_currentRef = QStringLiteral("builtin:circle");
};
