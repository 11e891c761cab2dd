#pragma once

// A panel's first open is measured against a plain widget holding as many
// labels as the panel holds widgets, built and shown the same way.

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include <benchmark/benchmark.h>

// Shown and refreshed, as the program opens it, with the events that posts.
template <typename Panel>
void openPanel(Panel& panel) {
    panel.show();
    panel.refresh();
    QCoreApplication::processEvents();
}

template <typename Panel>
int openPanelWidgets() {
    static const int count = [] {
        Panel panel;
        openPanel(panel);
        return int(panel.template findChildren<QWidget*>().size());
    }();
    return count;
}

inline void plainWidgetsShown(benchmark::State& state, int widgets, int columns,
                              Qt::WindowFlags flags = {}) {
    for (auto _ : state) {
        QWidget panel(nullptr, flags);
        auto* grid = new QGridLayout(&panel);
        for (int i = 0; i < widgets; ++i)
            grid->addWidget(new QLabel(QString::number(i), &panel), i / columns, i % columns);
        panel.show();
        QCoreApplication::processEvents();
    }
    state.counters["widgets"] = widgets;
}
