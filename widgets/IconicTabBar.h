#pragma once

#include <QTabBar>

// A tab bar that shows its tabs' icons alone, centred, over the style's tab
// shape; the labels live in the tool tips.
class IconicTabBar : public QTabBar {
    Q_OBJECT

public:
    explicit IconicTabBar(QWidget* parent = nullptr);
    ~IconicTabBar() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A tab needs room for its icon alone: in a narrow bar the tabs shrink
    // toward it rather than run past the bar's end, where the last is cut.
    QSize minimumTabSizeHint(int index) const override;
};
