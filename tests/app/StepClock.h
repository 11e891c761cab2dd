/*
 * Times named steps and the single actions inside them, and writes the results to standard output.
 * Starting a step closes the one before it, and printing closes the last, so callers need no
 * explicit end between steps. A non-empty name marks a step as open, which means that a step with
 * an empty name is not recorded.
 */
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

// How long each step and each single slow action held the GUI thread.
class StepClock {
public:
    explicit StepClock(const char* path)
        : m_path(path) {}

    void begin(const QString& name) {
        end();
        m_name = name;
        std::cout << "[" << m_path << "] " << name.toStdString() << std::endl;
        // Started after the line is written, so the output is not counted in the step.
        m_timer.start();
    }
    // Clearing the name makes a second call in a row do nothing, which lets begin and print call
    // this freely.
    void end() {
        if (!m_name.isEmpty())
            m_steps.emplace_back(m_name, m_timer.elapsed());
        m_name.clear();
    }
    // Runs one user action and notes it when it blocks for more than 100 ms.
    template <typename Action> void action(const QString& what, Action act) {
        QElapsedTimer timer;
        timer.start();
        act();
        // Inside the measured time, so work the action only posted to the event loop counts as
        // well.
        QCoreApplication::processEvents();
        const qint64 ms = timer.elapsed();
        // Exactly 100 ms is not noted, 101 ms is.
        if (ms > 100)
            m_slow.push_back(QStringLiteral("%1: %2 took %3 ms").arg(m_name, what).arg(ms));
    }
    void print() {
        end();
        // A copy is sorted, so the full list below keeps the order in which the steps ran.
        std::vector<std::pair<QString, qint64>> sorted = m_steps;
        std::cout << "[" << m_path << "] step times on the GUI thread:\n";
        for (const auto& [name, ms] : m_steps)
            std::cout << "  " << ms << " ms  " << name.toStdString() << "\n";
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.second > b.second; });
        std::cout << "[" << m_path << "] slowest:";
        // With fewer than three steps the limit is their number, so the index stays in range.
        for (std::size_t i = 0; i < std::min<std::size_t>(3, sorted.size()); ++i)
            std::cout << " " << sorted[i].first.toStdString() << " (" << sorted[i].second
                      << " ms);";
        std::cout << "\n[" << m_path << "] single actions over 100 ms:\n";
        for (const QString& line : m_slow)
            std::cout << "  " << line.toStdString() << "\n";
        std::cout.flush();
    }

private:
    // Only the pointer is kept, so the text has to outlive the clock, as a string literal does.
    const char* m_path;
    QString m_name;
    QElapsedTimer m_timer;
    std::vector<std::pair<QString, qint64>> m_steps;
    QStringList m_slow;
};
