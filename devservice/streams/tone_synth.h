#pragma once

#include <cstdint>
#include <memory>

namespace wavelorn::devservice {

enum class Sound {
    Melody, // a looping tune over a bass line
    Chimes, // bells at irregular times over a soft drone
    Surf,   // filtered noise swelling like waves
};

// Endless, deterministic 16-bit stereo audio, distinct enough to tell the demo mounts apart by ear.
class ToneSynth
{
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    virtual ~ToneSynth() = default;
    // Writes frames * kChannels interleaved samples.
    virtual void render(std::int16_t *out, int frames) = 0;

    static std::unique_ptr<ToneSynth> create(Sound sound);
};

} // namespace wavelorn::devservice
