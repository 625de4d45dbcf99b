#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

class SablecordAudioProcessor;
class PreviewTransport;

// The preview player: waveform under a time ruler, transport buttons, loop region, volume,
// root note, lock and keyboard toggle. Owned by the processor; outlives the editor.
class myThumbnailComp : public juce::Component,
                        public juce::ChangeListener,
                        public juce::FileDragAndDropTarget,
                        public juce::ChangeBroadcaster,
                        public juce::Slider::Listener,
                        public juce::Button::Listener,
                        public juce::ScrollBar::Listener,
                        public juce::Timer
{
public:
    myThumbnailComp (juce::AudioFormatManager& formatManager, PreviewTransport& transport, SablecordAudioProcessor* processor);
    ~myThumbnailComp() override;

    void loadFile (const juce::File& file, bool load, const juce::String& durationText);
    void clear();

    void updateCursorPosition();
    void hideLoopMarkers();
    void setRange (juce::Range<double> newRange);

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;

    // The loop region by mouse (PreviewPlayerMouse.cpp): a click sets where playback starts,
    // a drag of more than 10 pixels selects a region (pausing playback until the release),
    // a right click clears the region, a double click on Stop resets it to the whole file.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    // A gesture whose horizontal distance is at most this many pixels is a click.
    static constexpr int clickDistance = 10;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    bool isInterestedInFileDrag (const juce::StringArray&) override { return false; }
    void filesDropped (const juce::StringArray&, int, int) override {}
    void timerCallback() override;

    // The root-note box: clipped to its note text, the arrow stays hidden.
    class RootComboBoxClass : public juce::Component,
                              public juce::ComboBox::Listener
    {
    public:
        explicit RootComboBoxClass (myThumbnailComp& owner);
        void resized() override;
        void comboBoxChanged (juce::ComboBox*) override;

        juce::ComboBox comboBox;
        myThumbnailComp* owner;
    };

    // Volume in dB to the linear preview gain (-32 dB is the floor, 10^-5).
    static double gainForDb (double db) noexcept;

    juce::Slider volumeSlider;
    std::unique_ptr<juce::DrawableButton> lockButton;
    SablecordAudioProcessor* processor;
    bool resumeFromPause = false;
    double pausedPosition = 0;
    juce::Label durationLabel;
    juce::Label fileNameLabel;
    PreviewTransport& transportSource;
    juce::ScrollBar rangeScrollBar { false };
    juce::AudioThumbnailCache waveformCache { 5 };
    juce::AudioThumbnail waveform;
    juce::Range<double> shownRange;
    juce::DrawableRectangle playCursor;
    juce::DrawableRectangle loopStartMarker;
    juce::DrawableRectangle loopEndMarker;
    juce::DrawableRectangle loopBand;
    std::unique_ptr<juce::DrawableButton> playButton, pauseButton, stopButton, loopButton;
    double fileLength = 0;
    bool resumeAfterDrag = false;
    int cachedWidth = 0, cachedHeight = 0;
    int selectionRestorePending = 0;
    RootComboBoxClass rootNoteBox { *this };

private:
    void playAction();
    void pauseAction();
    void stopAction();
    void endOfLoopAction();
    double timeToX (double t) const;
    // File seconds at x pixels, and the time a horizontal distance in pixels spans.
    double xToTime (double x) const;
    double distanceToTime (double dx) const;
    bool isFromStopButton (const juce::MouseEvent&) const;
    void setVolumeTooltip (double db);

    juce::AudioFormatManager& formats;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myThumbnailComp)
};
