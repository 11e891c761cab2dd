#pragma once

// The weighted sum of two runs of frames that the track mixer and the
// track's mix into another share.
template <class S>
void mixFrames(const S* x1, double w1, const S* x2, double w2, S* out, int count) {
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < S::channels; ++c) {
            const double y = (S::number(x1[i].channel[c]) - S::centre) * w1 +
                             (S::number(x2[i].channel[c]) - S::centre) * w2 + S::centre;
            out[i].channel[c] = S::fromTruncated(y);
        }
    }
}
