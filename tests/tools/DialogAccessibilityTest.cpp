/*
 * Checks how the texts that widgets show become accessible names and descriptions. One test feeds
 * raw strings to the cleaning function, one names the children of a plain widget, and one treats a
 * whole dialog, where labels in grid and box layouts are also paired with the fields after them.
 * The widget tests build their tree on the stack, make one call and read the properties back.
 */
#include "tools/DialogAccessibility.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(DialogAccessibility, CleansTexts) {
    // Cleaning drops the mnemonic mark, joins broken lines and strips colons and spaces from the
    // end repeatedly, so "  Width : :  " gives "Width". "&:" leaves nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"&Save", "Save"},
        {"&Width:", "Width"},
        {"  Width : :  ", "Width"},
        {"Line\n  width", "Line width"},
        {"&:", ""},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(cleanAccessibleText(QString::fromUtf8(text)), QString::fromUtf8(expected))
            << text;
}

TEST(DialogAccessibility, ControlsAreNamedFromWhatTheyShow) {
    QWidget root;
    auto* tool = new QToolButton(&root);
    auto* save = new QAction(QStringLiteral("&Save"), tool);
    save->setToolTip(QStringLiteral("Save the scene"));
    tool->setDefaultAction(save);
    auto* named = new QToolButton(&root);
    // A name set beforehand must survive, even though the button has a text.
    named->setText(QStringLiteral("Other"));
    named->setAccessibleName(QStringLiteral("Own name"));
    auto* ok = new QPushButton(QStringLiteral("OK"), &root);
    ok->setToolTip(QStringLiteral("Close the dialog"));
    // With no text the tool tip serves as the name, and the description stays empty so that it
    // does not repeat it.
    auto* play = new QPushButton(&root);
    play->setToolTip(QStringLiteral("Play"));
    auto* combo = new QComboBox(&root);
    combo->setToolTip(QStringLiteral("Blend mode"));

    labelChildWidgets(&root);
    const struct {
        QWidget* widget;
        const char* name;
        const char* description;
    } expected[] = {
        {tool, "Save", "Save the scene"}, {named, "Own name", ""},
        {ok, "OK", "Close the dialog"},   {play, "Play", ""},
        {combo, "Blend mode", ""},
    };
    for (const auto& each : expected) {
        EXPECT_EQ(each.widget->accessibleName(), QString::fromUtf8(each.name)) << each.name;
        EXPECT_EQ(each.widget->accessibleDescription(), QString::fromUtf8(each.description))
            << each.name;
    }
}

TEST(DialogAccessibility, LabelsBecomeTheBuddiesOfTheControlsAfterThem) {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Resize"));
    auto* grid = new QGridLayout(&dialog);
    auto* width = new QLabel(QStringLiteral("&Width:"));
    auto* widthField = new QLineEdit;
    auto* filter = new QLabel(QStringLiteral("Filter:"));
    auto* search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("Search"));
    // This text cleans to nothing, so the label has no name to give and must stay without a buddy.
    auto* lone = new QLabel(QStringLiteral("&:"));
    auto* spin = new QSpinBox;
    grid->addWidget(width, 0, 0);
    grid->addWidget(widthField, 0, 1);
    grid->addWidget(filter, 1, 0);
    grid->addWidget(search, 1, 1);
    grid->addWidget(lone, 2, 0);
    grid->addWidget(spin, 2, 1);
    auto* row = new QHBoxLayout;
    auto* height = new QLabel(QStringLiteral("Height"));
    auto* heightField = new QSpinBox;
    row->addWidget(height);
    row->addWidget(heightField);
    grid->addLayout(row, 3, 0, 1, 2);
    // Set before the call, this must win over the description passed in, while the empty name
    // passed falls back to the window title.
    dialog.setAccessibleDescription(QStringLiteral("Set by the dialog"));

    applyDialogAccessibility(&dialog, QString(), QStringLiteral("Changes the scene size"));
    EXPECT_EQ(dialog.accessibleName(), QStringLiteral("Resize")) << "the window title";
    EXPECT_EQ(dialog.accessibleDescription(), QStringLiteral("Set by the dialog"));
    EXPECT_EQ(width->buddy(), widthField);
    EXPECT_EQ(widthField->accessibleName(), QStringLiteral("Width"));
    EXPECT_EQ(filter->buddy(), search);
    EXPECT_EQ(search->accessibleName(), QStringLiteral("Search")) << "its own text wins";
    EXPECT_EQ(lone->buddy(), nullptr);
    EXPECT_EQ(height->buddy(), heightField) << "nested box layouts pair too";
    EXPECT_EQ(heightField->accessibleName(), QStringLiteral("Height"));
}
