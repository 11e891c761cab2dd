#include "tools/TextTool.h"

#include "core/Director.h"
#include "core/DirectorWindow.h"
#include "core/figures/StyleService.h"
#include "widgets/TextPopup.h"

namespace {

TextTool::TextRunner& textRunner() {
    static TextTool::TextRunner runner;
    return runner;
}

std::optional<QString> askText(QWidget* parent) {
    if (textRunner())
        return textRunner()(parent);
    TextPopup popup(parent);
    popup.setText(StyleService::placeholderText());
    if (popup.exec() != QDialog::Accepted)
        return std::nullopt;
    return popup.text();
}

} // namespace

void TextTool::setTextRunner(TextRunner runner) {
    textRunner() = std::move(runner);
}

bool TextTool::release(const ToolPointerEvent& event) {
    const std::optional<QString> text = askText(director->mainWindow.data());
    if (!text)
        return true;
    // An accepted popup left empty still places a text, as the text field does.
    director->styles().createTextFigure(event.position,
                                        text->isEmpty() ? StyleService::placeholderText() : *text);
    return true;
}
