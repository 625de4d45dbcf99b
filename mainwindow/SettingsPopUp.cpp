#include "mainwindow/SettingsPopUp.h"
#include "core/Alerts.h"
#include "core/InfoThread.h"
#include "core/LibraryScan.h"
#include "core/PluginProcessor.h"
#include "core/ScanningLibraryThread.h"
#include "core/Veil.h"
#include "core/WalkResults.h"
#include "dialogs/AttributesManager.h"
#include "dialogs/ExtensionsManager.h"
#include "dialogs/NewFilesDialog.h"
#include "dialogs/Preferences.h"

#include "BinaryData.h"

namespace
{
    juce::DrawableImage embeddedImage (const char* data, int size)
    {
        juce::DrawableImage image;
        image.setImage (juce::ImageCache::getFromMemory (data, size));
        return image;
    }

    void repaintEditor (SablecordAudioProcessor& processor)
    {
        if (auto* editor = processor.getActiveEditor())
            editor->repaint();
    }
}

settingsPopUpClass::settingsPopUpClass (SablecordAudioProcessor* p)
    : processor (p),
      settingsButton (std::make_unique<juce::DrawableButton> ("btnSettings", juce::DrawableButton::ImageRaw))
{
    auto normal = embeddedImage (BinaryData::settings_normal_png, BinaryData::settings_normal_pngSize);
    auto over = embeddedImage (BinaryData::settings_over_png, BinaryData::settings_over_pngSize);

    // Grey at rest, white under the mouse and while pressed; the images carry the word.
    settingsButton->setImages (&normal, &over, &over);
    settingsButton->setButtonText ("Settings");
    settingsButton->setEdgeIndent (3);
    settingsButton->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    // The table keeps the keyboard focus (its keys, the preview's notes).
    settingsButton->setWantsKeyboardFocus (false);
    settingsButton->setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (*settingsButton);
    settingsButton->addListener (this);
}

settingsPopUpClass::~settingsPopUpClass()
{
    // The editor closed while the menu was open: the menu lets go of our look and feel before
    // it goes (its callback then finds this gone and chooses nothing).
    if (menuShowing)
        juce::PopupMenu::dismissAllActiveMenus();

    settingsButton->removeListener (this);
    settingsButton.reset();
}

void settingsPopUpClass::resized()
{
    settingsButton->setBounds (0, 0, 70, 22);
}

juce::PopupMenu settingsPopUpClass::buildMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    menu.addItem (attributesManagerItem, "Attributes Manager");
    menu.addItem (extensionsManagerItem, "Extensions Manager");
    menu.addSeparator();
    menu.addItem (scanLibraryItem, "Scan Library Folder");
    menu.addSeparator();
    menu.addItem (preferencesItem, "Preferences");
    return menu;
}

void settingsPopUpClass::buttonClicked (juce::Button* button)
{
    if (button != settingsButton.get())
        return;

    juce::Component::SafePointer<settingsPopUpClass> self (this);

    menuShowing = true;
    Veil::showMenu (*this, buildMenu(),
                    juce::PopupMenu::Options().withTargetComponent (settingsButton.get()).withDeletionCheck (*this),
                    [self] (int chosen)
    {
        // The host may have closed the editor (and this with it) while the menu was open.
        if (self == nullptr)
            return;

        self->menuShowing = false;
        self->menuItemChosen (chosen);
    });
}

void settingsPopUpClass::menuItemChosen (int itemId)
{
    auto& proc = *processor;

    switch (itemId)
    {
        case attributesManagerItem:
            openVeiledDialog (proc, proc.attributesManagerWindow, "Attributes Manager");
            repaintEditor (proc);
            break;

        case extensionsManagerItem:
            openVeiledDialog (proc, proc.extensionsManagerWindow, "Extensions Manager");
            repaintEditor (proc);
            break;

        case preferencesItem:
            openVeiledDialog (proc, proc.preferencesWindow, "Preferences");
            repaintEditor (proc);
            break;

        case scanLibraryItem:
            scanLibraryFolder();
            break;

        default:
            break;
    }
}

void settingsPopUpClass::scanLibraryFolder()
{
    auto* proc = processor;

    if (! LibraryScan::isUsableFolder (proc->libraryFolder))
    {
        Alerts::showAsync (*proc, "Please, specify Library Folder", "Settings->Preferences->Library folder", "OK");
        return;
    }

    // Taken before the walk: a file made while it runs is offered by the next scan.
    const auto scanStart = juce::Time::currentTimeMillis();
    juce::Component::SafePointer<settingsPopUpClass> self (this);

    auto job = std::make_unique<ScanningLibraryThread> (scanningTitle, proc, juce::File (proc->libraryFolder),
                                                        LibraryScan::patternFor (proc->audioWildcard),
                                                        LibraryScan::lastScanTime (proc->libraryLastSearch));

    myThreadWithProgressBar::start (std::move (job), [self, scanStart] (ScanningLibraryThread& scan, bool editorStillOpen)
    {
        // The editor went away during the walk: nothing is offered, and the next scan looks again.
        if (self == nullptr || ! editorStillOpen)
            return;

        self->offerScannedFiles (WalkResults::withoutCatalogued (scan.found, self->processor->allRows),
                                 WalkResults::noticeFor (scan.problems), scanStart);
    });
}

void settingsPopUpClass::offerScannedFiles (const juce::StringArray& found, const WalkResults::Notice& notice,
                                            juce::int64 scanStart)
{
    auto* proc = processor;
    proc->newFiles.clear();

    for (auto& path : found)
        proc->newFiles.add (new juce::StringArray (path));

    // The scan always shows what it found, whatever the new-files dialog setting says.
    if (! proc->newFiles.isEmpty())
    {
        proc->openNewFilesDialog ("Adding new files from Library Folder");
        repaintEditor (*proc);
    }
    else if (notice.isEmpty())
    {
        InfoThread::launch ("No new files", proc);
    }

    if (! notice.isEmpty())
        proc->showMessage (notice.title, notice.message, "Ok");

    proc->saveLibraryLastSearchTime (scanStart);
}
