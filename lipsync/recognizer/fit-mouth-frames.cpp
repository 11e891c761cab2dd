// Fits one of the networks that tell the mouth at a frame
// (lipsync/recognizer/MouthFrames) and writes its weights. It is built on
// demand only:
//   cmake --build build --target fit-mouth-frames
//   build/lipsync/fit-mouth-frames vowels LIST lipsync/recognizer/VowelFrameWeights.cpp
//   build/lipsync/fit-mouth-frames mouths LIST lipsync/recognizer/MouthFrameWeights.cpp
// LIST is the list lipsync-corpus writes from the training set
// (benchmarks/lipsync/README.md): each judge learns from the frames whose
// spoken mouth, in the list's fifth column, is one of its own. A fifth of the
// sentences is held out first, so that the figure tells how it hears
// sentences it never learnt from.
#include "lipsync/recognizer/FitSupport.h"
#include "lipsync/recognizer/MouthFrames.h"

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

constexpr int inputs = MouthFrameWeights<1>::inputCount;
constexpr int hidden = MouthFrameWeights<1>::hiddenCount;
// The judge's mouths.
std::vector<std::string> judged;
// main sets judged and outputs before a sentence is read or a Net built: mouthNumber looks mouths
// up in judged, and a Net takes its sizes from outputs. Both then stay unchanged, so the two fits
// may read them at once.
int outputs = 0;
constexpr int epochs = 8;
constexpr int batch = 64;
constexpr double learningRate = 1e-3;
constexpr int folds = 5;

struct Sentence {
    std::vector<ClosedLipFrames::Bands> bands;
    std::vector<int> mouths; // -1 where no vowel is spoken
    int number = 0;
};

// Points into the vector of sentences, which must not grow or move while its frames are in use.
struct Frame {
    const Sentence* sentence;
    int frame;
};

// A network with one tanh layer and a softmax, its weights stored flat by row: input i of hidden
// unit j is at w1[j * inputs + i], hidden unit j of mouth m at w2[m * hidden + j].
struct Net {
    std::vector<double> w1 = std::vector<double>(size_t(hidden) * inputs);
    std::vector<double> b1 = std::vector<double>(hidden);
    std::vector<double> w2 = std::vector<double>(size_t(outputs) * hidden);
    std::vector<double> b2 = std::vector<double>(size_t(outputs));

    // The mouths' probabilities, the hidden layer kept when asked.
    std::vector<double> probabilities(const std::array<float, inputs>& x,
                                      std::vector<double>* h = nullptr) const {
        std::vector<double> own(hidden);
        std::vector<double>& t = h ? *h : own;
        for (int j = 0; j < hidden; ++j) {
            double a = b1[size_t(j)];
            for (int i = 0; i < inputs; ++i)
                a += w1[size_t(j) * inputs + size_t(i)] * x[size_t(i)];
            t[size_t(j)] = std::tanh(a);
        }
        std::vector<double> p(static_cast<size_t>(outputs));
        for (int m = 0; m < outputs; ++m) {
            p[size_t(m)] = b2[size_t(m)];
            for (int j = 0; j < hidden; ++j)
                p[size_t(m)] += w2[size_t(m) * hidden + size_t(j)] * t[size_t(j)];
        }
        // Taking out the largest keeps exp from overflowing and the total at 1 or more: sums of 2
        // and 0 become 1 and 0.135, then 0.88 and 0.12.
        const double top = *std::max_element(p.begin(), p.end());
        double total = 0.0;
        for (double& v : p)
            total += (v = std::exp(v - top));
        for (double& v : p)
            v /= total;
        return p;
    }
};

