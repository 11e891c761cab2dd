#pragma once

class QApplication;

// The program's dark look: its style sheet, and the palette roles a style
// sheet cannot reach (the colour of links in rich text).
void applyProgramLook(QApplication& app);
