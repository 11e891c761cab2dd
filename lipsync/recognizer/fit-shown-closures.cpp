// Fits the judge of the closures shown without a script
// (lipsync/recognizer/ShownClosures), cross-validates it and writes its
// weights to lipsync/recognizer/ShownClosureWeights.cpp. It is built on
// demand only:
//   cmake --build build --target fit-shown-closures
//   build/lipsync/fit-shown-closures [-j JOBS] [-c CLOSURES] LIST \
//       lipsync/recognizer/ShownClosureWeights.cpp
// CLOSURES keeps the closures heard, so that a second fit skips the
// hearing. LIST is the list fit-closed-lip-frames reads (benchmarks/lipsync's
// lipsync-corpus writes it from the training set). Each sentence is heard
// as the recognizer hears it without a script, the judge left out, JOBS at
// once; each closure shown is the lips' when an m, a b or a p is spoken at
// or beside one of its frames. Sound with a steady noise has weights of its
// own. Heard JOBS at once, a few closures may differ from a hearing one
// at a time: the front end's dither draws on one generator for the whole
// process. The cross-validation holds out a fifth of the voices and of the
// sentences at once, and tells, for each bound of the odds, the share of
// the lips' closures kept and of the other closures' frames opened.
#include "lipsync/recognizer/ClosedLipFrames.h"
#include "lipsync/recognizer/FitSupport.h"
#include "lipsync/recognizer/PhoneSearch.h"
#include "lipsync/recognizer/ShownClosures.h"
#include "lipsync/recognizer/SpeechSpectrum.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr int measures = ShownClosures::measureCount;
constexpr int epochs = 8;
constexpr int batch = 32;
constexpr double learningRate = 1e-3;
// Parts are told by remainder, for voices and sentence numbers alike; see crossValidate.
constexpr int folds = 5;

// One shown closure as a training example: the measures are the input, `lips` the answer to learn.
// `frames` weighs a wrongly kept closure in the score, while `number` and `voice` come from the
// sentence and decide which cross-validation part may judge it.
struct Closure {
    ShownClosures::Measures measures;
    bool lips = false;
    int frames = 0;
    int number = 0;
    int voice = 0;
};

// The closures each sentence shows, by whether steady noise fills it.
struct Heard {
    std::vector<Closure> clear;
    std::vector<Closure> noisy;
};

// Looks one frame beyond either end, as the heard edges need not fall exactly on the spoken ones:
// a closure at frames 10 to 12 is checked from 9 to 13. Any letter but '0' counts as closed. The
// size is cast to int before the subtraction, so an empty string gives the last index -1 and the
// answer false, where an unsigned size would wrap round.
bool spokenClosedNear(const std::string& letters, int from, int to) {
    for (int f = std::max(from - 1, 0); f <= std::min(to + 1, int(letters.size()) - 1); ++f)
        if (letters[size_t(f)] != '0')
            return true;
    return false;
}

// Runs on several workers at once: everything up to the lock works on locals and on the shared
// const search. A sentence the search cannot recognize adds no closures.
void hear(const ListedSentence& s, const PhoneSearch& search, Heard& heard, std::mutex& adding) {
    std::vector<HeardPhone> phones;
    if (!search.recognize(
            {s.heard.data(), int(s.heard.size())}, [](double) {}, phones))
        return;
    // The phones come from `heard`, but loudness, lip odds and measures are taken from `samples`.
    // Both must therefore share one time line, since the phones' frame numbers index into what is
    // measured here.
    const std::vector<double> loudness = frameLoudness(s.samples.data(), int(s.samples.size()));
    const std::vector<double> odds =
        ClosedLipFrames::lipOdds(s.samples.data(), int(s.samples.size()));
    const ShownClosures shown({s.samples.data(), int(s.samples.size())}, loudness, odds);
    const bool noisy = hasSteadyNoise(s.heard.data(), int(s.heard.size()));
    std::vector<Closure> found;
    for (size_t i = 0; i < phones.size(); ++i) {
        const HeardPhone& p = phones[i];
        if (p.phone != QLatin1String("M") && p.phone != QLatin1String("B") &&
            p.phone != QLatin1String("P"))
            continue;
        // The end frame belongs to the closure, hence the + 1: frames 10 to 12 make 3.
        found.push_back({shown.measuresOf(phones, i),
                         spokenClosedNear(s.closedLips, p.startFrame, p.endFrame),
                         p.endFrame - p.startFrame + 1, s.number, s.voice});
    }
    // The sentence's closures are gathered first and added in one go, so the lock is held briefly.
    // Sentences land in the order their workers finish, which main undoes by sorting.
    const std::lock_guard<std::mutex> lock(adding);
    std::vector<Closure>& to = noisy ? heard.noisy : heard.clear;
    to.insert(to.end(), found.begin(), found.end());
}

