#pragma once

#include <QString>

class Hub;
class OffscreenRender;
class QWidget;

// The message with the last export failure (`details`) appended, or
// unchanged when there was none.
QString appendRenderErrorDetails(const QString& details, const QString& message);

// Digits of the last number of a sequence (start alone for fewer than two
// files; negative as 0), at least 4.
int fileNumberWidth(int start, int count);
// The number padded on the left with zeros to the width (never cut).
QString fileNumberText(int number, int width);
// The base name of the project file up to its first dot; "Untitled" unsaved.
QString exportProjectName(const QString& projectPath);

// The result box: "Export completed successfully." with the path, an OK
// button and "Show in Folder", which opens the path's folder.
void showExportCompleted(QWidget* parent, const QString& title, const QString& text,
                         const QString& path);
// Opens the folder itself, the folder holding the file, or the folder a
// missing path would be in; nothing when none exists.
void openInFileBrowser(const QString& path);

// The video encoder's threads beside the renders; 0 leaves the choice to
// libx264. A software rasteriser runs a pool as wide as the machine in
// bursts; libx264's own choice (one and a half threads per core) would put
// more runnable threads than cores beside it, each burst would wait for
// them, and the frames in flight would delay the end of the file. A quarter
// of the cores keeps pace with such renders. A graphics card leaves the
// processor to the encoder.
int encoderThreadsBeside(const OffscreenRender& render);

// What a render for export changes and every way out of it restores: the
// high-quality flag (set for the duration), the renderer's export scale and
// the stop-motion live-view choice (off while captures exist).
class ExportRenderState {
public:
    explicit ExportRenderState(Hub& hub);
    ~ExportRenderState();
    ExportRenderState(const ExportRenderState&) = delete;
    ExportRenderState& operator=(const ExportRenderState&) = delete;

private:
    Hub& m_hub;
    bool m_highQuality;
    double m_exportScale = 1.0;
    bool m_liveViewSwitchedOff = false;
};
