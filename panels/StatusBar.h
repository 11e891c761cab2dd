#pragma once

#include <QByteArray>
#include <QHash>
#include <QLabel>
#include <QStatusBar>

class Hub;
class NumericLineEdit;

// The status bar's text labels.
class StatusLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;
};

// The window's status bar: the current tool's hint (its long form as the
// tooltip), then the frame text, the project's frame rate as a field and the
// measured playback rate while playing. Transient messages cover the hint.
class StatusBar : public QStatusBar {
    Q_OBJECT

public:
    using HintTable = QHash<QByteArray, QString>;

    explicit StatusBar(QWidget* parent = nullptr);

    // One entry per tool id: the title, then each hint line after the joiner,
    // the keys separated from their meaning by the separator.
    static HintTable buildToolHints(const QString& joiner, const QString& separator);

    QString infoText() const;
    QString infoToolTip() const;
    QString frameText() const;
    QString fpsText() const;
    NumericLineEdit* fpsField() const { return m_fpsField; }

public slots:
    void updateFrameText(const QString& text);
    void updatePlaybackFps(double currentFps, double targetFps, bool playing);
    void setFps(int fps);
    void updateInfoText();

protected:
    void showEvent(QShowEvent* event) override;

private:
    StatusLabel* m_frame = nullptr;
    StatusLabel* m_info = nullptr;
    StatusLabel* m_playback = nullptr;
    QLabel* m_fpsCaption = nullptr;
    NumericLineEdit* m_fpsField = nullptr;
    HintTable m_statusHints;
    HintTable m_tooltipHints;
    Hub* m_hub = nullptr;
};
