#include "platform/FolderChooser.h"
#include "platform/Display.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace platform
{
    namespace
    {
        // Holds on to the working directory itself, so it is found again even if renamed.
        struct KeepWorkingDirectory
        {
            KeepWorkingDirectory() : fd (::open (".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

            ~KeepWorkingDirectory()
            {
                if (fd >= 0)
                {
                    [[maybe_unused]] auto ignored = ::fchdir (fd);
                    ::close (fd);
                }
            }

            int fd;
        };

        class FrameworkChooser final : public FolderChooser
        {
        public:
            juce::File chooseFolder (const juce::String& title, const juce::File& startFolder) override
            {
                return run (Kind::folder, title, startFolder, "*");
            }

            juce::File chooseFileToOpen (const juce::String& title, const juce::File& startFolder,
                                         const juce::String& patterns) override
            {
                return run (Kind::open, title, startFolder, patterns);
            }

            juce::File chooseFileToSave (const juce::String& title, const juce::File& startFolder,
                                         const juce::String& patterns) override
            {
                return run (Kind::save, title, startFolder, patterns);
            }

        private:
            enum class Kind { folder, open, save };

            static juce::File run (Kind kind, const juce::String& title, const juce::File& startFolder,
                                   const juce::String& patterns)
            {
                if (! canShowWindows())
                    return {};

                KeepWorkingDirectory keep;
                auto start = startFolder.isDirectory() ? startFolder
                                                       : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
                juce::FileChooser chooser (title, start, patterns);

                auto chosen = kind == Kind::folder ? chooser.browseForDirectory()
                            : kind == Kind::open   ? chooser.browseForFileToOpen()
                                                   : chooser.browseForFileToSave (true);

                return chosen ? chooser.getResult() : juce::File();
            }
        };

        std::atomic<FolderChooser*> installed { nullptr };
    }

    FolderChooser& FolderChooser::current()
    {
        if (auto* replacement = installed.load())
            return *replacement;

        static FrameworkChooser real;
        return real;
    }

    void FolderChooser::installForTests (FolderChooser* replacement) { installed = replacement; }
}
