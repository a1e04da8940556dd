#pragma once

#include "podcasts/demo_script.h"
#include "podcasts/podcast_demo_random.h"

#include <cstdint>
#include <vector>

namespace wavelorn::devservice {

// The sound of a demo episode, 16-bit mono: a chime jingle at both ends and, in the script's
// phrases, speech-like noise (voiced buzz and hiss through moving vowel formants, in syllables).
// Deterministic: the same episode always sounds the same.
class PodcastVoiceSynth
{
public:
    static constexpr int kRate = 22050;

    PodcastVoiceSynth(std::vector<DemoPhrase> phrases, int seconds, std::uint64_t seed);

    std::int64_t totalFrames() const { return m_total; }
    // Writes up to `frames` samples; how many it wrote (0 at the end).
    int render(std::int16_t *out, int frames);

private:
    struct Resonator
    {
        double b0 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        void tune(double frequency, double q);
        double process(double x);
    };

    double jingle(double t) const;
    double speech(double t);
    void startSyllable(double t);

    std::vector<DemoPhrase> m_phrases;
    std::int64_t m_total = 0;
    std::int64_t m_frame = 0;
    std::size_t m_phrase = 0;
    PodcastDemoRandom m_random;
    double m_jingleNotes[3] = {0, 0, 0};
    double m_syllableStart = 0;
    double m_syllableEnd = -1;
    bool m_voiced = true;
    double m_glottalPhase = 0;
    Resonator m_low;
    Resonator m_high;
};

} // namespace wavelorn::devservice
