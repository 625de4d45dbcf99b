/*
 * Shows a preview of one audio file as a zoomable waveform with a time ruler, a play cursor and a
 * loop region, and runs its play, pause, stop, loop and lock buttons, volume slider and root-note
 * box. loadFile hands the file to the waveform, sets the shown range, resets or keeps the loop
 * points and starts a 25 ms timer. Each tick of that timer checks for the loop or file end and
 * moves the cursor and markers through updateCursorPosition. The loop points, the selection, the
 * flags and the volume live on the processor, so the mouse handlers, the timer and the buttons all
 * read and write that one shared state.
 */
#include "mainwindow/PreviewPlayer.h"
#include "core/PluginProcessor.h"
#include "core/PreviewTransport.h"
#include "mainwindow/DurationText.h"
#include "mainwindow/StatusTooltip.h"
#include "core/AudioFileReader.h"
#include "platform/RegularFile.h"

#include "mainwindow/LookAndFeel.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
    const juce::Colour lightgrey (myLookAndFeelClass::lightgrey);
    const juce::Colour dimText (myLookAndFeelClass::dimLightgrey);
    constexpr int transportGroup = 9091;

    // The key of a file's waveform in the cache: a file replaced at its path (a sample exported
    // again) has another size or modification time and is read again, not shown as it was.
    juce::int64 waveformKey (const juce::File& file)
    {
        return (file.getFullPathName() + "\n" + juce::String (file.getSize()) + "\n"
                + juce::String (file.getLastModificationTime().toMilliseconds())).hashCode64();
    }

    // Loads an embedded image by resource name. A missing resource asserts in debug builds and
    // yields an empty image otherwise.
    juce::Image playerImage (const char* resourceName)
    {
        int size = 0;
        auto* data = BinaryData::getNamedResource (resourceName, size);
        jassert (data != nullptr);
        return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
    }

    // Builds a two-image toggle button: the first image shows while it is off and the second while
    // it is pressed or toggled on. It never takes keyboard focus when clicked.
    std::unique_ptr<juce::DrawableButton> makeButton (const juce::String& name, const char* normal, const char* on,
                                                      juce::DrawableButton::ButtonStyle style)
    {
        auto button = std::make_unique<juce::DrawableButton> (name, style);
        juce::DrawableImage normalImage, onImage;
        normalImage.setImage (playerImage (normal));
        onImage.setImage (playerImage (on));
        // Normal, over, down, disabled, then the toggled-on set.
        button->setImages (&normalImage, &normalImage, &onImage, nullptr, &onImage, &onImage, &onImage, nullptr);
        button->setClickingTogglesState (true);
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
        return button;
    }

    // The timer calls this every 25 ms for each marker, so it only calls setRectangle when a
    // corner has moved and leaves a still marker as it is.
    void setParallelogram (juce::DrawableRectangle& d, juce::Point<float> topLeft, juce::Point<float> topRight, juce::Point<float> bottomLeft)
    {
        const juce::Parallelogram<float> shape (topLeft, topRight, bottomLeft);
        const auto current = d.getRectangle();

        if (current.topLeft != shape.topLeft || current.topRight != shape.topRight || current.bottomLeft != shape.bottomLeft)
            d.setRectangle (shape);
    }
}

//==============================================================================
double myThumbnailComp::gainForDb (double db) noexcept
{
    // The slider's lowest value maps to 0.00001 instead of the 10^(-32/20) ≈ 0.025 the formula
    // would give, so the bottom of the slider is near silence. For example, -6 dB gives about
    // 0.501.
    return db == -32.0 ? 0.00001 : std::pow (10.0, db / 20.0);
}

