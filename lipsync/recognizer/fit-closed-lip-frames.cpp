// Fits the network that tells lips closed at a frame
// (lipsync/recognizer/ClosedLipFrames), cross-validates it and writes its
// weights to lipsync/recognizer/ClosedLipFrameWeights.cpp. It is built on
// demand only:
//   cmake --build build --target fit-closed-lip-frames
//   build/lipsync/fit-closed-lip-frames LIST lipsync/recognizer/ClosedLipFrameWeights.cpp [CHECK]
// Each line of LIST names a sentence: a file of its samples as the
// recognizer hears them (16 kHz, 16 bits, mono, no header), the sentence's
// number, its voice's number, and one letter a frame: 1 where an m, a b or
// a p is spoken, 0 where none is, x at a closure's edge (left out); the
// rest of the line is left alone. benchmarks/lipsync's lipsync-corpus writes
// it from the training set (README.md there). A sentence spoken under noise
// counts as its voice's. The cross-validation holds out a fifth of the
// sentences, then a voice and a fifth of the sentences at once, so that the
// figures tell how it hears sentences and voices it never learnt from. The
// weights in use are scored on LIST first, and on CHECK (say, the tuning
// set's frames) with the new ones, which never learnt from it.
#include "lipsync/recognizer/ClosedLipFrames.h"
#include "lipsync/recognizer/FitSupport.h"
#include "lipsync/recognizer/SpeechSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int inputs = ClosedLipFrames::inputCount;
constexpr int hidden = ClosedLipFrames::hiddenCount;
constexpr int epochs = 10;
constexpr int batch = 64;
constexpr double learningRate = 1e-3;
constexpr int folds = 5;

struct Sentence {
    std::vector<ClosedLipFrames::Bands> bands;
    std::vector<double> oddsInUse; // by the weights compiled in
    std::string labels;
    int number = 0;
    int voice = 0;
};

struct Net {
    std::vector<double> w1 = std::vector<double>(size_t(hidden) * inputs);
    std::vector<double> b1 = std::vector<double>(hidden);
    std::vector<double> w2 = std::vector<double>(hidden);
    std::vector<double> b2 = std::vector<double>(1);

    double odds(const std::array<float, inputs>& x, std::vector<double>* h = nullptr) const {
        double sum = b2[0];
        for (int j = 0; j < hidden; ++j) {
            double a = b1[size_t(j)];
            for (int i = 0; i < inputs; ++i)
                a += w1[size_t(j) * inputs + size_t(i)] * x[size_t(i)];
            const double t = std::tanh(a);
            if (h)
                (*h)[size_t(j)] = t;
            sum += w2[size_t(j)] * t;
        }
        return sum;
    }
};

struct Frame {
    const Sentence* sentence;
    int frame;
};

Net fit(const std::vector<Frame>& frames, unsigned seed) {
    std::mt19937 random(seed);
    Net net;
    std::normal_distribution<double> start(0.0, 1.0 / std::sqrt(double(inputs)));
    for (double& w : net.w1)
        w = start(random);
    for (double& w : net.w2)
        w = start(random);
    const size_t n = net.w1.size() + net.b1.size() + net.w2.size() + 1;
    std::vector<double> g(n, 0.0), h(hidden);
    AdamSteps steps(n);
    std::vector<Frame> order = frames;
    for (int epoch = 0; epoch < epochs; ++epoch) {
        std::shuffle(order.begin(), order.end(), random);
        for (size_t from = 0; from < order.size(); from += batch) {
            std::fill(g.begin(), g.end(), 0.0);
            const size_t to = std::min(order.size(), from + batch);
            for (size_t k = from; k < to; ++k) {
                const auto x = ClosedLipFrames::inputsAt(order[k].sentence->bands, order[k].frame);
                const double y = order[k].sentence->labels[size_t(order[k].frame)] == '1';
                const double p = 1.0 / (1.0 + std::exp(-net.odds(x, &h)));
                const double d = p - y;
                size_t at = net.w1.size() + net.b1.size();
                for (int j = 0; j < hidden; ++j) {
                    g[at + size_t(j)] += d * h[size_t(j)];
                    const double dj = d * net.w2[size_t(j)] * (1.0 - h[size_t(j)] * h[size_t(j)]);
                    g[net.w1.size() + size_t(j)] += dj;
                    for (int i = 0; i < inputs; ++i)
                        g[size_t(j) * inputs + size_t(i)] += dj * x[size_t(i)];
                }
                g[n - 1] += d;
            }
            steps.step(g, to - from, learningRate * (epoch < epochs - 3 ? 1.0 : 0.3),
                       {{&net.w1, true}, {&net.b1, false}, {&net.w2, true}, {&net.b2, false}});
        }
    }
    return net;
}

double areaUnderCurve(std::vector<std::pair<double, bool>> scored) {
    std::sort(scored.begin(), scored.end());
    double positives = 0.0, negatives = 0.0, ranks = 0.0;
    for (size_t i = 0; i < scored.size(); ++i) {
        if (scored[i].second) {
            positives += 1.0;
            ranks += double(i) + 1.0;
        } else {
            negatives += 1.0;
        }
    }
    return (ranks - positives * (positives + 1.0) / 2.0) / std::max(positives * negatives, 1.0);
}

std::vector<Frame> framesOf(const std::vector<Sentence>& sentences, auto keep) {
    std::vector<Frame> frames;
    for (const Sentence& s : sentences)
        if (keep(s))
            for (int f = 0; f < int(s.labels.size()) && f < int(s.bands.size()); ++f)
                if (s.labels[size_t(f)] != 'x')
                    frames.push_back({&s, f});
    return frames;
}

