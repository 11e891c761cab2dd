/*
 * Loads labelled sentences, steps a network's weights and saves the result as text. The reader
 * turns each list line into samples and per-frame answers, stopping at the first bad file or
 * label. The optimiser keeps running averages between calls, so one object must serve one set of
 * weights for a whole fit.
 */
#include "lipsync/recognizer/FitSupport.h"

#include "lipsync/recognizer/SpeechSpectrum.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Added to the gradient as a pull towards zero, only for the groups that step is told decay.
constexpr double weightDecay = 1e-4;

} // namespace

bool readSentenceList(const char* path, std::vector<ListedSentence>& sentences) {
    std::ifstream list(path);
    if (!list) {
        std::fprintf(stderr, "could not read %s\n", path);
        return false;
    }
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string samples, mouths;
        ListedSentence s;
        if (!(fields >> samples >> s.number >> s.voice >> s.closedLips))
            continue;
        // The mouths column is optional: when it is missing the text stays empty and no mouths are
        // added.
        fields >> mouths;
        if (s.number < 0 || s.voice < 0 || s.voice > 10000 ||
            s.closedLips.find_first_not_of("01x") != std::string::npos) {
            std::fprintf(stderr, "%s: cannot read \"%s\"\n", path, line.c_str());
            return false;
        }
        std::ifstream file(samples, std::ios::binary);
        std::int16_t sample = 0;
        while (file.read(reinterpret_cast<char*>(&sample), sizeof sample))
            s.heard.push_back(sample);
        // Reading must have stopped at the file's end. A file that never opened fails without
        // reaching it, so it is reported here too.
        if (!file.eof() || s.heard.empty()) {
            std::fprintf(stderr, "could not read %s\n", samples.c_str());
            return false;
        }
        s.samples = lipJudgedSpeech(s.heard.data(), int(s.heard.size()));
        std::istringstream each(mouths);
        std::string mouth;
        while (std::getline(each, mouth, ','))
            s.mouths.push_back(mouth);
        sentences.push_back(std::move(s));
    }
    if (sentences.empty()) {
        std::fprintf(stderr, "%s lists no sentence\n", path);
        return false;
    }
    return true;
}

AdamSteps::AdamSteps(std::size_t weights)
    : m_mean(weights, 0.0)
    , m_square(weights, 0.0) {}

// One index runs through the groups in turn, so their order must match the gradient's and stay the
// same from call to call, and their sizes must add up to the count given at construction. The
// batch must not be zero.
void AdamSteps::step(const std::vector<double>& gradient, std::size_t batch, double rate,
                     std::initializer_list<std::pair<std::vector<double>*, bool>> groups) {
    ++m_steps;
    // Both averages start at zero and would read too low at first. On step 1 the mean is 0.1 of
    // the gradient and c1 is 0.1, which gives the full gradient back.
    const double c1 = 1.0 - std::pow(0.9, double(m_steps));
    const double c2 = 1.0 - std::pow(0.999, double(m_steps));
    std::size_t i = 0;
    for (const auto& [weights, decays] : groups)
        for (double& w : *weights) {
            const double grad = gradient[i] / double(batch) + (decays ? weightDecay * w : 0.0);
            m_mean[i] = 0.9 * m_mean[i] + 0.1 * grad;
            m_square[i] = 0.999 * m_square[i] + 0.001 * grad * grad;
            w -= rate * (m_mean[i] / c1) / (std::sqrt(m_square[i] / c2) + 1e-8);
            ++i;
        }
}

bool writeWeightsFile(const char* path, const std::string& text) {
    const std::string written = std::string(path) + ".new";
    std::ofstream out(written);
    out << text;
    // Closing flushes what is still buffered, so a full disk shows in the check below.
    out.close();
    std::error_code error;
    // The rename is tried only after a complete write; on failure the new file is removed and the
    // weights already at the path stay as they were.
    if (out.fail() || (std::filesystem::rename(written, path, error), error)) {
        std::filesystem::remove(written, error);
        return false;
    }
    return true;
}
