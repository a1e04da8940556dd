/*
 * Three generators compute sound sample by sample as doubles and convert it to 16 bits at the end.
 * Each keeps its own frame counter and takes time from that, not from a clock, so successive
 * render() calls join without a gap whatever their size. Random choices come from fixed seeds, and
 * the order of the draws is part of the result. Nothing is locked, so one instance must not be
 * rendered from two threads at once.
 */
#include "streams/tone_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace wavelorn::devservice {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Note 69 is 440 Hz and 12 steps double the frequency, so note 57 gives 220 Hz.
double midiToHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Clamping comes first because converting an out-of-range double to an integer is undefined. A
// value of 1.5 gives 32000, and 0.5 gives 16000.
std::int16_t toSample(double value)
{
    return std::int16_t(std::clamp(value, -1.0, 1.0) * 32000.0);
}

// A small linear congruential generator: the synths must sound the same on every run.
class Lcg
{
public:
    explicit Lcg(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t next() { return m_state = m_state * 1664525u + 1013904223u; }
    // Drops the low eight bits, which repeat with short periods in this kind of generator. The
    // result is at least 0 and always below 1.
    double unit() { return double(next() >> 8) / double(1u << 24); }

private:
    std::uint32_t m_state;
};

class Melody final : public ToneSynth
{
public:
    void render(std::int16_t *out, int frames) override
    {
        // Eighth notes at 112 bpm; -1 is a rest.
        static constexpr std::array<int, 32> kTune{60, 64, 67, 72, 69, 67, 64, 62, 60, 62, 64, 67, 64, 62, 60, -1,
                                                   65, 69, 72, 77, 76, 72, 69, 67, 65, 67, 69, 72, 67, -1, -1, -1};
        static constexpr std::array<int, 4> kBass{36, 41, 43, 36};
        // 11812.5 is cut to 11812 frames, about 0.27 s, so the 32 steps loop after roughly 8.6 s.
        const std::int64_t noteFrames = std::int64_t(kRate * 60.0 / 112.0 / 2.0);
        for (int i = 0; i < frames; ++i, ++m_frame) {
            const std::int64_t step = m_frame / noteFrames;
            const double t = double(m_frame % noteFrames) / kRate;
            const double length = double(noteFrames) / kRate;
            const int note = kTune[std::size_t(step % std::int64_t(kTune.size()))];
            double lead = 0.0;
            if (note >= 0) {
                const double f = midiToHz(note);
                // Rises over 10 ms, decays towards 0.6 and fades over the last 40 ms. The phase
                // below runs on the global frame count and jumps when the note changes, which
                // would click if the level were not near zero there.
                const double env = std::min(1.0, t / 0.01) * (0.6 + 0.4 * std::exp(-t * 10.0))
                    * std::min(1.0, (length - t) / 0.04);
                const double phase = kTwoPi * f * double(m_frame) / kRate;
                lead = env * (std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase));
            }
            // Eight steps share one bass note: step 9 is in bar 1 and plays note 41. Four bars
            // last as long as the tune, so both loop together.
            const std::int64_t bar = step / 8;
            const double bassT = double(m_frame % (noteFrames * 2)) / kRate;
            const double bassPhase = kTwoPi * midiToHz(kBass[std::size_t(bar % 4)]) * double(m_frame) / kRate;
            const double bass = std::exp(-bassT * 3.0) * std::sin(bassPhase);
            out[2 * i] = toSample(0.22 * lead + 0.25 * bass);
            out[2 * i + 1] = toSample(0.18 * lead + 0.25 * bass);
        }
    }

private:
    std::int64_t m_frame = 0;
};

