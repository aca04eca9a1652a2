#pragma once
// The main window for the fuzz targets of the application: built once per process, headless,
// with HOME and a picture folder of its own in a scratch folder. The folder holds one small
// picture with its caption; whatever an input leaves in it is removed before the next one.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include <QApplication>
#include <QImage>
#include <QInputDevice>

#include "app/Lumivant_MainUnit.h"
#include "common/file_content.h"
#include "common/scratch_folder.h"
#include "trovix/library.h"
#include "vcl/dialogs.h"

namespace fuzz_app {

namespace fs = std::filesystem;

inline constexpr const char* picture_name = "strand.png";
inline constexpr const char* caption_name = "strand.txt";
inline constexpr const char* caption_text = "Strand am Morgen";

class window {
public:
    window()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("HOME", home_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home_.path() / "data").c_str(), 1);
        trovix::init_library_statics();
        trovix::init_library_globals();
        qt_.emplace(qt_argc_, qt_argv_);
        // Key events go through the primary keyboard, which Qt makes on first use and keeps
        // in a list of its own: made here, the list outlives the window at exit.
        (void)QInputDevice::primaryKeyboard();
        application_.emplace();
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(qRgb(40, 120, 200));
        picture.save(QString::fromStdString(folder_.file(picture_name)), "PNG");
        reset_folder();
        form_ = std::make_unique<TLumivant_MainForm>(&*application_);
        Lumivant_MainForm = form_.get();
    }
    window(const window&) = delete;
    window& operator=(const window&) = delete;
    ~window()
    {
        Lumivant_MainForm = nullptr;
        form_.reset();
        application_.reset();
        qt_.reset();
        trovix::exit_library_globals();
    }

    TLumivant_MainForm& form() { return *form_; }
    const fs::path& folder() const { return folder_.path(); }
    trovix::path_t folder_path() const { return trovix::path_t(folder_.path().u16string()); }
    fs::path options_file() const
    {
        return home_.path() / "data" / "Lumivant" / "config" / "option.json";
    }

    // The folder as it was made: the picture and its caption, nothing else.
    void reset_folder() const
    {
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path(), ignored))
            if (entry.path().filename() != picture_name)
                fs::remove_all(entry.path(), ignored);
        lumivant_test::put_file(folder_.path() / caption_name, caption_text);
    }

private:
    lumivant_test::scratch_folder home_;
    lumivant_test::scratch_folder folder_;
    int qt_argc_ = 1;
    char qt_name_[8] = "fuzzing";
    char* qt_argv_[2] = {qt_name_, nullptr};
    std::optional<QApplication> qt_;
    std::optional<TApplication> application_;
    std::unique_ptr<TLumivant_MainForm> form_;
};

// The one window of the process.
inline window& shared_window()
{
    static window instance;
    return instance;
}

// Every message box is answered with `answer`; the number of boxes is kept.
class answered_messages {
public:
    explicit answered_messages(int answer)
        : guard_([this, answer](const vcl::message_request&) {
              ++asked;
              return answer;
          })
    {
    }
    int asked = 0;

private:
    vcl::scoped_message_dialog guard_;
};

} // namespace fuzz_app
