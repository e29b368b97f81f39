/*
 * Turns a device id, an index into the device list, into a stream on the real clock; a failed
 * attempt gives null and a reason.
 */
#include "midi/player/DeviceStreams.h"

#include "framework/midiout/MidiClock.h"

MidiStreamFactory OutputDeviceStreams()
{
    return [](int deviceId, CString& error) -> std::unique_ptr<midiout::MidiStream> {
        // The list is asked for at each opening, not when the factory is made, so the id is
        // checked against the current answer.
        const auto devices = midiout::ListOutputDevices();
        if (deviceId < 0 || deviceId >= static_cast<int>(devices.size())) {
            error = u"The MIDI output device is not available";
            return nullptr;
        }
        std::string reason;
        auto sink = midiout::OpenOutputDevice(devices[static_cast<size_t>(deviceId)], reason);
        if (!sink) {
            error = CString::FromUtf8(reason);
            return nullptr;
        }
        return std::make_unique<midiout::MidiStream>(sink, std::make_shared<midiout::RealClock>());
    };
}

int OutputDeviceCount()
{
    return static_cast<int>(midiout::ListOutputDevices().size());
}