constexpr int hidden = ShownClosures::hiddenCount;

// A network with one hidden layer of tanh units and a single output. While it learns, `w` holds
// just the means and spreads; the trained numbers sit in flat vectors, which AdamSteps can update,
// and written() puts the two together. The weights from measure i to unit j are at w1[j * measures
// + i].
struct Net {
    ShownClosures::Weights w{};
    std::vector<double> w1 = std::vector<double>(size_t(hidden) * measures);
    std::vector<double> b1 = std::vector<double>(hidden);
    std::vector<double> w2 = std::vector<double>(hidden);
    std::vector<double> b2 = std::vector<double>(1);

    // Brings each measure to mean 0 and spread 1 over the training closures, so that none
    // outweighs the others by its unit. The spreads start at zero: fit() must set them, at 1e-6 or
    // more, before this divides by them.
    std::array<double, measures> inputs(const ShownClosures::Measures& m) const {
        std::array<double, measures> x;
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = (m[i] - w.mean[i]) / w.spread[i];
        return x;
    }
    // The result is the logarithm of the odds, not a probability: 0 is an even chance, and above
    // it the lips are likelier. When `h` is given it must already have `hidden` entries; it
    // receives the units' outputs, which the gradient in fit() needs.
    double odds(const std::array<double, measures>& x, std::vector<double>* h = nullptr) const {
        double sum = b2[0];
        for (int j = 0; j < hidden; ++j) {
            double a = b1[size_t(j)];
            for (int i = 0; i < measures; ++i)
                a += w1[size_t(j) * measures + size_t(i)] * x[size_t(i)];
            const double t = std::tanh(a);
            if (h)
                (*h)[size_t(j)] = t;
            sum += w2[size_t(j)] * t;
        }
        return sum;
    }
    // The weights as ShownClosures holds them.
    ShownClosures::Weights written() const {
        // Copying `w` first carries the means and spreads along; the loops fill in the rest.
        ShownClosures::Weights out = w;
        for (int j = 0; j < hidden; ++j) {
            for (int i = 0; i < measures; ++i)
                out.hidden[size_t(j)][size_t(i)] = w1[size_t(j) * measures + size_t(i)];
            out.hiddenBias[size_t(j)] = b1[size_t(j)];
            out.output[size_t(j)] = w2[size_t(j)];
        }
        out.outputBias = b2[0];
        return out;
    }
};

