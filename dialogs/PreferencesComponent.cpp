/*
 * Builds the Preferences window's three groups (library folder, database path, new-files dialog
 * switch) and a Close button, all handled by one buttonClicked that dispatches to a handler per
 * button. Each handler applies and saves its change in the processor at once. The folder and
 * database choices answer later through callbacks, so these hold a SafePointer to the window and
 * touch its labels only if it still exists. Close is passed on to the container's hidden close
 * button.
 */
#include "dialogs/PreferencesComponent.h"
#include "core/PluginProcessor.h"
#include "dialogs/Preferences.h"
#include "mainwindow/LookAndFeel.h"
#include "platform/FolderChooser.h"
#include "platform/XdgFolders.h"

using Look = myLookAndFeelClass;

PreferencesComponentClass::PreferencesComponentClass (SablecordAudioProcessor* p, Preferences_Class* c)
    : processor (p), container (c)
{
    auto& proc = *processor;

    // Captions are drawn in whitesmoke.
    auto caption = [] (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, Look::colour (Look::whitesmoke));
    };

    // Path labels are lightgrey and are filled through showPath, so the tooltip carries the whole
    // path.
    auto pathLabel = [] (juce::Label& label, const juce::String& path)
    {
        label.setColour (juce::Label::textColourId, Look::colour (Look::lightgrey));
        showPath (label, path);
    };

    // Children inside their groups are placed once; the groups themselves in resized().
    addAndMakeVisible (libraryPanel);
    caption (libraryCaption, "Library folder");
    pathLabel (libraryPathLabel, proc.libraryFolder);
    libraryPanel.addAndMakeVisible (libraryCaption);
    libraryPanel.addAndMakeVisible (libraryPathLabel);
    libraryPanel.addAndMakeVisible (librarySelectButton);
    // These bounds are relative to the group panel; resized() places the panel itself, so moving a
    // group needs no change here.
    libraryCaption.setBounds (5, 5, 300, 18);
    libraryPathLabel.setBounds (5, 23, 300, 18);
    librarySelectButton.setBounds (310, 23, 50, 18);

    addAndMakeVisible (databasePanel);
    caption (databaseCaption, "Database path");
    pathLabel (databasePathLabel, proc.currentDatabasePath());
    databasePanel.addAndMakeVisible (databaseCaption);
    databasePanel.addAndMakeVisible (databasePathLabel);
    databasePanel.addAndMakeVisible (databaseSelectButton);
    databasePanel.addAndMakeVisible (createNewButton);
    databaseCaption.setBounds (5, 5, 300, 18);
    databasePathLabel.setBounds (5, 23, 300, 18);
    databaseSelectButton.setBounds (310, 23, 50, 18);
    createNewButton.setBounds (370, 23, 90, 18);

    addAndMakeVisible (dialogPanel);
    // Only the stored string "1" shows ON; any other value shows OFF.
    showSwitch (proc.newFilesDialog == "1");
    caption (dialogCaption, "Edit attributes before drop into Database");
    dialogPanel.addAndMakeVisible (dialogSwitch);
    dialogPanel.addAndMakeVisible (dialogCaption);
    dialogSwitch.setBounds (10, 15, 30, 18);
    dialogCaption.setBounds (45, 15, 300, 18);

    addAndMakeVisible (closeButton);
    // Marks both sides as connected, which the look-and-feel uses when it draws the button's
    // outline.
    closeButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    closeButton.setColour (juce::TextButton::buttonColourId, Look::lightgreyAt (25));

    // The destructor removes the listener from these same five buttons.
    for (auto* button : { &librarySelectButton, &databaseSelectButton, &createNewButton, &dialogSwitch, &closeButton })
        button->addListener (this);
}

PreferencesComponentClass::~PreferencesComponentClass()
{
    for (auto* button : { &librarySelectButton, &databaseSelectButton, &createNewButton, &dialogSwitch, &closeButton })
        button->removeListener (this);
}

void PreferencesComponentClass::showPath (juce::Label& label, const juce::String& path)
{
    // Cut in the label when long, whole in its tooltip.
    label.setText (path, juce::dontSendNotification);
    label.setTooltip (path);
}

void PreferencesComponentClass::showSwitch (bool on)
{
    dialogSwitch.setToggleState (on, juce::dontSendNotification);
    dialogSwitch.setButtonText (on ? "ON" : "OFF");
}

