#pragma once

#include "core/HubService.h"
#include "core/MessageRunner.h"

#include <QPointF>
#include <QStringList>

#include <functional>

// Commands on image segments.
class ImageCommandService : public HubService {
    Q_OBJECT

public:
    explicit ImageCommandService(Hub& hub);
    // It holds only the dialogs it asks through.
    void clearSceneState() override {}
    ~ImageCommandService() override;

    // ---- Image segment commands --------------------------------------------------------------
    void convertSelectionToImage(bool ignore = false);
    // Takes the selected segment's image out of its group, on every key of
    // every layer, as one undo step, after asking.
    void removeImage(bool ignore = false);
    // Image files as image figures at the point, one undo step. The files
    // left out are named with their reasons, after those the caller left
    // out already ("name: reason" lines).
    void addImageFiles(QList<QString> paths, QPointF location, bool separate,
                       const QStringList& refusedBefore = {});
    // Image files chosen in a dialog as one new image figure.
    void importImages(bool ignore = false);
    // Image files chosen in a dialog join the selected segment's group.
    void addImages(bool ignore = false);
    void clearSegmentImages(bool ignore = false);
    void toggleImageBackground(bool ignore = false);
    void scaleImageToCanvas(bool ignore = false);
    // A turned copy of the selected segment's image takes its place in the
    // group, after asking.
    void rotateImage(double degrees);
    void nextImage(bool ignore = false);
    void previousImage(bool ignore = false);
    // Between keys or on a clip-only-change key, a step of the selected
    // segments' images or clip frames is recorded at the playhead, one undo
    // step a segment; false when the step is for the selected keys instead.
    bool stepSelectedSegmentImages(int direction);

    // The file dialog and the question; tests answer instead.
    using FileChooser = std::function<QStringList(const QString& caption, const QString& filter,
                                                  const QString& folder)>;
    using QuestionRunner = std::function<bool(const QString& text)>;
    void setFileChooser(FileChooser chooser);
    void setQuestionRunner(QuestionRunner runner);
    // The warning boxes; a null runner restores the real box.
    void setMessageRunner(MessageRunner runner);

private:
    void showMessage(const QString& title, const QString& text);
    FileChooser m_fileChooser;
    QuestionRunner m_questionRunner;
    MessageRunner m_messageRunner;
};