// The waveform averages 512 source samples per thumbnail sample and keeps its data in
// waveformCache.
myThumbnailComp::myThumbnailComp (juce::AudioFormatManager& formatManager, PreviewTransport& transport, SablecordAudioProcessor* p)
    : processor (p), transportSource (transport), waveform (512, formatManager, waveformCache), formats (formatManager)
{
    // The waveform broadcasts a change as it reads more of the file in the background, and each
    // change repaints.
    waveform.addChangeListener (this);

    addAndMakeVisible (rangeScrollBar);
    // A zero range stands for no file. With auto-hide the bar stays hidden until a range narrower
    // than its limits is shown.
    rangeScrollBar.setRangeLimits (0.0, 0.0);
    rangeScrollBar.setAutoHide (true);
    rangeScrollBar.addListener (this);

    playCursor.setFill (juce::Colour (0xffffffff));
    loopEndMarker.setFill (juce::Colour (0xffafafaf));
    loopStartMarker.setFill (juce::Colour (0xffafafaf));
    loopBand.setFill (juce::Colour (0x3ff5f5f5));

    for (auto* d : { &playCursor, &loopEndMarker, &loopStartMarker, &loopBand })
    {
        addAndMakeVisible (*d);
        // The markers let clicks through, so clicks over the waveform reach this component's own
        // mouse handlers.
        d->setInterceptsMouseClicks (false, false);
    }

    volumeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    volumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    volumeSlider.setRange (-32.0, 0.0, 0.0);
    // The saved dB value is set without a notification, so the gain and tooltip are set by hand on
    // the next lines.
    volumeSlider.setValue (processor->volumeDb, juce::dontSendNotification);
    processor->previewGain = gainForDb (volumeSlider.getValue());
    setVolumeTooltip (volumeSlider.getValue());
    volumeSlider.addListener (this);
    volumeSlider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff3c3c3c));
    volumeSlider.setColour (juce::Slider::trackColourId, lightgrey);
    volumeSlider.setColour (juce::Slider::thumbColourId, lightgrey);
    volumeSlider.setWantsKeyboardFocus (false);
    addAndMakeVisible (volumeSlider);

    playButton = makeButton ("btnPlay", "play_png", "play_on_png", juce::DrawableButton::ImageRaw);
    pauseButton = makeButton ("btnPause", "pause_png", "pause_on_png", juce::DrawableButton::ImageRaw);
    stopButton = makeButton ("btnStop", "stop_png", "stop_on_png", juce::DrawableButton::ImageRaw);
    loopButton = makeButton ("btnLoop", "loop_png", "loop_on_png", juce::DrawableButton::ImageRaw);
    lockButton = makeButton ("btnLock", "lock_png", "lock_on_png", juce::DrawableButton::ImageOnButtonBackgroundOriginalSize);

    const std::pair<juce::DrawableButton*, const char*> buttons[] = {
        { playButton.get(), "Play" }, { pauseButton.get(), "Pause" }, { stopButton.get(), "Stop" },
        { loopButton.get(), "Loop" }, { lockButton.get(), "Lock current file" } };

    for (auto& [button, tip] : buttons)
    {
        button->setTooltip (tip);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // In one radio group, turning on Play, Pause or Stop turns the other two off.
    for (auto* b : { playButton.get(), pauseButton.get(), stopButton.get() })
        b->setRadioGroupId (transportGroup);

    // Stop's mouse events also reach this component, so a double click on Stop runs
    // mouseDoubleClick. Each mouse handler filters Stop out through isFromStopButton.
    stopButton->addMouseListener (this, false);

    stopButton->setToggleState (true, juce::dontSendNotification);
    loopButton->setToggleState (processor->isLoop, juce::dontSendNotification);
    lockButton->setToggleState (processor->lockCurrentFile, juce::dontSendNotification);

    for (auto* label : { &durationLabel, &fileNameLabel })
    {
        label->setColour (juce::Label::textColourId, dimText);
        addAndMakeVisible (*label);
    }

    auto keyboardButton = std::make_unique<juce::DrawableButton> ("btnKeyboard", juce::DrawableButton::ImageOnButtonBackgroundOriginalSize);
    juce::DrawableImage keysImage;
    keysImage.setImage (playerImage ("keyboard_png"));
    keyboardButton->setImages (&keysImage);
    keyboardButton->setClickingTogglesState (true);
    keyboardButton->setTooltip ("Show/Hide keyboard");
    keyboardButton->setToggleState (processor->showKeys, juce::dontSendNotification);
    keyboardButton->setWantsKeyboardFocus (false);
    // The keyboard toggle is owned by the processor and only shown here. The destructor detaches
    // it so it outlives this component without a dead parent.
    processor->keyboardToggleButton = std::move (keyboardButton);
    addAndMakeVisible (*processor->keyboardToggleButton);

    addAndMakeVisible (rootNoteBox);
}