// Each held-out part's frames scored by the network fitted on the rest.
void crossValidate(const std::vector<Sentence>& sentences, const char* name, int parts,
                   auto heldOut, auto leftOut) {
    std::vector<std::vector<std::pair<double, bool>>> scored(static_cast<size_t>(parts));
    // Three fits at a time: the machine is shared.
    std::vector<std::thread> running;
    for (int part = 0; part < parts; ++part) {
        if (running.size() == 3) {
            for (std::thread& t : running)
                t.join();
            running.clear();
        }
        running.emplace_back([&, part] {
            const Net net =
                fit(framesOf(sentences, [&](const Sentence& s) { return !leftOut(s, part); }),
                    unsigned(part + 1));
            for (const Frame& f :
                 framesOf(sentences, [&](const Sentence& s) { return heldOut(s, part); }))
                scored[size_t(part)].push_back(
                    {net.odds(ClosedLipFrames::inputsAt(f.sentence->bands, f.frame)),
                     f.sentence->labels[size_t(f.frame)] == '1'});
        });
    }
    for (std::thread& t : running)
        t.join();
    std::vector<std::pair<double, bool>> all;
    for (const auto& part : scored)
        all.insert(all.end(), part.begin(), part.end());
    std::fprintf(stderr, "%s: %zu frames, area under the curve %.4f\n", name, all.size(),
                 areaUnderCurve(all));
}

// The area under the curve of the odds given each listed frame.
void score(const std::vector<Sentence>& sentences, const char* what, auto odds) {
    std::vector<std::pair<double, bool>> scored;
    for (const Frame& f : framesOf(sentences, [](const Sentence&) { return true; }))
        scored.push_back({odds(f), f.sentence->labels[size_t(f.frame)] == '1'});
    std::fprintf(stderr, "%s: %zu frames, area under the curve %.4f\n", what, scored.size(),
                 areaUnderCurve(scored));
}

void scoreWeightsInUse(const std::vector<Sentence>& sentences, const char* what) {
    score(sentences, what, [](const Frame& f) { return f.sentence->oddsInUse[size_t(f.frame)]; });
}

bool write(const Net& net, const char* path) {
    std::ostringstream out;
    out << "#include \"lipsync/recognizer/ClosedLipFrames.h\"\n\n"
           "// Written by lipsync/recognizer/fit-closed-lip-frames.cpp: fitted on the\n"
           "// training sentences' frames (benchmarks/lipsync/training-sentences.txt).\n"
           "const ClosedLipFrames::Weights ClosedLipFrames::weights = {\n    {{\n";
    char number[32];
    for (int j = 0; j < hidden; ++j) {
        out << "        {{";
        for (int i = 0; i < inputs; ++i) {
            std::snprintf(number, sizeof number, "%.4gf", net.w1[size_t(j) * inputs + size_t(i)]);
            out << (i ? (i % 8 ? ", " : ",\n          ") : "") << number;
        }
        out << "}},\n";
    }
    out << "    }},\n    {{";
    for (int j = 0; j < hidden; ++j) {
        std::snprintf(number, sizeof number, "%.4gf", net.b1[size_t(j)]);
        out << (j ? ", " : "") << number;
    }
    out << "}},\n    {{";
    for (int j = 0; j < hidden; ++j) {
        std::snprintf(number, sizeof number, "%.4gf", net.w2[size_t(j)]);
        out << (j ? ", " : "") << number;
    }
    std::snprintf(number, sizeof number, "%.4gf", net.b2[0]);
    out << "}},\n    " << number << ",\n};\n";
    return writeWeightsFile(path, out.str());
}

// The sentences LIST names; false, with the reason told, when it cannot
// be read.
bool readList(const char* path, std::vector<Sentence>& sentences) {
    std::vector<ListedSentence> listed;
    if (!readSentenceList(path, listed))
        return false;
    for (const ListedSentence& l : listed)
        sentences.push_back({ClosedLipFrames::bandsOf(l.samples.data(), int(l.samples.size())),
                             ClosedLipFrames::lipOdds(l.samples.data(), int(l.samples.size())),
                             l.closedLips, l.number, l.voice});
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: fit-closed-lip-frames LIST WEIGHTS.cpp [CHECK]\n";
        return 2;
    }
    std::vector<Sentence> sentences;
    std::vector<Sentence> check;
    if (!readList(argv[1], sentences) || (argc == 4 && !readList(argv[3], check)))
        return 1;
    int voices = 0;
    for (const Sentence& s : sentences)
        voices = std::max(voices, s.voice + 1);
    scoreWeightsInUse(sentences, "the weights in use on the list");
    if (!check.empty())
        scoreWeightsInUse(check, "the weights in use on the check");
    crossValidate(
        sentences, "a fifth of the sentences held out", folds,
        [](const Sentence& s, int part) { return s.number % folds == part; },
        [](const Sentence& s, int part) { return s.number % folds == part; });
    crossValidate(
        sentences, "a voice and a fifth of the sentences held out", voices,
        [](const Sentence& s, int part) {
            return s.voice == part && s.number % folds == part % folds;
        },
        [](const Sentence& s, int part) {
            return s.voice == part || s.number % folds == part % folds;
        });
    const Net net = fit(framesOf(sentences, [](const Sentence&) { return true; }), 1);
    if (!check.empty())
        score(check, "the new weights on the check", [&](const Frame& f) {
            return net.odds(ClosedLipFrames::inputsAt(f.sentence->bands, f.frame));
        });
    if (!write(net, argv[2])) {
        std::fprintf(stderr, "could not write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
