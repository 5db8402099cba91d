#include "platform/zip_archive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <limits>

namespace ziparchive {
namespace {

class Reader {
public:
    explicit Reader(const std::filesystem::path& file) : zip_(unzOpen64(file.c_str())) {}
    ~Reader()
    {
        if (zip_ != nullptr) {
            unzClose(zip_);
        }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    unzFile handle() const { return zip_; }

private:
    unzFile zip_;
};

// The member the reader stands on, or nothing when it does not unpack whole
// (its checksum is checked as the last byte is read).
std::optional<Member> currentMember(unzFile zip)
{
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return std::nullopt;
    }
    Member member{std::string(info.size_filename, '\0'), {}, info.dosDate};
    if (unzGetCurrentFileInfo64(zip, nullptr, member.name.data(), static_cast<uLong>(member.name.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK) {
        return std::nullopt;
    }
    char chunk[65536];
    int got = 0;
    while ((got = unzReadCurrentFile(zip, chunk, sizeof chunk)) > 0) {
        member.bytes.append(chunk, static_cast<std::size_t>(got));
    }
    const bool whole = unzCloseCurrentFile(zip) == UNZ_OK && got == 0;
    return whole ? std::optional<Member>(std::move(member)) : std::nullopt;
}

bool writeMember(zipFile zip, const Member& member)
{
    zip_fileinfo info{};
    info.dosDate = member.dosDate;
    const bool large = member.bytes.size() >= std::numeric_limits<std::uint32_t>::max();
    if (zipOpenNewFileInZip64(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, large ? 1 : 0) != ZIP_OK) {
        return false;
    }
    bool written = true;
    constexpr std::size_t kChunk = 1 << 20;
    for (std::size_t from = 0; written && from < member.bytes.size(); from += kChunk) {
        const std::size_t count = std::min(kChunk, member.bytes.size() - from);
        written = zipWriteInFileInZip(zip, member.bytes.data() + from, static_cast<unsigned>(count)) == ZIP_OK;
    }
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

}  // namespace

std::optional<std::vector<Member>> read(const std::filesystem::path& file)
{
    const Reader reader(file);
    if (reader.handle() == nullptr) {
        return std::nullopt;
    }
    std::vector<Member> members;
    int step = unzGoToFirstFile(reader.handle());
    for (; step == UNZ_OK; step = unzGoToNextFile(reader.handle())) {
        std::optional<Member> member = currentMember(reader.handle());
        if (!member) {
            return std::nullopt;
        }
        members.push_back(std::move(*member));
    }
    if (step != UNZ_END_OF_LIST_OF_FILE) {
        return std::nullopt;
    }
    return members;
}

bool write(const std::filesystem::path& file, const std::vector<Member>& members)
{
    const zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return false;
    }
    bool written = true;
    for (auto member = members.begin(); written && member != members.end(); ++member) {
        written = writeMember(zip, *member);
    }
    return zipClose(zip, nullptr) == ZIP_OK && written;
}

}  // namespace ziparchive
