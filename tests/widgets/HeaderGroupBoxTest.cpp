/*
 * Checks that a group box places its header widget by the title, by asking the style for the
 * title's rectangle and comparing the button's position with it.
 */
#include "widgets/HeaderGroupBox.h"

#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The option carries the box's current title and size, so call this again after either changes.
QRect titleRect(HeaderGroupBox& box) {
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = box.alignment();
    option.lineWidth = 1;
    return box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                       &box);
}

TEST(HeaderGroupBox, TheHeaderSitsBesideTheTitleAndFollowsResizes) {
    HeaderGroupBox box(QStringLiteral("Morphs"));
    box.resize(240, 120);
    auto* button = new QToolButton;
    button->setFixedSize(18, 18);
    box.setHeaderWidget(button);
    EXPECT_EQ(button->parentWidget(), &box);
    EXPECT_FALSE(button->isHidden());
    box.show();

    const QRect title = titleRect(box);
    EXPECT_EQ(button->x(), title.right() + 1 + 4);
    // The 9 is half the button's 18 px height, which centres it on the title; the max stops it at
    // the box's top edge.
    EXPECT_EQ(button->y(), std::max(0, title.center().y() - 9));
    EXPECT_EQ(button->size(), QSize(18, 18));

    box.setTitle(QStringLiteral("Morphs and more"));
    box.resize(300, 120);
    EXPECT_EQ(button->x(), titleRect(box).right() + 1 + 4) << "placed again on resize";

    // The same widget again changes nothing; a new one takes its place.
    box.setHeaderWidget(button);
    EXPECT_EQ(box.headerWidget(), button);
    // No parent is given: setHeaderWidget reparents the widget to the box, as checked above.
    auto* other = new QToolButton;
    box.setHeaderWidget(other);
    EXPECT_EQ(box.headerWidget(), other);
}

} // namespace
