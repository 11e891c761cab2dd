#pragma once

class QApplication;

// The program's dark look: its style sheet, and the palette roles a style
// sheet cannot reach (the colour of links in rich text).
void applyProgramLook(QApplication& app);

// All the program starts in: the Inter interface font, Qt's "windows" style
// under the icon-dimming proxy, and the dark look. The benchmarks start in
// it too, so that their widgets paint as the user's do.
void applyProgramStyleAndLook(QApplication& app);
