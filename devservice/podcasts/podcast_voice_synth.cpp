/*
 * Builds the episode one sample at a time: render() turns the frame counter into a time and adds
 * up jingle, speech and room noise. The jingle depends on the time alone, but speech carries its
 * phrase index, syllable, pitch phase and filter history from sample to sample, so times must only
 * rise. Notes, syllables and noise draw on one seeded generator, so adding, removing or reordering
 * a draw changes all the sound after it. The size of the blocks asked for does not.
 */
#include "podcasts/podcast_voice_synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wavelorn::devservice {

namespace {

constexpr double kVoiceTwoPi = 6.283185307179586;

// Formant centres in Hz: f1 tunes m_low and f2 tunes m_high.
struct SynthVowel
{
    double f1;
    double f2;
};

// Rough first and second formants of a, e, i, o, u and a neutral vowel.
constexpr std::array<SynthVowel, 6> kSynthVowels{{{730, 1090}, {530, 1840}, {300, 2200}, {570, 840}, {330, 1000}, {500, 1500}}};
// Speaking pitch of the hosts, in turn.
constexpr std::array<double, 3> kVoicePitch{118.0, 196.0, 150.0};
// A pentatonic scale for the jingle's chimes.
constexpr std::array<double, 6> kChimeHz{523.25, 587.33, 659.25, 783.99, 880.0, 1046.5};

std::int16_t voiceSample(double value)
{
    // Clamping first keeps the product within ±32000, inside the 16-bit range, however loud the
    // sum gets: 1.3 becomes 32000 and does not wrap.
    return std::int16_t(std::clamp(value, -1.0, 1.0) * 32000.0);
}

} // namespace

// A higher q narrows the band: 500 Hz with q 5 passes about 100 Hz. Only coefficients change; the
// sample history stays, so the filter rings on across syllables.
void PodcastVoiceSynth::Resonator::tune(double frequency, double q)
{
    // A band-pass biquad with 0 dB peak (the audio EQ cookbook's).
    const double w0 = kVoiceTwoPi * frequency / kRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    b0 = alpha / a0;
    b2 = -alpha / a0;
    a1 = -2.0 * std::cos(w0) / a0;
    a2 = (1.0 - alpha) / a0;
}

double PodcastVoiceSynth::Resonator::process(double x)
{
    // The band-pass has no x1 term; x1 is kept only to become x2 on the next call.
    const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

PodcastVoiceSynth::PodcastVoiceSynth(std::vector<DemoPhrase> phrases, int seconds, std::uint64_t seed)
    : m_phrases(std::move(phrases)), m_total(std::int64_t(seconds) * kRate), m_random(seed)
{
    // Drawn once and kept, so the opening and closing jingles play the same notes.
    for (double &note : m_jingleNotes)
        note = kChimeHz[std::size_t(m_random.below(int(kChimeHz.size())))];
    m_low.tune(500, 5);
    m_high.tune(1500, 8);
}

double PodcastVoiceSynth::jingle(double t) const
{
    const double length = double(m_total) / kRate;
    // The closing jingle is shifted to start at 0 too; between the two, local is negative and the
    // result is silence.
    const double local = t < kDemoJingleSeconds ? t : t - (length - kDemoJingleSeconds);
    if (local < 0 || local >= kDemoJingleSeconds)
        return 0.0;
    double value = 0.0;
    for (int i = 0; i < 3; ++i) {
        // Notes enter at 0, 0.45 and 0.9 s, each ringing on under the next.
        const double since = local - 0.45 * i;
        if (since < 0)
            continue;
        const double f = m_jingleNotes[i];
        value += std::exp(-since * 3.0) * (std::sin(kVoiceTwoPi * f * since) + 0.3 * std::sin(kVoiceTwoPi * 2.76 * f * since));
    }
    // Fades to nothing at the jingle's end, so it joins the speech without a click.
    return 0.25 * value * std::min(1.0, (kDemoJingleSeconds - local) / 0.3);
}

void PodcastVoiceSynth::startSyllable(double t)
{
    m_syllableStart = t;
    m_syllableEnd = t + m_random.between(0.11, 0.28);
    m_voiced = m_random.below(100) >= 18;
    if (m_voiced) {
        const SynthVowel &vowel = kSynthVowels[std::size_t(m_random.below(int(kSynthVowels.size())))];
        // Up to 8% either way, so the same vowel varies: 730 Hz lands between about 672 and 788.
        m_low.tune(vowel.f1 * m_random.between(0.92, 1.08), 5);
        m_high.tune(vowel.f2 * m_random.between(0.92, 1.08), 8);
    } else {
        // A fricative: hiss high up.
        m_high.tune(m_random.between(3500, 6000), 3);
    }
}

// Phrases must be sorted by time, since m_phrase only moves forward.
double PodcastVoiceSynth::speech(double t)
{
    while (m_phrase < m_phrases.size() && t >= m_phrases[m_phrase].end)
        ++m_phrase;
    if (m_phrase >= m_phrases.size() || t < m_phrases[m_phrase].start)
        return 0.0;
    const DemoPhrase &phrase = m_phrases[m_phrase];
    if (t >= m_syllableEnd)
        startSyllable(t);
    const double into = t - phrase.start;
    // Intonation: a slow wobble and a fall towards the end of the phrase.
    const double pitch = kVoicePitch[std::size_t(phrase.speaker) % kVoicePitch.size()]
        * (1.0 + 0.08 * std::sin(kVoiceTwoPi * 0.9 * into) - 0.12 * into / (phrase.end - phrase.start));
    // The phase is accumulated, not computed from t, so a changing pitch bends the wave without
    // jumps.
    m_glottalPhase += pitch / kRate;
    m_glottalPhase -= std::floor(m_glottalPhase);
    const double noise = m_random.unit() * 2.0 - 1.0;
    double value = 0.0;
    if (m_voiced) {
        const double buzz = 2.0 * m_glottalPhase - 1.0 + 0.25 * noise;
        value = 1.6 * m_low.process(buzz) + 1.1 * m_high.process(buzz);
    } else {
        value = 0.5 * m_high.process(noise);
    }
    const double syllable = (t - m_syllableStart) / (m_syllableEnd - m_syllableStart);
    const double envelope = std::pow(std::sin(3.141592653589793 * std::clamp(syllable, 0.0, 1.0)), 0.6);
    // Fades 20 ms in and out at the phrase's ends, even when they cut a syllable: 5 ms in, the
    // factor is 0.25.
    const double edges = std::min({1.0, into / 0.02, (phrase.end - t) / 0.02});
    return 0.85 * value * envelope * std::max(0.0, edges);
}

int PodcastVoiceSynth::render(std::int16_t *out, int frames)
{
    // The minimum is taken in 64 bits before narrowing; at the end it is 0.
    const int count = int(std::min<std::int64_t>(frames, m_total - m_frame));
    for (int i = 0; i < count; ++i, ++m_frame) {
        const double t = double(m_frame) / kRate;
        // A little room tone, so that pauses are not digital silence.
        const double room = 0.002 * (m_random.unit() * 2.0 - 1.0);
        out[i] = voiceSample(jingle(t) + speech(t) + room);
    }
    return count;
}

} // namespace wavelorn::devservice
