// Refreshing the Properties panel.
//
// Target, as a ratio within one run: Properties/refresh/500 costs at most 2x
// Properties/refresh/1: the refresh reads the one selected figure of the key,
// never the others, so a crowded key costs about what a lone figure does.
#include "core/Director.h"
#include "core/figures/SelectionService.h"
#include "panels/PropertiesWiring.h"
#include "panels/Properties.h"

#include <benchmark/benchmark.h>

namespace {

void refresh(benchmark::State& state) {
    const int figures = int(state.range(0));
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    Frame& key = hub->layers.front().frames[0];
    for (int id = 1; id <= figures; ++id) {
        Figure figure;
        figure.id = id;
        for (int s = 1; s <= 10; ++s) {
            Segment segment;
            segment.id = s;
            segment.parent = s - 1 > 0 ? s - 1 : -1;
            segment.dx = 10.0;
            segment.length = 10.0;
            figure.segments.push_back(segment);
        }
        key.figures.push_back(figure);
    }
    Properties panel;
    setProperties(*hub, &panel);
    hub->selection().selectedFigureIds = {figures / 2 + 1};
    for (auto _ : state)
        hub->updateProperties();
    state.counters["figures"] = figures;
    hub->resetScene(1920, 1080);
}

} // namespace

BENCHMARK(refresh)->Name("Properties/refresh")->Arg(1)->Arg(500)->Unit(benchmark::kMicrosecond);