class Chimes final : public ToneSynth
{
public:
    void render(std::int16_t *out, int frames) override
    {
        static constexpr std::array<int, 10> kScale{72, 74, 76, 79, 81, 84, 86, 88, 91, 93};
        // The upper partials are not whole multiples of the base frequency, which makes the tone
        // metallic; kDecay lets the higher ones die away sooner.
        static constexpr std::array<double, 4> kPartials{1.0, 2.76, 5.40, 8.93};
        static constexpr std::array<double, 4> kLevels{1.0, 0.5, 0.25, 0.12};
        static constexpr std::array<double, 4> kDecay{1.2, 2.2, 3.5, 5.0};
        for (int i = 0; i < frames; ++i, ++m_frame) {
            if (m_frame >= m_nextStrike) {
                m_bells.push_back(Bell{midiToHz(kScale[m_rng.next() % kScale.size()]), m_frame, 0.2 + 0.8 * m_rng.unit()});
                // Bells are stored oldest first, so this drops the oldest. Strikes are at least
                // 0.35 s apart, so it is at least 2.8 s old and its base tone has faded to about 3
                // percent.
                if (m_bells.size() > 8)
                    m_bells.erase(m_bells.begin());
                // The next strike follows after 0.35 to 1.55 s.
                m_nextStrike = m_frame + std::int64_t(kRate * (0.35 + 1.2 * m_rng.unit()));
            }
            const double now = double(m_frame) / kRate;
            double left = 0.0;
            double right = 0.0;
            for (const Bell &bell : m_bells) {
                // Time counts from the strike, so each sine starts at zero and the bell enters
                // without a jump.
                const double t = double(m_frame - bell.start) / kRate;
                double v = 0.0;
                for (std::size_t p = 0; p < kPartials.size(); ++p)
                    v += kLevels[p] * std::exp(-t * kDecay[p]) * std::sin(kTwoPi * bell.frequency * kPartials[p] * t);
                left += v * (1.0 - bell.pan);
                right += v * bell.pan;
            }
            const double drone = 0.05 * (1.0 + 0.3 * std::sin(kTwoPi * 0.2 * now))
                * (std::sin(kTwoPi * 110.0 * now) + 0.6 * std::sin(kTwoPi * 164.8 * now));
            out[2 * i] = toSample(0.16 * left + drone);
            out[2 * i + 1] = toSample(0.16 * right + drone);
        }
    }

private:
    struct Bell
    {
        double frequency;
        std::int64_t start;
        double pan;
    };
    Lcg m_rng{20240611u};
    std::vector<Bell> m_bells;
    std::int64_t m_frame = 0;
    std::int64_t m_nextStrike = 0;
};

class Surf final : public ToneSynth
{
public:
    void render(std::int16_t *out, int frames) override
    {
        for (int i = 0; i < frames; ++i, ++m_frame) {
            const double now = double(m_frame) / kRate;
            // Two half-waves of 7 s and 11 s overlap, giving a value from 0 to at most 1.6 and a
            // pattern that repeats after 77 s.
            const double swell = std::max(0.0, std::sin(kTwoPi * now / 7.0)) + 0.6 * std::max(0.0, std::sin(kTwoPi * now / 11.0 + 1.0));
            const double level = 0.05 + 0.5 * swell * swell;
            // Low-passed noise, a little brighter at the crest of a wave.
            const double cutoff = 0.02 + 0.08 * swell;
            // Moves a fraction of the way to a new random value: from 0 towards 1.0 with cutoff
            // 0.02 gives 0.02. The fraction stays below 0.15, so the state remains within -1 to 1.
            m_left += cutoff * ((m_rng.unit() * 2.0 - 1.0) - m_left);
            m_right += cutoff * ((m_rng.unit() * 2.0 - 1.0) - m_right);
            out[2 * i] = toSample(level * m_left * 2.5);
            out[2 * i + 1] = toSample(level * m_right * 2.5);
        }
    }

private:
    Lcg m_rng{77u};
    double m_left = 0.0;
    double m_right = 0.0;
    std::int64_t m_frame = 0;
};

} // namespace

std::unique_ptr<ToneSynth> ToneSynth::create(Sound sound)
{
    switch (sound) {
    case Sound::Melody: return std::make_unique<Melody>();
    case Sound::Chimes: return std::make_unique<Chimes>();
    case Sound::Surf: return std::make_unique<Surf>();
    }
    // Reached only for a value outside the enum. With no default case, compilers can warn when a
    // new Sound is not handled.
    return std::make_unique<Melody>();
}

} // namespace wavelorn::devservice
