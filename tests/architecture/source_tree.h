// A small source tree in a temporary folder, each file holding its lines:
// the architecture tests read one as they read the program's sources, to
// show each rule failing on what it forbids.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

class SourceTree {
public:
    explicit SourceTree(const std::map<std::string, std::string>& files)
        : root_(std::filesystem::temp_directory_path() / ("morvetin-sources-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(root_);
        for (const auto& [path, text] : files) {
            std::filesystem::create_directories((root_ / path).parent_path());
            std::ofstream(root_ / path) << text;
        }
    }
    ~SourceTree() { std::filesystem::remove_all(root_); }
    SourceTree(const SourceTree&) = delete;
    SourceTree& operator=(const SourceTree&) = delete;
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};
