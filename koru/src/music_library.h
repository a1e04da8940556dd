#pragma once

namespace koru {

class Koru;
class ContentDirectory;

// The speaker's music library, reached through its ContentDirectory service.
class MusicLibrary
{
public:
    explicit MusicLibrary(Koru &koru) : m_koru(koru) {}
    Koru &koru() const { return m_koru; }
    ContentDirectory &contentDirectory() const;

private:
    Koru &m_koru;
};

} // namespace koru