// Lowers the cross-entropy by backpropagation over shuffled batches of 64. The seed sets both the
// starting weights and the shuffles, so the same seed and frames repeat the same fit.
Net fit(const std::vector<Frame>& frames, unsigned seed) {
    std::mt19937 random(seed);
    Net net;
    // Dividing by the root of the number of inputs keeps a unit's first sum from growing with how
    // many it adds, out to where tanh is flat. The biases start at zero.
    std::normal_distribution<double> start(0.0, 1.0 / std::sqrt(double(inputs)));
    for (double& w : net.w1)
        w = start(random);
    std::normal_distribution<double> startOut(0.0, 1.0 / std::sqrt(double(hidden)));
    for (double& w : net.w2)
        w = startOut(random);
    // One gradient holds the parameters in the order w1, b1, w2, b2; the offsets below and the
    // list given to steps.step keep to it.
    const size_t n = net.w1.size() + net.b1.size() + net.w2.size() + net.b2.size();
    std::vector<double> g(n, 0.0), h(hidden), dh(hidden);
    AdamSteps steps(n);
    std::vector<Frame> order = frames;
    for (int epoch = 0; epoch < epochs; ++epoch) {
        std::shuffle(order.begin(), order.end(), random);
        for (size_t from = 0; from < order.size(); from += batch) {
            std::fill(g.begin(), g.end(), 0.0);
            const size_t to = std::min(order.size(), from + batch);
            for (size_t k = from; k < to; ++k) {
                const Sentence& s = *order[k].sentence;
                const auto x = ClosedLipFrames::inputsAt(s.bands, order[k].frame);
                const int y = s.mouths[size_t(order[k].frame)];
                const std::vector<double> p = net.probabilities(x, &h);
                std::fill(dh.begin(), dh.end(), 0.0);
                const size_t w2At = net.w1.size() + net.b1.size();
                for (int o = 0; o < outputs; ++o) {
                    // The slope of the cross-entropy by the sum before the softmax: a probability
                    // of 0.7 for the spoken mouth gives -0.3, which raises it, and 0.2 for another
                    // gives 0.2, which lowers it.
                    const double d = p[size_t(o)] - (o == y ? 1.0 : 0.0);
                    for (int j = 0; j < hidden; ++j) {
                        g[w2At + size_t(o) * hidden + size_t(j)] += d * h[size_t(j)];
                        dh[size_t(j)] += d * net.w2[size_t(o) * hidden + size_t(j)];
                    }
                    g[w2At + net.w2.size() + size_t(o)] += d;
                }
                for (int j = 0; j < hidden; ++j) {
                    // 1 - h * h is the slope of tanh. dh must have been summed over all the
                    // outputs first.
                    const double dj = dh[size_t(j)] * (1.0 - h[size_t(j)] * h[size_t(j)]);
                    g[net.w1.size() + size_t(j)] += dj;
                    for (int i = 0; i < inputs; ++i)
                        g[size_t(j) * inputs + size_t(i)] += dj * x[size_t(i)];
                }
            }
            // Epochs 0 to 4 step at 0.001 and the last three at 0.0003, for a finer finish. The
            // last batch may be short, so its true size is passed.
            steps.step(g, to - from, learningRate * (epoch < epochs - 3 ? 1.0 : 0.3),
                       {{&net.w1, true}, {&net.b1, false}, {&net.w2, true}, {&net.b2, false}});
        }
    }
    return net;
}

// Leaves out the frames numbered -1, so fit can use a frame's mouth as an output index. Where
// mouths and bands differ in length, the shorter decides.
std::vector<Frame> framesOf(const std::vector<Sentence>& sentences, auto keep) {
    std::vector<Frame> frames;
    for (const Sentence& s : sentences)
        if (keep(s))
            for (int f = 0; f < int(s.mouths.size()) && f < int(s.bands.size()); ++f)
                if (s.mouths[size_t(f)] >= 0)
                    frames.push_back({&s, f});
    return frames;
}

// The place in judged is also the output's index, so its order is that of the rows write puts out.
// A mouth the judge does not tell gets -1.
int mouthNumber(const std::string& mouth) {
    const auto found = std::find(judged.begin(), judged.end(), mouth);
    return found == judged.end() ? -1 : int(found - judged.begin());
}

