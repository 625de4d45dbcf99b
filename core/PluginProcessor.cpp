#include "core/PluginProcessor.h"
#include "core/Alerts.h"
#include "core/PreviewKeyboardBridge.h"
#include "core/InfoThread.h"
#include "core/MessageOverlay.h"
#include "core/ProgressOverlay.h"
#include "mainwindow/LookAndFeel.h"
#include "mainwindow/PluginEditor.h"
#include "mainwindow/PreviewPlayer.h"
#include "dialogs/AttributesManager.h"
#include "dialogs/ExtensionsManager.h"
#include "dialogs/MissingFilesWindow.h"
#include "dialogs/NewFilesDialog.h"
#include "dialogs/Preferences.h"

juce::StringPairArray& openPreviewFilesByInstance()
{
    static juce::StringPairArray table (true);
    return table;
}

SablecordAudioProcessor::SablecordAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    lookAndFeel = std::make_unique<myLookAndFeelClass>();

    chooseDefaultTypeface();

    playAtFilePitch = true;
    instanceId = makeInstanceId();

    databaseReady = false;
    newFilesDialog = "1";
    playerHandlesLoopEnd = 1;
    keepLoopOnNextLoad = true;

    allStates = std::make_unique<juce::XmlElement> ("ALLSTATES");
    toggleButtonsState = std::make_unique<juce::XmlElement> ("TOGGLEBTNSSTATE");

    previewGain = 1.0;
    searchFileResult = "00";
    mainTableColumns = std::make_unique<juce::StringArray>();
    selectedIds = std::make_unique<juce::StringArray>();
    favorites = std::make_unique<juce::StringArray>();

    // Without a database the start-up question waits for the editor: hosts construct plug-ins
    // to scan them, with nobody there to answer.
    readSettings();

    // Shown by the first editor (see showFontAlertOnce), never by the constructor.
    fontAlertPending = ! fontAvailable;

    formatManager.registerBasicFormats();
    previewFileSampleRate = 0;
    previewKeys = std::make_unique<PreviewKeyboardBridge> (keyboardState);
}

SablecordAudioProcessor::~SablecordAudioProcessor()
{
    alive.reset();
    // Jobs first: they work on the rows and settings below. Each ends between whole steps.
    infoJob.reset();
    runningJobs.clear();
    openPreviewFilesByInstance().remove (juce::StringRef (instanceId));
    previewKeys.reset();
    stopPreviewThread();
    // The player and the keyboard use the look and feel; they go before it.
    thumbnailComp.reset();
    keyboardComponent.reset();
    keyboardToggleButton.reset();
    messageBox.reset();
    progressOverlay.reset();
    missingFilesWindow.reset();
    newFilesWindow.reset();
    preferencesWindow.reset();
    extensionsManagerWindow.reset();
    attributesManagerWindow.reset();
    lookAndFeel.reset();
}

void SablecordAudioProcessor::chooseDefaultTypeface()
{
    fontAvailable = true;
    isAdmin = true;

    auto installed = juce::Font::findAllTypefaceNames();
    auto& defaultLook = juce::LookAndFeel::getDefaultLookAndFeel();

    if (installed.contains ("Arial Unicode MS"))
    {
        defaultLook.setDefaultSansSerifTypefaceName ("Arial Unicode MS");
        return;
    }

    fontAvailable = false;

    // Debian ships no Arial; Liberation Sans has the same metrics. Never name a missing family:
    // the framework would draw no text at all.
    for (auto* name : { "Arial", "Liberation Sans" })
    {
        if (installed.contains (name))
        {
            defaultLook.setDefaultSansSerifTypefaceName (name);
            return;
        }
    }
}

void SablecordAudioProcessor::callOnMessageThread (std::function<void()> function)
{
    // The host deletes the processor on the message thread or while holding the message-manager
    // lock, so it never goes away while a posted function runs.
    std::weak_ptr<bool> token = alive;

    juce::MessageManager::callAsync ([token, function = std::move (function)]
    {
        if (token.lock() != nullptr)
            function();
    });
}

juce::String SablecordAudioProcessor::currentDatabasePath() const
{
    const juce::ScopedLock sl (stateLock);
    return databasePath;
}

void SablecordAudioProcessor::setDatabasePath (const juce::String& path)
{
    const juce::ScopedLock sl (stateLock);
    databasePath = path;
}

void SablecordAudioProcessor::showFontAlertOnce()
{
    if (! fontAlertPending)
        return;

    fontAlertPending = false;
    Alerts::showAsync (*this, "Larkspindleton uses \"Arial Unicode MS\" font, to support wide range of symbols.\n\n"
                       "Please, install \"Arial Unicode MS\" font into your system!",
                       {}, "OK");
}

juce::String SablecordAudioProcessor::makeInstanceId()
{
    static const char* const alphabet = "QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm";
    juce::Random random;
    random.setSeedRandomly();

    juce::String id;

    for (int i = 0; i < 5; ++i)
        id += juce::String::charToString ((juce::juce_wchar) alphabet[random.nextInt (52)]);

    return id;
}

//==============================================================================
const juce::String SablecordAudioProcessor::getName() const  { return "Larkspindleton"; }
bool SablecordAudioProcessor::acceptsMidi() const            { return true; }
bool SablecordAudioProcessor::producesMidi() const           { return false; }
bool SablecordAudioProcessor::isMidiEffect() const           { return false; }
double SablecordAudioProcessor::getTailLengthSeconds() const { return 0.0; }

int SablecordAudioProcessor::getNumPrograms()                                { return 1; }
int SablecordAudioProcessor::getCurrentProgram()                             { return 0; }
void SablecordAudioProcessor::setCurrentProgram (int)                        {}
const juce::String SablecordAudioProcessor::getProgramName (int)             { return {}; }
void SablecordAudioProcessor::changeProgramName (int, const juce::String&)   {}

bool SablecordAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet().size() <= 2;
}

bool SablecordAudioProcessor::hasEditor() const
{
    // Hosts remember what a scan found: the window exists with or without a catalogue (without
    // one it asks for it).
    return true;
}

juce::AudioProcessorEditor* SablecordAudioProcessor::createEditor()
{
    return new SablecordProcessorEditor (*this);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SablecordAudioProcessor();
}