myThumbnailComp::~myThumbnailComp()
{
    stopTimer();
    rangeScrollBar.removeListener (this);
    waveform.removeChangeListener (this);

    // Removing the child leaves the processor's button without this component as its parent once
    // this component is gone.
    if (processor->keyboardToggleButton != nullptr)
        removeChildComponent (processor->keyboardToggleButton.get());
}

//==============================================================================
myThumbnailComp::RootComboBoxClass::RootComboBoxClass (myThumbnailComp& o) : owner (&o)
{
    comboBox.setName ("name_RootCombo");
    addAndMakeVisible (comboBox);
    comboBox.setEditableText (false);

    // The ID of each item is its rootKey value: C0 is 24, C4 is 72 and C8 is 120. A rootKey
    // matching no ID leaves the box with no item selected.
    for (int octave = 0; octave <= 8; ++octave)
        comboBox.addItem ("C" + juce::String (octave), 24 + 12 * octave);

    comboBox.setSelectedId (owner->processor->rootKey, juce::dontSendNotification);
    comboBox.setTooltip ("Root note: " + comboBox.getText());
    comboBox.addListener (this);
    comboBox.setWantsKeyboardFocus (false);
}

void myThumbnailComp::RootComboBoxClass::resized()
{
    comboBox.setBounds (0, 0, 50, 22);
}

void myThumbnailComp::RootComboBoxClass::comboBoxChanged (juce::ComboBox*)
{
    // Stores the note number (the item's ID) directly as the processor's root key.
    owner->processor->rootKey = comboBox.getSelectedId();
    comboBox.setTooltip ("Root note: " + comboBox.getText());
}

//==============================================================================
void myThumbnailComp::resized()
{
    const int w = getWidth(), h = getHeight();
    // mouseMove reads these stored sizes to map a pointer x to a time.
    cachedWidth = w;
    cachedHeight = h;

    durationLabel.setBounds (3, h - 20, 70, 20);
    // The name starts after the duration's box: a full duration text ("00:04.000") fills it.
    fileNameLabel.setBounds (73, h - 20, w / 2 - 115, 20);
    // The four transport buttons are 20 px wide and sit centred on the middle. With w = 600 they
    // start at 270, 290, 310 and 330.
    pauseButton->setBounds (w / 2 - 30, h - 21, 20, 20);
    playButton->setBounds (w / 2 - 10, h - 21, 20, 20);
    stopButton->setBounds (w / 2 + 10, h - 21, 20, 20);
    loopButton->setBounds (w / 2 + 30, h - 21, 20, 20);
    rootNoteBox.setBounds (w - 152, h - 21, 20, 22);
    volumeSlider.setBounds (w - 126, h - 20, 60, 20);
    lockButton->setBounds (w - 55, h - 16, 16, 12);

    if (processor->keyboardToggleButton != nullptr)
        processor->keyboardToggleButton->setBounds (w - 25, h - 18, 16, 16);

    // The scroll bar sits just above the 22 px black control strip that paint draws along the
    // bottom.
    rangeScrollBar.setBounds (0, h - 30, w, 9);
}

double myThumbnailComp::timeToX (double t) const
{
    const auto length = shownRange.getLength();
    // Maps a file time in the shown range to a pixel x. With a range of 0–4 s and a width of 800,
    // t = 1 gives 200. An empty range gives 0 rather than dividing by zero.
    return length > 0 ? (t - shownRange.getStart()) / length * getWidth() : 0.0;
}

