#include "MainWindowFixture.h"

#include "app/Accessibility.h"
#include "canvas/Viewer.h"
#include "panels/Controls.h"
#include "panels/Properties.h"
#include "panels/Toolbar.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Where Tab goes from a widget: the next in the focus chain that takes Tab.
QWidget* nextTabStop(QWidget* from) {
    QWidget* next = from->nextInFocusChain();
    while (next != from && !((next->focusPolicy() & Qt::TabFocus) && next->isVisible() &&
                             next->isEnabled()))
        next = next->nextInFocusChain();
    return next;
}

// Where Tab leaves a panel: the first stop after its own widgets.
QWidget* tabStopAfter(QWidget* panel, QWidget* start) {
    QWidget* stop = start;
    for (int guard = 0; guard < 1000 && (stop == panel || panel->isAncestorOf(stop)); ++guard)
        stop = nextTabStop(stop);
    return stop;
}

TEST(Accessibility, NormalizesTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"&Save", "Save"},
        {"Width:", "Width"},
        {"  Width : :  ", "Width"},
        {"   ?   ", "Keyboard shortcuts"},
        {"Line\n  width", "Line width"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(normalizeAccessibleText(QString::fromUtf8(text)), QString::fromUtf8(expected))
            << text;
}

TEST(Accessibility, NamesFillOnlyWhatIsEmpty) {
    QWidget root;
    auto* tool = new QToolButton(&root);
    auto* save = new QAction(QStringLiteral("&Save"), tool);
    save->setToolTip(QStringLiteral("Save the scene"));
    tool->setDefaultAction(save);
    auto* named = new QToolButton(&root);
    named->setText(QStringLiteral("Other"));
    named->setAccessibleName(QStringLiteral("Own name"));
    named->setToolTip(QStringLiteral("Own name"));
    auto* combo = new QComboBox(&root);
    combo->setToolTip(QStringLiteral("Blend mode"));

    annotateAccessibleNames(&root);
    EXPECT_EQ(tool->accessibleName(), QStringLiteral("Save"));
    EXPECT_EQ(tool->accessibleDescription(), QStringLiteral("Save the scene"));
    EXPECT_EQ(named->accessibleName(), QStringLiteral("Own name"));
    EXPECT_TRUE(named->accessibleDescription().isEmpty()); // equal to the name
    EXPECT_EQ(combo->accessibleName(), QStringLiteral("Blend mode"));
    EXPECT_TRUE(combo->accessibleDescription().isEmpty());
}

TEST(Accessibility, LabelsNameTheControlBesideThem) {
    QWidget form;
    auto* grid = new QGridLayout(&form);
    auto* width = new QLabel(QStringLiteral("Width:"));
    auto* spin = new QSpinBox;
    auto* last = new QLabel(QStringLiteral("Trailing:"));
    grid->addWidget(width, 0, 0);
    grid->addWidget(spin, 0, 1);
    grid->addWidget(last, 0, 2);
    wireAccessibleLabels(grid);
    EXPECT_EQ(width->buddy(), spin);
    EXPECT_EQ(spin->accessibleName(), QStringLiteral("Width"));
    EXPECT_EQ(last->buddy(), nullptr); // nothing after it in the row
}

TEST_F(MainWindowTest, TabCyclesThroughThePanels) {
    EXPECT_EQ(window->accessibleName(), QStringLiteral("Vexlora main window"));
    EXPECT_EQ(window->toolsBar()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window->viewer()->focusPolicy(), Qt::StrongFocus);
    auto* properties = window->findChild<Properties*>();
    ASSERT_TRUE(properties);
    QWidget* firstTool = findFocusTarget(window->toolsBar());
    ASSERT_TRUE(firstTool);
    // From the properties panel Tab goes round to the tools, and from the
    // canvas on to the playback controls.
    EXPECT_TRUE(window->toolsBar()->isAncestorOf(tabStopAfter(properties, properties)));
    QWidget* canvas = window->viewer();
    EXPECT_TRUE(window->playbackControls()->isAncestorOf(tabStopAfter(canvas, canvas)));
}

} // namespace