// Trains a fresh network by logistic regression on the closures' labels. The result depends on the
// order of `closures`, since the shuffles start from it. An empty list is allowed: the means
// become 0, the spreads 1e-6, and the weights stay at their random start.
Net fit(const std::vector<const Closure*>& closures) {
    Net net;
    for (int i = 0; i < measures; ++i) {
        double sum = 0.0, square = 0.0;
        for (const Closure* c : closures) {
            sum += c->measures[size_t(i)];
            square += c->measures[size_t(i)] * c->measures[size_t(i)];
        }
        const double n = double(std::max<size_t>(closures.size(), 1));
        net.w.mean[size_t(i)] = sum / n;
        // The spread is the root of the mean square less the squared mean: values 1 and 3 give 10
        // / 2 - 16 / 4 = 1. Rounding can push a constant measure slightly below zero, whose root
        // would be NaN, so the inner bound stops that; the outer one keeps inputs() from dividing
        // by zero.
        net.w.spread[size_t(i)] =
            std::max(std::sqrt(std::max(square / n - sum * sum / (n * n), 0.0)), 1e-6);
    }
    // A fixed seed, used for the starting weights and then for the shuffles: adding a draw
    // anywhere changes all that follow, and so the fitted weights.
    std::mt19937 random(1);
    // The weights must start unequal, or all hidden units would get the same gradient and stay
    // copies of one another. This width keeps a unit's sum over the scaled measures near size 1,
    // where tanh still bends little. The biases start at 0.
    std::normal_distribution<double> start(0.0, 1.0 / std::sqrt(double(measures)));
    for (double& x : net.w1)
        x = start(random);
    for (double& x : net.w2)
        x = start(random);
    AdamSteps adam(net.w1.size() + net.b1.size() + net.w2.size() + 1);
    std::vector<const Closure*> order = closures;
    // One flat gradient for all the weights, laid out as w1, b1, w2, b2. The offsets below and the
    // list given to adam.step follow the same order.
    std::vector<double> gradient(net.w1.size() + net.b1.size() + net.w2.size() + 1);
    std::vector<double> h(hidden);
    for (int epoch = 0; epoch < epochs; ++epoch) {
        std::shuffle(order.begin(), order.end(), random);
        // The last batch may be short: 100 closures make batches of 32, 32, 32 and 4. The step is
        // therefore told the batch's true count.
        for (size_t from = 0; from < order.size(); from += batch) {
            std::fill(gradient.begin(), gradient.end(), 0.0);
            const size_t to = std::min(order.size(), from + batch);
            for (size_t k = from; k < to; ++k) {
                const Closure& c = *order[k];
                const auto x = net.inputs(c.measures);
                // The slope of the logistic loss by the odds is the probability less the label: at
                // odds 0 it is -0.5 for a closure of the lips and +0.5 for another. The call also
                // fills `h` for the steps below.
                const double error =
                    1.0 / (1.0 + std::exp(-net.odds(x, &h))) - (c.lips ? 1.0 : 0.0);
                const size_t b1At = net.w1.size();
                const size_t w2At = b1At + net.b1.size();
                for (int j = 0; j < hidden; ++j) {
                    // Carries the error back through the output weight and the slope of tanh, 1 -
                    // h². The weights change after the whole batch, so each closure in it meets
                    // the same ones.
                    const double back =
                        error * net.w2[size_t(j)] * (1.0 - h[size_t(j)] * h[size_t(j)]);
                    for (int i = 0; i < measures; ++i)
                        gradient[size_t(j) * measures + size_t(i)] += back * x[size_t(i)];
                    gradient[b1At + size_t(j)] += back;
                    gradient[w2At + size_t(j)] += error * h[size_t(j)];
                }
                gradient.back() += error;
            }
            adam.step(gradient, to - from, learningRate,
                      {{&net.w1, true}, {&net.b1, false}, {&net.w2, true}, {&net.b2, false}});
        }
    }
    return net;
}

// The area under the curve, and at each bound the lips' closures kept and
// the other closures' frames opened.
void score(const std::vector<std::pair<double, const Closure*>>& judged, const char* what) {
    // The area is the share of pairs, one closure of the lips and one other, in which the lips'
    // has the higher odds. Going up the sorted list, each of the lips' adds the others already
    // passed: other, lips, other, lips gives 1 + 2 = 3 of 4 pairs, 0.75.
    double lips = 0, others = 0, otherFrames = 0, above = 0, pairs = 0;
    std::vector<std::pair<double, const Closure*>> sorted = judged;
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [odds, c] : sorted) {
        if (c->lips) {
            lips += 1;
            pairs += others;
        } else {
            others += 1;
            otherFrames += c->frames;
        }
    }
    above = pairs / std::max(lips * others, 1.0);
    std::printf(
        "%s: %.0f closures of the lips, %.0f others (%.0f frames), area under the curve %.4f\n",
        what, lips, others, otherFrames, above);
    // A closure exactly at the bound is kept: odds of -1.0 stay at bound -1.0 and are opened at
    // -0.5. The lips' closures are counted one by one, the others by their frames, so a long false
    // closure weighs more.
    for (const double bound : {-3.0, -2.5, -2.0, -1.5, -1.0, -0.5, 0.0, 0.5}) {
        double kept = 0, opened = 0;
        for (const auto& [odds, c] : judged) {
            if (c->lips && odds >= bound)
                kept += 1;
            if (!c->lips && odds < bound)
                opened += c->frames;
        }
        std::printf("  from %+.1f: lips kept %.1f %%, others' frames opened %.1f %%\n", bound,
                    100.0 * kept / std::max(lips, 1.0),
                    100.0 * opened / std::max(otherFrames, 1.0));
    }
}