void myThumbnailComp::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0x19d3d3d3));
    cachedWidth = w;
    cachedHeight = h;

    g.setColour (juce::Colours::black);
    g.fillRect (0, h - 22, w, 22);
    g.setColour (dimText);

    if (waveform.getTotalLength() > 0.0)
    {
        playCursor.setVisible (true);
        // The waveform fills the band between the ruler's 10 px ticks and the scroll bar, and
        // shows only the shownRange part of the file.
        waveform.drawChannels (g, { 0, 11, w, h - 39 }, shownRange.getStart(), shownRange.getEnd(), 1.0f);

        g.setColour (juce::Colour (0x66d3d3d3));
        g.setFont (13.0f);
        const double len = fileLength;
        const double W = w;

        struct Tick { int x; int height; float labelX; double time; };
        // Ticks sit at the half, quarters and eighths of the width, with the taller ones at halves
        // and quarters. Their labels give the same fractions of the whole fileLength, not of the
        // shown range. With w = 800 and a 4 s file, x = 400 reads 2 s and x = 100 reads 0.5 s.
        const Tick ticks[] = {
            { w / 2, 10, (float) (W * 0.5 + 2), len * 0.5 },
            { w / 4, 10, (float) (W * 0.25 + 2), len * 0.25 },
            { w / 8, 5, (float) (W * 0.125 + 2), len * 0.125 },
            { w - w / 4, 10, (float) (W - W * 0.25 + 2), len - len * 0.25 },
            { w - w / 8, 5, (float) (W - W * 0.125 + 2), len - len * 0.125 },
            { w / 2 + w / 8, 5, (float) (w / 2 + W * 0.125 + 2), len * 0.5 + len * 0.125 },
            { w / 2 - w / 8, 5, (float) (w / 2 - W * 0.125 + 2), len * 0.5 - len * 0.125 },
        };

        for (auto& t : ticks)
        {
            g.fillRect (t.x, 0, 1, t.height);
            g.drawText (formatDuration (t.time), juce::Rectangle<float> (t.labelX, 0.0f, 50.0f, 10.0f),
                        juce::Justification::left, false);
        }
    }
    else
    {
        g.setFont (15.0f);
        g.drawFittedText ("no audio file selected", 0, 0, w, juce::jmin (h, (int) (h / 1.3)),
                          juce::Justification::centred, 1, 0.0f);

        for (auto* d : { &playCursor, &loopBand, &loopStartMarker, &loopEndMarker })
            d->setVisible (false);

        // With no file shown, no region can stay selected.
        processor->isSelected = false;
    }
}

void myThumbnailComp::updateCursorPosition()
{
    const float h = (float) getHeight();
    auto& p = *processor;

    // Called on each timer tick and from setRange. Each marker is rebuilt from the processor's
    // times, so a change to the loop points shows within 25 ms.
    playCursor.setVisible (true);
    // Positions are file seconds: the transport always runs at the file's own rate.
    const auto cursorX = (float) timeToX (transportSource.getCurrentPosition()) - 0.75f;
    // The cursor is 3 px wide and shifted 0.75 px left, so it is roughly centred on its time. It
    // stops at the top of the control strip.
    setParallelogram (playCursor, { cursorX, 0 }, { cursorX + 3.0f, 0 }, { cursorX, h - 22.0f });

    // loadFile sets this to 2 when the previous loop is kept. The first tick after that load
    // either rebuilds the selection from the kept loop points or hides the markers, then clears
    // the flag.
    if (selectionRestorePending == 2)
    {
        selectionRestorePending = 0;

        if (p.isSelected)
        {
            p.selectionStart = p.loopStart;
            p.selectionEnd = p.loopEnd;
            p.selectionLength = p.loopEnd - p.loopStart;
        }
        else
        {
            loopStartMarker.setVisible (false);
            loopEndMarker.setVisible (false);
            loopBand.setVisible (false);
        }
    }

    const auto startX = (float) timeToX (p.loopStart) - 0.75f;
    setParallelogram (loopStartMarker, { startX, 0 }, { startX + 1.5f, 0 }, { startX, h - 22.0f });

    const auto bandX = (float) timeToX (p.selectionStart) - 0.75f;
    const auto bandWidth = (float) timeToX (p.selectionLength);
    // The band starts 10 px down, below the ruler's tallest ticks, while the 1.5 px start and end
    // markers run from the top.
    setParallelogram (loopBand, { bandX, 10 }, { bandX + bandWidth, 10 }, { bandX, h - 22.0f });

    const auto endX = (float) timeToX (p.loopEnd) - 0.75f;
    setParallelogram (loopEndMarker, { endX, 0 }, { endX + 1.5f, 0 }, { endX, h - 22.0f });
}

