// Changing a project swatch that many figures use.
//
// Target, as a ratio within one run: Palette/updateSwatch costs at most 2x
// Palette/walkKeys, one plain walk over the same 500 keys and 2,000 figures:
// linked colours resolve when drawn, so a change only finds the figures whose
// pictures it makes stale, and never rewrites the scene.
//
// Palette/strokePopupFirstOpen (the colour picker built and shown, as the
// first click on the stroke swatch does) takes at most 2x
// Palette/plainFrameSameWidgets (a plain frame holding as many labels as the
// picker holds widgets, built and shown); Palette/strokePopupReopen (the kept
// picker shown again) at most 1x.
#include "color/ColorPickerPopup.h"
#include "color/LinkedColorScene.h"
#include "core/Director.h"
#include "core/ProjectPaletteService.h"

#include "PanelOpening.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int keys = 500;
constexpr int figuresPerKey = 4;

QString buildScene() {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    ProjectPaletteService& palette = Director::instance()->palette();
    const QString swatch =
        palette.addProjectSwatch(GradientData::fromColor(QColor(200, 0, 0)), QString());
    Layer& layer = hub->layers.front();
    for (int k = 0; k < keys; ++k) {
        Frame& key = layer.frames[k];
        for (int id = 1; id <= figuresPerKey; ++id) {
            Figure figure;
            figure.id = id;
            for (int s = 1; s <= 5; ++s) {
                Segment segment;
                segment.id = s;
                segment.parent = s > 1 ? s - 1 : -1;
                figure.segments.push_back(segment);
            }
            figure.setLinkedColor(swatch, GradientData::fromColor(QColor(200, 0, 0)));
            key.figures.push_back(figure);
        }
    }
    return swatch;
}

void updateSwatch(benchmark::State& state) {
    const QString swatch = buildScene();
    ProjectPaletteService& palette = Director::instance()->palette();
    int shade = 0;
    for (auto _ : state)
        palette.updateProjectSwatch(swatch, GradientData::fromColor(QColor(shade++ % 256, 0, 0)),
                                    QString());
    Director::instance()->resetScene(1920, 1080);
}

void walkKeys(benchmark::State& state) {
    const QString swatch = buildScene();
    for (auto _ : state) {
        int users = 0;
        for (auto& [number, key] : Director::instance()->layers.front().frames)
            for (const Figure& figure : key.figures)
                users += LinkedColorScene::figureUsesSwatch(figure, swatch) ? 1 : 0;
        benchmark::DoNotOptimize(users);
    }
    Director::instance()->resetScene(1920, 1080);
}

// As the top bar's stroke swatch opens it: no mode bar, the brush page.
constexpr ColorPickerPopup::ModeOptions strokeOptions{false, true, false, false, 2};

int pickerWidgets() {
    static const int count = [] {
        ColorPickerPopup picker;
        picker.setModeOptions(strokeOptions);
        picker.showAt(QPoint(0, 0));
        QCoreApplication::processEvents();
        return int(picker.findChildren<QWidget*>().size());
    }();
    return count;
}

void plainFrameSameWidgets(benchmark::State& state) {
    plainWidgetsShown(state, pickerWidgets(), 12, Qt::Popup);
}

void strokePopupFirstOpen(benchmark::State& state) {
    for (auto _ : state) {
        ColorPickerPopup picker;
        picker.setModeOptions(strokeOptions);
        picker.showAt(QPoint(0, 0));
        QCoreApplication::processEvents();
    }
}

void strokePopupReopen(benchmark::State& state) {
    ColorPickerPopup picker;
    picker.setModeOptions(strokeOptions);
    picker.showAt(QPoint(0, 0));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        picker.hide();
        picker.showAt(QPoint(0, 0));
        QCoreApplication::processEvents();
    }
}

} // namespace

BENCHMARK(plainFrameSameWidgets)
    ->Name("Palette/plainFrameSameWidgets")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(strokePopupFirstOpen)
    ->Name("Palette/strokePopupFirstOpen")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(strokePopupReopen)->Name("Palette/strokePopupReopen")->Unit(benchmark::kMillisecond);
BENCHMARK(updateSwatch)->Name("Palette/updateSwatch")->Unit(benchmark::kMicrosecond);
BENCHMARK(walkKeys)->Name("Palette/walkKeys")->Unit(benchmark::kMicrosecond);
