// Resizing the palette panel on a palette of 500 swatches.
//
// Target, as a ratio within one run: PalettePanel/resize costs at most 1/20
// of PalettePanel/rebuild: a resize only resizes the buttons and repaints
// their icons when the swatch size changes, and never makes new buttons.
#include "color/ColorPaletteStore.h"
#include "color/PaletteJson.h"
#include "color/PalettePanelWidget.h"

#include <QApplication>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int swatchCount = 500;

// A panel showing a built-in palette of 500 swatches, read from a file of
// its own so that no user palette is touched.
struct BigPalettePanel {
    BigPalettePanel() {
        ColorPalette palette;
        palette.id = QStringLiteral("builtin:essentials");
        palette.name = QStringLiteral("Many");
        for (int i = 0; i < swatchCount; ++i)
            palette.swatches.append({QString::number(i), QString::number(i),
                                     GradientData::fromColor(QColor::fromHsv(i % 360, 180, 200)),
                                     ColorSwatch::Preset});
        const QString path = folder.filePath(QStringLiteral("many.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(writePaletteJson(palette)).toJson());
        file.close();
        ColorPaletteStore::instance().initialize({}, {path});
        panel = std::make_unique<PalettePanelWidget>();
        panel->resize(300, 300);
        panel->show();
        QApplication::processEvents();
    }
    ~BigPalettePanel() {
        panel.reset();
        ColorPaletteStore::instance().initialize({});
    }

    QTemporaryDir folder;
    std::unique_ptr<PalettePanelWidget> panel;
};

void resizePanel(benchmark::State& state) {
    BigPalettePanel big;
    int flip = 0;
    for (auto _ : state) {
        // Two widths with different swatch sizes, so every resize relayouts.
        big.panel->resize((flip++ % 2) ? 300 : 180, 300);
        QApplication::processEvents();
        benchmark::DoNotOptimize(big.panel->paletteSwatchSize());
    }
}

void rebuildPanel(benchmark::State& state) {
    BigPalettePanel big;
    for (auto _ : state) {
        emit ColorPaletteStore::instance().palettesChanged();
        QApplication::processEvents();
        benchmark::DoNotOptimize(big.panel->paletteSwatchSize());
    }
}

} // namespace

BENCHMARK(resizePanel)->Name("PalettePanel/resize")->Unit(benchmark::kMillisecond);
BENCHMARK(rebuildPanel)->Name("PalettePanel/rebuild")->Unit(benchmark::kMillisecond);