void myThumbnailComp::hideLoopMarkers()
{
    loopBand.setVisible (false);
    loopStartMarker.setVisible (false);
    loopEndMarker.setVisible (false);
    // Hiding the markers also clears the selection flag, which endOfLoopAction and the restore
    // after a load both read.
    processor->isSelected = false;
}

void myThumbnailComp::setRange (juce::Range<double> newRange)
{
    shownRange = newRange;
    // The markers are recomputed right away, so they do not lag the scroll by a timer tick.
    rangeScrollBar.setCurrentRange (newRange);
    updateCursorPosition();
    repaint();
}

void myThumbnailComp::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    if (bar == &rangeScrollBar)
        setRange (shownRange.movedToStartAt (newRangeStart));
}

void myThumbnailComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

void myThumbnailComp::setVolumeTooltip (double db)
{
    // The floor reads "-inf.", and other values are rounded: -6.4 shows "Velocity -6 db".
    volumeSlider.setTooltip ("Velocity " + (db > -32.0 ? juce::String (juce::roundToInt (db)) : juce::String ("-inf.")) + " db");
}

void myThumbnailComp::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &volumeSlider)
        return;

    const auto v = volumeSlider.getValue();
    // The gain follows the slider exactly, but the stored dB is rounded: -6.4 gives a gain of
    // about 0.479 and stores -6, which the constructor restores as about 0.501.
    processor->previewGain = gainForDb (v);
    setVolumeTooltip (v);
    processor->volumeDb = (double) juce::roundToInt (v);
}

void myThumbnailComp::mouseMove (const juce::MouseEvent& e)
{
    // The timecode maps x over the whole file and ignores the shown range. With a 4 s file and an
    // 800 px width, x = 200 reads 1 s.
    if (waveform.getTotalLength() > 0.0 && cachedWidth > 0 && processor->statusTooltip != nullptr)
        processor->statusTooltip->displayTip ("timecode: " + formatDuration (fileLength / cachedWidth * e.x));
}

//==============================================================================
void myThumbnailComp::loadFile (const juce::File& file, bool load, const juce::String& duration)
{
    // A path that is no regular file leaves the player as it was.
    if (! load || ! platform::isRegularFile (file))
        return;

    // The waveform reads the file with the reader the facts and the preview use; probing every
    // format from the data would find "frames" in files no reader of their type accepts.
    waveform.setReader (AudioFileReader::open (file, formats).release(), waveformKey (file));

    // A file that yields no length stops here, before the range, labels and processor state
    // change.
    if (waveform.getTotalLength() <= 0.0)
        return;

    const auto length = juce::jmax (0.0, waveform.getTotalLength());
    rangeScrollBar.setRangeLimits (0.0, length);
    setRange ({ 0.0, length });

    auto& p = *processor;
    const auto path = file.getFullPathName();
    {
        // The path and the duration change together under the processor's stateLock, so code that
        // reads them under the same lock sees a matching pair.
        const juce::ScopedLock sl (p.stateLock);
        p.currentFileInThumb = path;
        p.currentFileDuration = duration;
    }

    // Records this path against this processor instance's id.
    openPreviewFilesByInstance().set (p.instanceId, path);

    durationLabel.setText (duration, juce::dontSendNotification);
    durationLabel.setTooltip ("Duration: " + duration);
    fileNameLabel.setText (file.getFileName(), juce::dontSendNotification);
    fileNameLabel.setTooltip ("Fullpath: " + path);

    // The loop and the ruler use the transport's length, while the shown range uses the
    // waveform's.
    fileLength = transportSource.getLengthInSeconds();
    double startPosition = 0.0;

    // keepLoopOnNextLoad is a one-shot flag. It keeps the old loop for this one load and starts
    // playback at its start. A loopEnd of 0 means no end was set, so the end becomes the whole
    // file.
    if (p.keepLoopOnNextLoad)
    {
        p.keepLoopOnNextLoad = false;
        selectionRestorePending = 2;

        if (p.loopEnd == 0.0)
            p.loopEnd = fileLength;

        startPosition = p.loopStart;
    }
    else
    {
        // Otherwise the region is reset to the whole new file.
        hideLoopMarkers();
        p.loopStart = 0.0;
        p.loopEnd = fileLength;
    }

    transportSource.setPosition (startPosition);
    // At 25 ms per tick, the timer drives the cursor and loop end about 40 times a second.
    startTimer (25);

    // With Play still toggled on, the new file starts playing at once.
    if (playButton->getToggleState())
        transportSource.start();
}