// Builds the whole source text in memory before handing it to writeWeightsFile, the parts in the
// order w1, b1, w2, b2, with a braced row for each hidden unit, then for each mouth.
bool write(const Net& net, const char* name, const char* path) {
    std::ostringstream out;
    out << "#include \"lipsync/recognizer/MouthFrames.h\"\n\n"
           "// Written by lipsync/recognizer/fit-mouth-frames.cpp: fitted on the\n"
           "// training sentences' frames (benchmarks/lipsync/training-sentences.txt).\n"
           "const MouthFrameWeights<"
        << outputs << "> MouthFrames::" << name << " = {\n    {{\n";
    char number[32];
    const auto row = [&](const double* values, int count, const char* indent) {
        for (int i = 0; i < count; ++i) {
            std::snprintf(number, sizeof number, "%.4gf", values[i]);
            out << (i ? (i % 8 ? ", " : std::string(",\n") + indent) : "") << number;
        }
    };
    for (int j = 0; j < hidden; ++j) {
        out << "        {{";
        row(net.w1.data() + size_t(j) * inputs, inputs, "          ");
        out << "}},\n";
    }
    out << "    }},\n    {{";
    row(net.b1.data(), hidden, "      ");
    out << "}},\n    {{\n";
    for (int o = 0; o < outputs; ++o) {
        out << "        {{";
        row(net.w2.data() + size_t(o) * hidden, hidden, "          ");
        out << "}},\n";
    }
    out << "    }},\n    {{";
    row(net.b2.data(), outputs, "      ");
    out << "}},\n};\n";
    return writeWeightsFile(path, out.str());
}

// The sentences LIST names, each with its frames' spoken mouths; false,
// with the reason told, when it cannot be read.
bool readList(const char* path, std::vector<Sentence>& sentences) {
    std::vector<ListedSentence> listed;
    if (!readSentenceList(path, listed))
        return false;
    for (const ListedSentence& l : listed) {
        // A single sentence without its mouths fails the whole list, rather than counting as one
        // with no frames to learn from.
        if (l.mouths.empty()) {
            std::fprintf(stderr, "%s names no spoken mouths\n", path);
            return false;
        }
        Sentence s{ClosedLipFrames::bandsOf(l.samples.data(), int(l.samples.size())), {}, l.number};
        for (const std::string& mouth : l.mouths)
            s.mouths.push_back(mouthNumber(mouth));
        sentences.push_back(std::move(s));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string judge = argc == 4 ? argv[1] : "";
    if (judge != "vowels" && judge != "mouths") {
        std::cerr << "usage: fit-mouth-frames vowels|mouths LIST WEIGHTS.cpp\n";
        return 2;
    }
    // Both arrays become vectors so that the choice has one type whatever their lengths.
    const auto& mouths =
        judge == "vowels"
            ? std::vector<const char*>(MouthFrames::vowels.begin(), MouthFrames::vowels.end())
            : std::vector<const char*>(MouthFrames::mouths.begin(), MouthFrames::mouths.end());
    judged.assign(mouths.begin(), mouths.end());
    outputs = int(judged.size());
    std::vector<Sentence> sentences;
    if (!readList(argv[2], sentences))
        return 1;
    // The held-out fifth's fit runs beside the final one.
    double heldRight = 0.0;
    size_t heldFrames = 0;
    // Until the join this thread alone touches heldRight and heldFrames, and the sentences are
    // only read, so no lock is needed.
    std::thread held([&] {
        const Net net =
            fit(framesOf(sentences, [](const Sentence& s) { return s.number % folds != 0; }), 2);
        for (const Frame& f :
             framesOf(sentences, [](const Sentence& s) { return s.number % folds == 0; })) {
            const auto p = net.probabilities(ClosedLipFrames::inputsAt(f.sentence->bands, f.frame));
            heldRight += std::max_element(p.begin(), p.end()) - p.begin() ==
                         f.sentence->mouths[size_t(f.frame)];
            ++heldFrames;
        }
    });
    const std::vector<Frame> all = framesOf(sentences, [](const Sentence&) { return true; });
    // The network written learns from all the listed frames; the held-out figure comes from the
    // other one, fitted on the sentences whose number is not a multiple of 5.
    const Net net = fit(all, 1);
    held.join();
    // With no frame held out the divisor is 1 and the share 0.
    std::fprintf(stderr, "%zu frames; a fifth of the sentences held out: %.3f of %zu right\n",
                 all.size(), heldRight / double(std::max<size_t>(heldFrames, 1)), heldFrames);
    // The name becomes the MouthFrames member that the written source defines, so it has to go
    // with the judge.
    if (!write(net, judge == "vowels" ? "vowelWeights" : "mouthWeights", argv[3])) {
        std::fprintf(stderr, "could not write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
