#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

// One cell of the colour picker's fill-texture grid: a checkable tile showing
// the texture with a small star in its corner that marks it a favourite.
// The picker sets the properties "textureIndex" and "libraryEntryId".
class FillTextureGridCellWidget : public QWidget {
    Q_OBJECT

public:
    explicit FillTextureGridCellWidget(int size, QWidget* parent = nullptr);
    ~FillTextureGridCellWidget() override;

    // Shows the star filled or hollow without reporting a click.
    void setFavorite(bool on);
    bool isFavorite() const;

    QToolButton* tile() const { return m_tile; }
    QToolButton* star() const { return m_star; }

    std::function<void(FillTextureGridCellWidget*)> onPressed;
    std::function<void(FillTextureGridCellWidget*)> onFavoriteClicked;

private:
    QToolButton* m_tile = nullptr;
    QToolButton* m_star = nullptr;
};
