#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "support/XlibSetup.h"

namespace
{
    // A test's processor may leave an asynchronous alert up (the framework's alerts delete
    // themselves only when dismissed). In a host the user closes it; in one test process it would
    // stay modal and block every later test's components, so each test ends by dismissing it.
    struct DismissLeftoverWindows : ::testing::EmptyTestEventListener
    {
        void OnTestEnd (const ::testing::TestInfo&) override
        {
            auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating();

            if (modal == nullptr || modal->getNumModalComponents() == 0)
                return;

            modal->cancelAllModalComponents();

            // Dismissed alerts are deleted by messages the loop still has to deliver.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
    };
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    testsupport::prepareXlib();

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::UnitTest::GetInstance()->listeners().Append (new DismissLeftoverWindows);
    return RUN_ALL_TESTS();
}