void myThumbnailComp::clear()
{
    // Stop is shown toggled on without running stopAction, because the transport is stopped and
    // detached directly below.
    stopButton->setToggleState (true, juce::dontSendNotification);

    for (auto* label : { &durationLabel, &fileNameLabel })
    {
        label->setText ({}, juce::dontSendNotification);
        label->setTooltip ({});
    }

    waveform.clear();
    transportSource.stop();
    transportSource.setSource (nullptr, nullptr);

    auto& p = *processor;
    p.loopStart = 0.0;
    // A loopEnd of 0 marks an unset end, which timerCallback and the next load both read as the
    // whole file.
    p.loopEnd = 0.0;
    p.selectionStart = 0.0;
    p.selectionLength = 0.0;
    p.selectionEnd = 0.0;
    hideLoopMarkers();
}

//==============================================================================
void myThumbnailComp::playAction()
{
    auto& p = *processor;
    // Taking the transport back from MIDI: file pitch, normal speed, and MIDI notes no longer
    // drive it.
    p.playAtFilePitch = true;
    p.midiControlsTransport = false;
    p.speedRatio = 1.0;

    // The source never left the file's own rate, so taking the transport back is only a
    // position and a start.
    if (resumeFromPause)
    {
        transportSource.setPosition (pausedPosition);
        resumeFromPause = false;
    }
    else
    {
        // Without a pause to resume, playback starts at the loop start, or at the last clicked
        // point.
        transportSource.setPosition (p.loopStart);
    }

    transportSource.start();
}

void myThumbnailComp::pauseAction()
{
    // The position is read before stopping, so Play resumes from the same place.
    pausedPosition = transportSource.getCurrentPosition();
    transportSource.stop();
    resumeFromPause = true;
}

void myThumbnailComp::stopAction()
{
    resumeFromPause = false;
    transportSource.stop();
    // Stop returns to the loop start, not to 0, so the next Play starts there too.
    transportSource.setPosition (processor->loopStart);
}

void myThumbnailComp::buttonClicked (juce::Button* button)
{
    if (button == playButton.get())
    {
        // Each transport action runs only when its button ends up toggled on.
        if (playButton->getToggleState())
            playAction();
    }
    else if (button == pauseButton.get())
    {
        if (pauseButton->getToggleState())
            pauseAction();
    }
    else if (button == stopButton.get())
    {
        if (stopButton->getToggleState())
            stopAction();
    }
    else if (button == loopButton.get())
    {
        // Loop and Lock flip the processor's flags rather than reading the toggle state. They
        // match the buttons because the constructor set both from the same flags.
        processor->isLoop = ! processor->isLoop;
    }
    else if (button == lockButton.get())
    {
        processor->lockCurrentFile = ! processor->lockCurrentFile;
    }
}

void myThumbnailComp::endOfLoopAction()
{
    if (processor->isLoop)
    {
        // A visible band means a region is selected, so looping goes back to its start. Otherwise
        // looping restarts the whole file.
        transportSource.setPosition (loopBand.isVisible() ? (double) processor->loopStart : 0.0);
        transportSource.start();
    }
    else
    {
        // Without looping, the player ends in the stopped state and goes back to the loop start.
        stopButton->setToggleState (true, juce::dontSendNotification);
        stopAction();
    }
}

void myThumbnailComp::timerCallback()
{
    auto& p = *processor;

    // While MIDI notes drive the transport, Stop is shown and a pending pause is dropped.
    if (p.midiControlsTransport)
    {
        // MIDI notes drive the transport now; Play takes it back.
        stopButton->setToggleState (true, juce::dontSendNotification);
        resumeFromPause = false;
    }

    if (transportSource.hasStreamFinished())
        endOfLoopAction();
    else if (p.playerHandlesLoopEnd == 1 && transportSource.isPlaying()
             && transportSource.getCurrentPosition() >= (p.loopEnd > 0.0 ? (double) p.loopEnd : fileLength))
        endOfLoopAction();

    updateCursorPosition();
}