// Each part learns from closures whose voice and sentence are both outside it and judges those
// with both inside. Voice 7 in sentence 12 is judged in part 2, as both leave 2; voice 7 in
// sentence 13 is left out of parts 2 and 3 and never judged. No judged closure thus shares a voice
// or sentence with its training. `judged` points into `closures`, which must stay unchanged
// meanwhile.
void crossValidate(const std::vector<Closure>& closures, const char* what) {
    std::vector<std::pair<double, const Closure*>> judged;
    for (int part = 0; part < folds; ++part) {
        std::vector<const Closure*> learnt;
        for (const Closure& c : closures)
            if (c.voice % folds != part && c.number % folds != part)
                learnt.push_back(&c);
        // Judged by ShownClosures::lipOdds on the written form, so the score also covers the
        // handover from Net.
        const ShownClosures::Weights weights = fit(learnt).written();
        for (const Closure& c : closures)
            if (c.voice % folds == part && c.number % folds == part)
                judged.push_back({ShownClosures::lipOdds(c.measures, weights), &c});
    }
    score(judged, what);
}

// Writes one std::array initializer, with its doubled braces, eight numbers to a line: ten numbers
// make a line of eight and one of two.
void writeRow(std::ostringstream& out, const double* row, int count, const char* indent) {
    char number[32];
    out << indent << "{{";
    for (int i = 0; i < count; ++i) {
        std::snprintf(number, sizeof number, "%.5g", row[i]);
        out << (i ? (i % 8 ? ", " : std::string(",\n") + indent + "  ") : "") << number;
    }
    out << "}},\n";
}

// The initializer goes by position, so the order here must follow the members of
// ShownClosures::Weights: mean, spread, hidden, hiddenBias, output, outputBias.
void writeWeights(std::ostringstream& out, const ShownClosures::Weights& w, const char* what) {
    out << "    // " << what << "\n    {\n";
    writeRow(out, w.mean.data(), measures, "        ");
    writeRow(out, w.spread.data(), measures, "        ");
    out << "        {{\n";
    for (const auto& row : w.hidden)
        writeRow(out, row.data(), measures, "            ");
    out << "        }},\n";
    writeRow(out, w.hiddenBias.data(), hidden, "        ");
    writeRow(out, w.output.data(), hidden, "        ");
    char number[32];
    std::snprintf(number, sizeof number, "%.5g", w.outputBias);
    out << "        " << number << ",\n    },\n";
}

// The closures heard, kept in a file so that a second fit skips the
// hearing: a line a closure.
bool readClosures(const char* path, Heard& heard) {
    // Fails on a file that cannot be opened and on a line with too few numbers, as when measures
    // have been added since. Closures from the lines before it are in `heard` by then, so the
    // caller must clear it.
    std::ifstream file(path);
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        int noisy = 0, lips = 0;
        Closure c;
        fields >> noisy >> lips >> c.frames >> c.number >> c.voice;
        for (double& m : c.measures)
            fields >> m;
        if (!fields)
            return false;
        c.lips = lips != 0;
        (noisy ? heard.noisy : heard.clear).push_back(c);
    }
    return true;
}

