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
};
