#pragma once
// What the main-window tests share: a private HOME, the main window built headless, picture
// folders generated on the fly, and scripted dialog answers.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Lumivant_MainUnit.h"
#include "common/file_content.h"
#include "common/scratch_folder.h"
#include "image/picture_files.h"

namespace app_test {

namespace fs = std::filesystem;

// HOME and XDG_DATA_HOME in a fresh temporary folder.
class TempHome {
public:
    TempHome()
    {
        setenv("HOME", root_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", data().c_str(), 1);
    }
    fs::path data() const { return root_.path() / "data"; }
    fs::path options_file() const { return data() / "Lumivant" / "config" / "option.json"; }

private:
    lumivant_test::scratch_folder root_;
};

// A picture folder: pictures (encoded by extension) and caption files written as given.
class PictureFolder {
public:
    // A gradient picture of the given size; the extension picks PNG, BMP or JPEG.
    void picture(const std::string& name, unsigned width = 64, unsigned height = 48) const
    {
        ASSERT_TRUE(picture_files::write_picture(dir_.file(name), width, height)) << name;
    }
    // A caption file with exactly these bytes.
    void caption(const std::string& name, const std::string& bytes) const
    {
        lumivant_test::put_file(dir_.path() / name, bytes);
    }
    std::string read(const std::string& name) const
    {
        return lumivant_test::file_content(dir_.path() / name);
    }
    const fs::path& path() const { return dir_.path(); }
    // The folder in the library's path form.
    trovix::path_t library_path() const { return trovix::path_t(dir_.path().u16string()); }

private:
    lumivant_test::scratch_folder dir_;
};

// The main window, built and destroyed as the program does, headless.
struct MainWindowTest : ::testing::Test {
    TempHome home;
    std::unique_ptr<TLumivant_MainForm> form;

    void SetUp() override { CreateForm(); }
    void TearDown() override { DestroyForm(); }

    void CreateForm()
    {
        form = std::make_unique<TLumivant_MainForm>(Application);
        Lumivant_MainForm = form.get();
    }
    void DestroyForm()
    {
        form.reset();
        Lumivant_MainForm = nullptr;
    }
};

// Answers every message box with the next of `answers` (mrYes, mrNo, mrCancel ...) and keeps
// the texts asked; runs out to mrCancel.
class ScriptedMessages {
public:
    explicit ScriptedMessages(std::vector<int> answers = {})
        : answers_(std::move(answers)), guard_([this](const vcl::message_request& request) {
              asked.push_back(request.message);
              if (next_ < answers_.size())
                  return answers_[next_++];
              return mrCancel;
          })
    {
    }
    std::vector<UnicodeString> asked;

private:
    std::vector<int> answers_;
    std::size_t next_ = 0;
    vcl::scoped_message_dialog guard_;
};

// Answers the folder dialog with `folder`, or cancels it when empty.
class ScriptedFolderDialog {
public:
    explicit ScriptedFolderDialog(std::u16string folder)
        : guard_([folder](const TFileOpenDialog&) -> std::optional<UnicodeString> {
              if (folder.empty())
                  return std::nullopt;
              return UnicodeString(folder);
          })
    {
    }

private:
    vcl::scoped_folder_dialog guard_;
};

} // namespace app_test
