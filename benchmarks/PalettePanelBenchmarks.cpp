// The palette panel resized, rebuilt and first shown on a big palette, each
// beside the same on a palette of four rows (32 swatches), which fills the
// view and scrolls as the big one does.
//
// Targets, as ratios within one run: PalettePanel/resize (500 swatches),
// PalettePanel/rebuild (500) and PalettePanel/firstShowAtCap (1,024) each
// cost at most 1.5x their "OfFourRows" twin: the swatches are painted by one
// widget and only the rows in view are painted, so a big palette costs what
// one that fills the view does. (With a widget per swatch, a rebuild of 500 made 500
// buttons, some 165 ms, and a resize resized each.)
#include "color/ColorPaletteStore.h"
#include "color/PaletteJson.h"
#include "color/PalettePanelWidget.h"

#include <QApplication>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A built-in palette of `count` swatches, read from a file of its own so
// that no user palette is touched.
struct BuiltInPalette {
    explicit BuiltInPalette(int count) {
        ColorPalette palette;
        palette.id = QStringLiteral("builtin:essentials");
        palette.name = QStringLiteral("Many");
        for (int i = 0; i < count; ++i)
            palette.swatches.append({QString::number(i), QString::number(i),
                                     GradientData::fromColor(QColor::fromHsv(i % 360, 180, 200)),
                                     ColorSwatch::Preset});
        const QString path = folder.filePath(QStringLiteral("many.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(writePaletteJson(palette)).toJson());
        file.close();
        ColorPaletteStore::instance().initialize({}, {path});
    }
    ~BuiltInPalette() { ColorPaletteStore::instance().initialize({}); }

    QTemporaryDir folder;
};

void showPanel(PalettePanelWidget& panel) {
    panel.resize(300, 300);
    panel.show();
    QApplication::processEvents();
}

// A panel showing a palette of `count` swatches.
struct ShownPalettePanel {
    explicit ShownPalettePanel(int count)
        : palette(count) {
        showPanel(*panel);
    }

    BuiltInPalette palette;
    std::unique_ptr<PalettePanelWidget> panel = std::make_unique<PalettePanelWidget>();
};

void resizePanel(benchmark::State& state, int swatches) {
    ShownPalettePanel shown(swatches);
    int flip = 0;
    for (auto _ : state) {
        // Two widths with different swatch sizes, so every resize relayouts.
        shown.panel->resize((flip++ % 2) ? 300 : 180, 300);
        QApplication::processEvents();
        benchmark::DoNotOptimize(shown.panel->paletteSwatchSize());
    }
}

void rebuildPanel(benchmark::State& state, int swatches) {
    ShownPalettePanel shown(swatches);
    for (auto _ : state) {
        emit ColorPaletteStore::instance().palettesChanged();
        QApplication::processEvents();
        benchmark::DoNotOptimize(shown.panel->paletteSwatchSize());
    }
}

void firstShow(benchmark::State& state, int swatches) {
    const BuiltInPalette palette(swatches);
    for (auto _ : state) {
        PalettePanelWidget panel;
        showPanel(panel);
    }
}

} // namespace

BENCHMARK_CAPTURE(resizePanel, many, 500)
    ->Name("PalettePanel/resize")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(resizePanel, fourRows, 32)
    ->Name("PalettePanel/resizeOfFourRows")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rebuildPanel, many, 500)
    ->Name("PalettePanel/rebuild")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rebuildPanel, fourRows, 32)
    ->Name("PalettePanel/rebuildOfFourRows")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstShow, atCap, ColorPaletteStore::maxPaletteSwatches)
    ->Name("PalettePanel/firstShowAtCap")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstShow, ofFourRows, 32)
    ->Name("PalettePanel/firstShowOfFourRows")
    ->Unit(benchmark::kMillisecond);
