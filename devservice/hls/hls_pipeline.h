#pragma once

#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace wavelorn::devservice {

// Where a station's titles come from, as far as its response headers tell.
enum class TitleSource { Unknown, Icy, Stream, None };
const char *titleSourceName(TitleSource source);

// What one look at the pipeline's messages found.
struct HlsPipelineUpdate
{
    std::optional<std::string> title;
    std::optional<TitleSource> source;
    std::optional<std::string> error; // the station's stream failed or ended
};

// Packages one station's stream as a live HLS playlist in a folder: one pipeline pulls and
// decodes the station (souphttpsrc, decodebin), a second one encodes AAC and cuts MPEG-TS
// segments (hlssink2). Between the two the audio is stamped by its sample count, so chained Ogg,
// ICY and any jumps in the station's own timestamps never reach the segments. Not thread-safe:
// one thread owns it.
class HlsPipeline
{
public:
    static constexpr const char *kPlaylistName = "live.m3u8";

    HlsPipeline(std::string url, std::string directory, int segmentSeconds, int windowSeconds);
    ~HlsPipeline();
    HlsPipeline(const HlsPipeline &) = delete;
    HlsPipeline &operator=(const HlsPipeline &) = delete;

    bool start(std::string &error);
    // Takes every waiting bus message.
    HlsPipelineUpdate poll();
    // Whether the playlist lists at least that many segments yet.
    bool listsSegments(int count) const;

private:
    bool buildIngest(std::string &error);
    bool buildPackager(std::string &error);
    void stop();
    void readIngestMessage(GstMessage *message, HlsPipelineUpdate &update);
    void pushSample(GstSample *sample);

    static void onPadAdded(GstElement *decoder, GstPad *pad, gpointer self);

    std::string m_url;
    std::string m_directory;
    int m_segmentSeconds;
    int m_windowSeconds;
    GstElement *m_ingest = nullptr;
    GstElement *m_packager = nullptr;
    GstElement *m_convert = nullptr; // the ingest's first element after the decoder
    GstElement *m_appsrc = nullptr;
    std::atomic<std::uint64_t> m_frames{0};
    int m_httpStatus = 0;
    std::string m_title;
};

} // namespace wavelorn::devservice
