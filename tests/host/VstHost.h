/*
 * Every method goes through the effect record that the constructor gets by calling the library's
 * entry point with hostCallback, which reports version 2400 and answers any other request with 0.
 * The order of calls is open, then prepare, then processing, MIDI and chunk calls; the destructor
 * sends effClose only after open. All methods but the two load checks read effect, so they need a
 * non-null effect first. Chunks cross the boundary as copies held in vectors.
 */
#pragma once

// A minimal VST 2.4 host for tests: loads the built plug-in with dlopen and drives the
// effect record through the free fst header, the way a real host would.

#include <fst.h>

#include <dlfcn.h>
#include <cstring>
#include <string>
#include <vector>

namespace testhost
{
    inline t_fstPtrInt hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void* const, float)
    {
        if (opcode == audioMasterVersion)
            return 2400;

        return 0;
    }

    class VstHost
    {
    public:
        // RTLD_NOW resolves every symbol at load time, so an unresolved symbol makes dlopen return
        // null here. If loading fails or the entry point is missing, effect stays null.
        explicit VstHost (const char* path = LARK_VST_PATH)
        {
            library = dlopen (path, RTLD_NOW | RTLD_LOCAL);

            if (library == nullptr)
                return;

            using EntryPoint = AEffect* (*) (audioMasterCallback);
            entry = reinterpret_cast<EntryPoint> (dlsym (library, "VSTPluginMain"));

            if (entry != nullptr)
                effect = entry (hostCallback);
        }

        ~VstHost()
        {
            if (effect != nullptr && opened)
                dispatch (effClose);
            // The framework cannot be unloaded cleanly; the process ends instead.
        }

        bool loaded() const { return library != nullptr; }
        bool hasEntryPoint() const { return entry != nullptr; }

        // Any pointer passed in must stay valid for the whole call; the plug-in may write through
        // it.
        t_fstPtrInt dispatch (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0.0f)
        {
            return effect->dispatcher (effect, opcode, index, value, ptr, opt);
        }

        void open()
        {
            dispatch (effOpen);
            opened = true;
        }

        std::string stringFrom (int opcode)
        {
            // Zeroed, so a plug-in that writes nothing gives an empty string; the string ends at
            // the first zero byte.
            char text[256] = {};
            dispatch (opcode, 0, 0, text);
            return text;
        }

        t_fstPtrInt canDo (const char* what)
        {
            return dispatch (effCanDo, 0, 0, const_cast<char*> (what));
        }

        void prepare (float sampleRate, int blockSize)
        {
            // Rate and block size are set before effMainsChanged with value 1 turns processing on.
            dispatch (effSetSampleRate, 0, 0, nullptr, sampleRate);
            dispatch (effSetBlockSize, 0, blockSize);
            dispatch (effMainsChanged, 0, 1);
        }

        // Renders one block into two channels.
        void process (std::vector<float>& left, std::vector<float>& right)
        {
            float* outputs[2] = { left.data(), right.data() };
            // No inputs are passed; the frame count comes from left, so right must be at least as
            // long.
            effect->processReplacing (effect, nullptr, outputs, (int) left.size());
        }

        // Sends plain three-byte MIDI messages at the given sample offsets.
        void sendMidi (const std::vector<std::vector<unsigned char>>& messages, const std::vector<int>& offsets = {})
        {
            // Both events and storage must outlive the dispatch below, since the list holds
            // pointers into events. Storage holds the list header plus one pointer slot per
            // message.
            std::vector<VstMidiEvent> events (messages.size());
            std::vector<char> storage (sizeof (VstEvents) + messages.size() * sizeof (VstEvent*));
            auto* list = reinterpret_cast<VstEvents*> (storage.data());
            list->numEvents = (int) messages.size();

            for (size_t i = 0; i < messages.size(); ++i)
            {
                auto& e = events[i];
                std::memset (&e, 0, sizeof (e));
                e.type = kVstMidiType;
                e.byteSize = sizeof (VstMidiEvent);
                // Messages beyond the end of offsets play at offset 0.
                e.deltaFrames = i < offsets.size() ? offsets[i] : 0;

                // At most four bytes are copied; the rest of a longer message is dropped.
                for (size_t b = 0; b < messages[i].size() && b < 4; ++b)
                    e.midiData[b] = (char) messages[i][b];

                list->events[i] = reinterpret_cast<VstEvent*> (&e);
            }

            dispatch (effProcessEvents, 0, 0, list);
        }

        std::vector<unsigned char> getChunk()
        {
            void* data = nullptr;
            // Index 0 asks for the whole bank. The plug-in points data at its own buffer and
            // returns the size; a null pointer or a size of zero or less gives an empty vector.
            auto size = dispatch (effGetChunk, 0, 0, &data);

            if (data == nullptr || size <= 0)
                return {};

            auto* bytes = static_cast<unsigned char*> (data);
            return std::vector<unsigned char> (bytes, bytes + size);
        }

        void setChunk (std::vector<unsigned char> chunk)
        {
            // The chunk is taken by value, so its bytes stay alive for the whole call.
            dispatch (effSetChunk, 0, (t_fstPtrInt) chunk.size(), chunk.data());
        }

        AEffect* effect = nullptr;

    private:
        void* library = nullptr;
        AEffect* (*entry) (audioMasterCallback) = nullptr;
        bool opened = false;
    };
}
