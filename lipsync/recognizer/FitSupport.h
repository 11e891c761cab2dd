#pragma once

// What the on-demand fitters of the recognizer's frame judges share: the
// list lipsync-corpus writes, the optimiser's steps and the weights file.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// One sentence of the list: its samples as the recognizer hears them and as
// the frames' judges hear them, and its frames' answers.
struct ListedSentence {
    std::vector<std::int16_t> heard;
    std::vector<std::int16_t> samples;
    int number = 0;
    int voice = 0;
    std::string closedLips;          // a letter a frame: 1, 0, or x at a closure's edge
    std::vector<std::string> mouths; // the spoken mouth a frame; empty without the column
};

// The sentences the list names; false, with the reason told on standard
// error, when a line or a file it names cannot be read.
bool readSentenceList(const char* path, std::vector<ListedSentence>& sentences);

// Adam's steps over a network's weights, in groups that decay or not, in the
// order given, against the gradient summed over a batch.
class AdamSteps {
public:
    explicit AdamSteps(std::size_t weights);
    void step(const std::vector<double>& gradient, std::size_t batch, double rate,
              std::initializer_list<std::pair<std::vector<double>*, bool>> groups);

private:
    std::vector<double> m_mean;
    std::vector<double> m_square;
    long m_steps = 0;
};

// Writes the text through a file beside the path, renamed over it.
bool writeWeightsFile(const char* path, const std::string& text);
