#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace wavelorn::devservice {

// A file being written in an owner's folder; removed when dropped before placeInto() moved it.
class PartialFile
{
public:
    PartialFile(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    ~PartialFile();
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    // False when the disk refused the bytes.
    bool write(const char *data, std::size_t size);
    std::int64_t size() const { return m_size; }
    // Closes the file and renames it over `target`; false when that failed.
    bool placeInto(const std::string &target);

private:
    std::string m_path;
    int m_fd = -1;
    std::int64_t m_size = 0;
    bool m_placed = false;
};

// The audio files of recordings: <root>/<owner key>/<recording id>. The owner key is a hash of
// the sign-in subject and the id a checked UUID, so no text a client sends becomes a path.
class RecordingFiles
{
public:
    // Creates the root; removes partial files an interrupted run left behind.
    explicit RecordingFiles(std::string root);

    // Throws std::invalid_argument for an id that is not a lower-case UUID.
    std::string pathOf(const std::string &owner, const std::string &id) const;
    // A new partial file beside the recording's place; throws std::runtime_error when it cannot be made.
    std::unique_ptr<PartialFile> createPartial(const std::string &owner, const std::string &id) const;
    void remove(const std::string &owner, const std::string &id) const;
    // The owner's folder and everything in it.
    void removeOwner(const std::string &owner) const;

private:
    std::string ownerDirectory(const std::string &owner) const;

    std::string m_root;
};

} // namespace wavelorn::devservice
