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
constexpr double decay = 1e-4;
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
    double b2 = 0.0;

    double odds(const std::array<float, inputs>& x, std::vector<double>* h = nullptr) const {
        double sum = b2;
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
    std::vector<double> m(n, 0.0), v(n, 0.0), g(n, 0.0), h(hidden);
    std::vector<Frame> order = frames;
    long step = 0;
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
            ++step;
            const double rate = learningRate * (epoch < epochs - 3 ? 1.0 : 0.3);
            const double c1 = 1.0 - std::pow(0.9, double(step));
            const double c2 = 1.0 - std::pow(0.999, double(step));
            const auto update = [&](size_t i, double& w, bool decays) {
                const double grad = g[i] / double(to - from) + (decays ? decay * w : 0.0);
                m[i] = 0.9 * m[i] + 0.1 * grad;
                v[i] = 0.999 * v[i] + 0.001 * grad * grad;
                w -= rate * (m[i] / c1) / (std::sqrt(v[i] / c2) + 1e-8);
            };
            size_t i = 0;
            for (double& w : net.w1)
                update(i++, w, true);
            for (double& w : net.b1)
                update(i++, w, false);
            for (double& w : net.w2)
                update(i++, w, true);
            update(i, net.b2, false);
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
    const std::string written = std::string(path) + ".new";
    std::ofstream out(written);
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
    std::snprintf(number, sizeof number, "%.4gf", net.b2);
    out << "}},\n    " << number << ",\n};\n";
    out.close();
    std::error_code error;
    if (out.fail() || (std::filesystem::rename(written, path, error), error)) {
        std::filesystem::remove(written, error);
        return false;
    }
    return true;
}

// The sentences LIST names; false, with the reason told, when a line or a
// file it names cannot be read.
bool readList(const char* path, std::vector<Sentence>& sentences) {
    std::ifstream list(path);
    if (!list) {
        std::fprintf(stderr, "could not read %s\n", path);
        return false;
    }
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string samples;
        Sentence s;
        if (!(fields >> samples >> s.number >> s.voice >> s.labels))
            continue;
        if (s.number < 0 || s.voice < 0 || s.voice > 10000 ||
            s.labels.find_first_not_of("01x") != std::string::npos) {
            std::fprintf(stderr, "%s: cannot read \"%s\"\n", path, line.c_str());
            return false;
        }
        std::ifstream file(samples, std::ios::binary);
        std::vector<std::int16_t> sound;
        std::int16_t sample = 0;
        while (file.read(reinterpret_cast<char*>(&sample), sizeof sample))
            sound.push_back(sample);
        if (!file.eof() || sound.empty()) {
            std::fprintf(stderr, "could not read %s\n", samples.c_str());
            return false;
        }
        s.bands = ClosedLipFrames::bandsOf(sound.data(), int(sound.size()));
        s.oddsInUse = ClosedLipFrames::lipOdds(sound.data(), int(sound.size()));
        sentences.push_back(std::move(s));
    }
    if (sentences.empty()) {
        std::fprintf(stderr, "%s lists no sentence\n", path);
        return false;
    }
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
