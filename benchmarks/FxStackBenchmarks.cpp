// Refreshing the effect cards of the FX tab.
//
// Target, as a ratio within one run: FxStack/refresh/reload (a 12-card
// figure stack refreshed with the same kinds in the same order, the cards
// reloaded in place) costs at most 1/5 of FxStack/refresh/rebuild (the same
// stack refreshed after a change of kinds, every card made anew and the old
// ones deleted).
#include "core/Director.h"
#include "panels/FxStacksPage.h"

#include <QCoreApplication>
#include <QEvent>

#include <benchmark/benchmark.h>

namespace {

std::vector<FigureFx> twelveEffects(int firstKind) {
    std::vector<FigureFx> stack;
    for (int i = 0; i < 12; ++i) {
        FigureFx fx;
        fx.kind = (firstKind + i) % 12;
        stack.push_back(fx);
    }
    return stack;
}

void refresh(benchmark::State& state) {
    const bool rebuild = state.range(0) == 1;
    Director::instance()->resetScene(1920, 1080);
    FxStacksPage page;
    page.resize(246, 4000);
    const std::vector<FigureFx> stacks[] = {twelveEffects(0), twelveEffects(1)};
    page.updateFigureFxStack(stacks[0], true);
    int turn = 0;
    for (auto _ : state) {
        // A rebuild alternates the kinds; a reload keeps them and edits a value.
        ++turn;
        std::vector<FigureFx> stack = stacks[rebuild ? turn % 2 : 0];
        stack[3].enabled = turn % 2 == 0;
        page.updateFigureFxStack(stack, true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["cards"] = 12;
}

} // namespace

BENCHMARK(refresh)
    ->Name("FxStack/refresh")
    ->ArgName("rebuild")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