bool writeClosures(const char* path, const Heard& heard) {
    std::ostringstream out;
    out.precision(9);
    for (const auto* closures : {&heard.clear, &heard.noisy})
        for (const Closure& c : *closures) {
            // The order of fields must match readClosures. The flags come out as 0 or 1, which it
            // reads as ints.
            out << (closures == &heard.noisy) << ' ' << c.lips << ' ' << c.frames << ' ' << c.number
                << ' ' << c.voice;
            for (const double m : c.measures)
                out << ' ' << m;
            out << '\n';
        }
    return writeWeightsFile(path, out.str());
}

} // namespace

int main(int argc, char** argv) {
    int jobs = 1;
    const char* kept = nullptr;
    int first = 1;
    // Options come in pairs of name and value. A job count that is no number becomes 0 in atoi and
    // so 1 here.
    for (; first + 1 < argc && argv[first][0] == '-'; first += 2)
        if (std::string(argv[first]) == "-j")
            jobs = std::max(std::atoi(argv[first + 1]), 1);
        else if (std::string(argv[first]) == "-c")
            kept = argv[first + 1];
    if (argc - first != 2) {
        std::cerr << "usage: fit-shown-closures [-j JOBS] [-c CLOSURES] LIST WEIGHTS.cpp\n";
        return 2;
    }
    Heard heard;
    // When the kept closures read well, LIST is not opened: the kept file then stands for the list
    // it was heard from.
    if (!kept || !readClosures(kept, heard)) {
        heard = {};
        std::vector<ListedSentence> listed;
        if (!readSentenceList(argv[first], listed))
            return 1;
        const PhoneSearch search(QStringLiteral(VEXLORA_SPEECH_MODEL_DIR),
                                 PhoneSearch::ShownClosureJudge::Left);
        std::mutex adding;
        // Workers draw the next sentence from one counter, so each sentence is heard once and a
        // long one holds up just its own worker.
        std::atomic<size_t> next{0};
        std::vector<std::thread> workers;
        for (int j = 0; j < jobs; ++j)
            workers.emplace_back([&] {
                for (size_t i = next++; i < listed.size(); i = next++)
                    hear(listed[i], search, heard, adding);
            });
        // After the joins `heard` has a single user again, and the rest reads and sorts it without
        // the lock.
        for (std::thread& worker : workers)
            worker.join();
        if (kept && !writeClosures(kept, heard)) {
            std::fprintf(stderr, "could not write %s\n", kept);
            return 1;
        }
    }
    std::ostringstream out;
    out << "#include \"lipsync/recognizer/ShownClosures.h\"\n\n"
           "// Written by lipsync/recognizer/fit-shown-closures.cpp: fitted on the\n"
           "// training sentences' closures (benchmarks/lipsync/training-sentences.txt).\n"
           "// Each: the measures' means and spreads, the hidden units' weights and\n"
           "// biases, the output's weights and bias.\n"
           "const std::array<ShownClosures::Weights, 2> ShownClosures::weights = {{\n";
    for (const auto& [closures, what] :
         {std::pair{&heard.clear, "without steady noise"}, std::pair{&heard.noisy, "with it"}}) {
        // Sentences differ in order from run to run: sort, so that the same
        // list fits the same weights.
        std::sort(closures->begin(), closures->end(), [](const Closure& a, const Closure& b) {
            return std::tie(a.voice, a.number, a.measures) <
                   std::tie(b.voice, b.number, b.measures);
        });
        // Cross-validation just prints its scores; the weights written come from a separate fit on
        // all the closures. Both take pointers to the closures, so they must follow the sort.
        crossValidate(*closures, what);
        std::vector<const Closure*> all;
        for (const Closure& c : *closures)
            all.push_back(&c);
        writeWeights(out, fit(all).written(), what);
    }
    out << "}};\n";
    // Written once both fits are done, so a run that stops earlier leaves the old weights in
    // place.
    if (!writeWeightsFile(argv[first + 1], out.str())) {
        std::fprintf(stderr, "could not write %s\n", argv[first + 1]);
        return 1;
    }
    return 0;
}
