#pragma once

#include <cstdint>
#include <string>

namespace wavelorn::devservice {

// SplitMix64: the demo feeds, their audio and transcripts must come out the same on every run
// and machine (std:: distributions differ between libraries).
class PodcastDemoRandom
{
public:
    explicit PodcastDemoRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    // [0, 1)
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    double between(double low, double high) { return low + (high - low) * unit(); }

    // FNV-1a: a seed from a name.
    static std::uint64_t seedOf(const std::string &text)
    {
        std::uint64_t hash = 0xcbf29ce484222325ULL;
        for (unsigned char c : text)
            hash = (hash ^ c) * 0x100000001b3ULL;
        return hash;
    }

private:
    std::uint64_t m_state;
};

} // namespace wavelorn::devservice