void PreferencesComponentClass::paint (juce::Graphics& g)
{
    // Drawn at the fixed window size: a 1px frame, a black fill inside it, then the glow. For 500
    // by 260 the glow centres at (250, 97), since 130 - 33 = 97.
    g.setColour (Look::lightgreyAt (153));
    g.drawRect (0, 0, windowWidth, windowHeight, 1);
    g.setColour (juce::Colours::black);
    g.fillRect (1, 1, windowWidth - 2, windowHeight - 2);

    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setGradientFill (Look::glow ({ w / 2.0f, h / 2.0f - 33.0f }, { w / 6.0f, h / 2.0f }));
    g.fillRect (2, 2, windowWidth - 4, windowHeight - 4);

    // The upper block (y 5 to 200) lies behind the three groups at y 25 to 175. The lower block (y
    // 205 to 255) lies behind the Close button at y 215 to 245.
    g.setColour (Look::lightgreyAt (25));
    g.fillRect (5, 5, 490, 195);
    g.fillRect (5, 205, 490, 50);
}

void PreferencesComponentClass::resized()
{
    libraryPanel.setBounds (25, 25, 460, 50);
    // This panel is wider than the others because it also holds Create New, which sits at x 370 to
    // 460 inside it.
    databasePanel.setBounds (25, 75, 500, 50);
    dialogPanel.setBounds (25, 125, 460, 50);
    closeButton.setBounds (175, 215, 150, 30);
}

void PreferencesComponentClass::buttonClicked (juce::Button* button)
{
    // Clicking the container's hidden button runs its own close path, which hides and disables the
    // dialog.
    if (button == &closeButton)
        container->buttonClicked (&container->closeButton);
    else if (button == &librarySelectButton)
        chooseLibraryFolder();
    else if (button == &databaseSelectButton)
        chooseDatabase (false);
    else if (button == &createNewButton)
        chooseDatabase (true);
    else if (button == &dialogSwitch)
        switchNewFilesDialog();
}

void PreferencesComponentClass::chooseLibraryFolder()
{
    // The chooser answers later. The SafePointer notices if this window is deleted, and the life
    // token notices if the processor is gone.
    juce::Component::SafePointer<PreferencesComponentClass> self (this);
    auto* proc = processor;
    auto token = proc->lifeToken();

    platform::FolderChooser::current().chooseFolder (proc->getActiveEditor(), "Selecting library folder...",
                                                    platform::documentsFolder(),
                                                    [self, proc, token] (const juce::File& chosen)
    {
        // An empty File means the chooser was cancelled.
        if (token.expired() || chosen == juce::File())
            return;

        // The choice stands even when this window was closed meanwhile; the next scan offers
        // every matching file of the new folder.
        proc->saveLibraryFolderSetting (chosen.getFullPathName());
        proc->saveLibraryLastSearchSetting (true);

        // The setting is already saved, so only the label update depends on the window still
        // existing.
        if (self != nullptr)
            self->showPath (self->libraryPathLabel, proc->libraryFolder);
    });
}

void PreferencesComponentClass::chooseDatabase (bool createNew)
{
    juce::Component::SafePointer<PreferencesComponentClass> self (this);
    auto* proc = processor;

    // Not called for an instance closed while the chooser was open.
    auto chosen = [self, proc] (bool nothingTaken)
    {
        // True when the chooser took no database; nothing is reset then.
        if (nothingTaken)
            return;

        if (self != nullptr)
            self->showPath (self->databasePathLabel, proc->currentDatabasePath());

        // The views start over from the new catalogue, with no filter value selected.
        proc->updateFilterSelection ("resetall", {}, {});
        // Raises the processor's reload and refresh flags for the rows, filters and table.
        proc->rowsNeedReload = true;
        proc->filtersNeedRefresh = true;
        proc->tableNeedsRefresh = true;

        proc->showMessage ("Please, reopen plugin", {}, "Ok");
    };

    // Both choosers get the same callback; only the processor call differs.
    if (createNew)
        proc->createNewDatabase (chosen);
    else
        proc->openExistingDatabase (chosen);
}

void PreferencesComponentClass::switchNewFilesDialog()
{
    // The new state is derived from the current one, because the switch's toggle state is changed
    // only here and through showSwitch.
    const bool on = ! dialogSwitch.getToggleState();
    showSwitch (on);
    // Stored as "1" or "0", matching the check the constructor makes.
    processor->newFilesDialog = on ? "1" : "0";
    processor->saveNewFilesDialogSetting();
}
