// The fixture of the record-file tests: the program's state at its start
// values, a data folder of its own, the resource file in the model in
// strict mode with the records callbacks bound, popups answered from a
// queue, and builders for stored files laid out byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "morvetin/app/program_reset.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/records_callbacks.h"
#include "platform/files.h"
#include "platform/popups.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "tests/shell/ui_fixture.h"

namespace recordstest {

inline constexpr int kHeaderSize = 513;
inline const std::string kDataFolder = "c:\\morvetin\\data\\";

// Bytes placed at offsets: {offset, text}.
using Fields = std::vector<std::pair<int, std::string>>;

// `length` blanks with the fields written over them.
inline std::string bytesOf(int length, const Fields& fields)
{
    std::string bytes(static_cast<std::size_t>(length), ' ');
    for (const auto& [offset, text] : fields) {
        bytes.replace(static_cast<std::size_t>(offset), text.size(), text);
    }
    return bytes;
}

// A 513-byte header with the family digit at 0 and the fields given.
inline std::string headerOf(char familyDigit, const Fields& fields = {})
{
    std::string header = bytesOf(kHeaderSize, fields);
    header[0] = familyDigit;
    return header;
}

// Bytes from `text`, which may hold NULs.
inline std::string withNul(const char* text, std::size_t length) { return std::string(text, length); }

class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::ensureProgramResource();
        root_ =
            std::filesystem::temp_directory_path() / ("morvetin-records-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        files::setRoot(root_);
        std::filesystem::create_directories(files::map(kDataFolder));
        ui::reset();
        ui::setStrict(true);
        resetAllProgramState();
        registerRecordsCallbacks();
        answers_ = std::make_shared<popups::QueueAnswerer>();
        popups::setAnswerer(answers_);
        popups::takeShown();
        print::takePrinted();
    }

    void TearDown() override
    {
        EXPECT_TRUE(ui::violations().empty()) << ui::violations().front();
        ui::setStrict(false);
        ui::reset();
        popups::setAnswerer(nullptr);
        files::simulateWriteFault(files::WriteFault::none);
        files::setRoot({});
        std::filesystem::remove_all(root_);
    }

    // Writes a stored file into the data folder; returns its program path.
    static std::string storeFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = kDataFolder + name;
        EXPECT_TRUE(files::writeWhole(path, bytes));
        return path;
    }

    // The next file popup chooses `path`; the next confirmation answers `yes`.
    void chooseFile(const std::string& path) { answers_->push({0, path}); }
    void answerConfirm(bool yes) { answers_->push({yes ? 1 : 0, std::nullopt}); }

private:
    std::filesystem::path root_;
    std::shared_ptr<popups::QueueAnswerer> answers_;
};

}  // namespace recordstest
