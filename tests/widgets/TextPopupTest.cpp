/*
 * Drives a text popup without showing it: buttons are triggered by emitting their signals, and
 * characters arrive as key events. The tests then read back the dialog result, the text and the
 * check box, which is what a caller sees after the user has acted.
 */
#include "widgets/TextPopup.h"

#include "WidgetEvents.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Compares the whole caption, so a button labelled &OK would not be found as OK. Gives null when
// nothing matches.
QPushButton* button(QWidget& dialog, const QString& text) {
    for (QPushButton* candidate : dialog.findChildren<QPushButton*>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

TEST(TextPopup, GivesItsTextOnlyAfterOk) {
    TextPopup textTool;
    EXPECT_EQ(textTool.windowTitle(), QStringLiteral("Add Text"));

    TextPopup popup(QStringLiteral("Rename Preset"), QStringLiteral("Name:"));
    popup.setText(QStringLiteral("Soft"));
    EXPECT_EQ(popup.lineEdit()->selectedText(), QStringLiteral("Soft"));
    // Emits pressed with no clicked after it, so a dialog that listened for clicked would fail
    // here.
    emit button(popup, QStringLiteral("Cancel"))->pressed();
    EXPECT_EQ(popup.result(), QDialog::Rejected);
    EXPECT_TRUE(popup.text().isEmpty());
    // The same popup is accepted after being rejected: its text was held back, not cleared.
    emit button(popup, QStringLiteral("OK"))->pressed();
    EXPECT_EQ(popup.result(), QDialog::Accepted) << "acts on the press";
    EXPECT_EQ(popup.text(), QStringLiteral("Soft"));
}

TEST(TextPopup, NamesKeepToLettersDigitsUnderscoresAndBlanks) {
    // The é decodes to one QChar and is dropped although it is a letter, so the rule is ASCII; the
    // dot goes too, leaving caftxt.
    const std::pair<const char*, const char*> typed[] = {
        {"a/b", "ab"},
        {"../x", "x"},
        {"my name_2", "my name_2"},
        {"caf\xc3\xa9.txt", "caftxt"},
    };
    for (const auto& [keys, kept] : typed) {
        TextPopup popup(QStringLiteral("Choose a Name"), QStringLiteral("Name: "));
        popup.restrictToNameCharacters();
        // Key by key, as typed; the test library spells only ASCII keys.
        for (const QChar c : QString::fromUtf8(keys)) {
            // Key code 0 leaves the event's text as the sole carrier of the character.
            QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(popup.lineEdit(), &event);
        }
        EXPECT_EQ(popup.lineEdit()->text(), QString::fromUtf8(kept)) << keys;
    }
}

TEST(TextPopup, TheOptionIsOneCheckBox) {
    TextPopup popup(QStringLiteral("Import Custom Texture"), QStringLiteral("Name:"));
    EXPECT_FALSE(popup.isOptionChecked());
    popup.setOption(QStringLiteral("Preserve original colors"), false);
    popup.setOption(QStringLiteral("Keep"), true);
    const QList<QCheckBox*> boxes = popup.findChildren<QCheckBox*>();
    // The second setOption call must reuse the box of the first.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->text(), QStringLiteral("Keep"));
    EXPECT_TRUE(popup.isOptionChecked());
}

} // namespace
